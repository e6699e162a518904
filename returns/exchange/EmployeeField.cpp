/*
 * Builds the row of widgets with which a form chooses an employee, and connects it to the form's
 * own callbacks. employeeField creates the widgets and returns pointers to them; wireEmployeeField
 * needs that result and routes typing and picking to load, stepping to navigate.
 */
#include "returns/exchange/EmployeeField.h"

#include "data/pickers/Pickers.h"
#include "data/session/Session.h"
#include "data/view/GridLook.h"
#include "shell/formats/FieldRules.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tav::returns {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *header = new QLabel(text, parent);
    QFont hf = header->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    header->setFont(hf);
    header->setAlignment(Qt::AlignCenter);
    return header;
}

EmployeeField employeeField(const QString &editName, QSqlDatabase db, QHBoxLayout *row, QWidget *parent)
{
    EmployeeField f;
    row->addWidget(new QLabel(QStringLiteral("Matrícula"), parent));
    f.edit = new QLineEdit(parent);
    f.edit->setObjectName(editName);
    fieldrules::limitToColumn(f.edit, db, QStringLiteral("empregados"), QStringLiteral("Matricula"));
    // Wide enough for nine digits in the parent's font, plus 16 pixels.
    f.edit->setMaximumWidth(parent->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    row->addWidget(f.edit);
    f.pick = new QPushButton(QStringLiteral("..."), parent);
    f.pick->setObjectName(QStringLiteral("SpeedButton1"));
    grid::fitSmallButton(f.pick);
    row->addWidget(f.pick);
    f.prev = new QPushButton(QStringLiteral("<"), parent);
    f.prev->setObjectName(QStringLiteral("DBNavigator1Prior"));
    grid::fitSmallButton(f.prev);
    f.next = new QPushButton(QStringLiteral(">"), parent);
    f.next->setObjectName(QStringLiteral("DBNavigator1Next"));
    grid::fitSmallButton(f.next);
    row->addWidget(f.prev);
    row->addWidget(f.next);
    return f;
}

void wireEmployeeField(const EmployeeField &field, QSqlDatabase db, QWidget *owner, std::function<void()> load,
                       std::function<void(bool)> navigate)
{
    QLineEdit *edit = field.edit;
    QObject::connect(edit, &QLineEdit::editingFinished, owner, [edit, load] {
        // editingFinished also fires when focus leaves an untouched field. The flag limits load to
        // real typing, and clearing it first keeps a second signal during load from loading again.
        if (edit->isModified()) {
            edit->setModified(false);
            load();
        }
    });
    QObject::connect(field.pick, &QPushButton::clicked, owner, [edit, db, owner, load] {
        // The session carries the number into the picker and back. load runs even if the number is
        // unchanged.
        session().MatriculaAtual = edit->text();
        pickers::chooseEmployee(db, owner);
        edit->setText(session().MatriculaAtual);
        load();
    });
    // true steps back, false forward.
    QObject::connect(field.prev, &QPushButton::clicked, owner, [navigate] { navigate(true); });
    QObject::connect(field.next, &QPushButton::clicked, owner, [navigate] { navigate(false); });
}

} // namespace tav::returns
