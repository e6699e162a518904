/*
 * Builds the small widgets of the delivery windows with their names and common settings. The
 * helpers return plain pointers to widgets that their Qt parent owns; employeeField() joins
 * codeEdit() and pickerButton() into one row, and typedEmployee() later reads the number typed in
 * such a field and looks the employee up.
 */
#include "deliveries/windows/WindowParts.h"

#include "platform/Prompt.h"

#include <QAbstractItemModel>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

namespace tav::deliveries::parts {

QLabel *heading(const QString &text, QWidget *parent, int points)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    // The font must be sized in points, since pointSizeF() is -1 for one sized in pixels. A 9
    // point font with points at 2 gives 11.
    f.setPointSizeF(f.pointSizeF() + points);
    l->setFont(f);
    return l;
}

QPushButton *button(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QToolButton *pickerButton(const QString &name, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    return b;
}

QTableView *listGrid(const QString &name, QAbstractItemModel *model, QWidget *parent, bool several)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    // setModel() takes no ownership, so the caller must keep the model alive as long as the grid
    // shows it.
    g->setModel(model);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    if (!several)
        g->setSelectionMode(QAbstractItemView::SingleSelection);
    return g;
}

void setHeadings(QAbstractItemModel *model, const QStringList &headings)
{
    // Columns past the end of headings keep the caption they had.
    for (int c = 0; c < headings.size(); ++c)
        model->setHeaderData(c, Qt::Horizontal, headings.at(c));
}

QLineEdit *codeEdit(const QString &name, QWidget *parent, bool sized)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(8);
    if (sized)
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 16);
    return e;
}

EmployeeField employeeField(QBoxLayout *row, const QString &label, const QString &editName, QWidget *parent)
{
    EmployeeField f;
    row->addWidget(new QLabel(label, parent));
    f.matricula = codeEdit(editName, parent);
    row->addWidget(f.matricula);
    f.picker = pickerButton(QStringLiteral("SpeedButton1"), parent);
    row->addWidget(f.picker);
    f.nome = new QLabel(parent);
    f.nome->setObjectName(QStringLiteral("Label2"));
    // The stretch of 1 gives the name the width left over by the edit and the button.
    row->addWidget(f.nome, 1);
    return f;
}

QButtonGroup *radioButtons(QBoxLayout *row, const QStringList &names, QWidget *parent, QObject *owner)
{
    auto *group = new QButtonGroup(owner);
    for (int i = 0; i < names.size(); ++i) {
        auto *rb = new QRadioButton(names.at(i), parent);
        group->addButton(rb, i);
        row->addWidget(rb);
    }
    // names must hold at least one entry, or button(0) is null here.
    group->button(0)->setChecked(true);
    return group;
}

// A blank field leaves *matricula untouched. An unknown number still returns a value, with found
// false, so callers must test both the optional and found.
std::optional<EmployeeInfo> typedEmployee(QSqlDatabase db, QLineEdit *field, QString *matricula)
{
    if (field->text().trimmed().isEmpty())
        return std::nullopt;
    *matricula = padCode(field->text());
    field->setText(*matricula);
    const EmployeeInfo e = carregaEmpregado(db, *matricula);
    if (!e.found)
        error(QStringLiteral("Empregado não encontrado"));
    return e;
}

void EnterDialog::keyPressEvent(QKeyEvent *e)
{
    // Key_Return is the main key and Key_Enter the keypad one. Returning here keeps both from
    // QDialog, which would press a default button.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(e);
}

} // namespace tav::deliveries::parts
