#pragma once
// Pieces the term and return-term windows share: the five "NO TERMO NÃO MOSTRAR OS
// CAMPOS" boxes, the output options that exclude one another, the banner, the lists
// per kind, the observations, the value option, the employee picker button, the photo,
// and where the windows find the current employee and the session's context.
#include "terms/core/TermIssue.h"

#include <QGroupBox>
#include <QList>
#include <QSqlDatabase>
#include <functional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::terms {

class HiddenFieldsBox : public QGroupBox {
    Q_OBJECT
public:
    // The reprint orders its boxes "CPF", "Gerência", "Data admissão", ...
    explicit HiddenFieldsBox(QWidget *parent = nullptr, bool reprintOrder = false);
    HiddenFields value() const;
    QCheckBox *cpf, *admissao, *gerencia, *encarregado, *supervisor;
};

// Ticking one box of the list unticks the others.
void makeExclusive(const QList<QCheckBox *> &boxes);

// Shows the photo bytes scaled into label (hidden when empty or when show is false).
void showPhoto(QLabel *label, const QByteArray &bytes, bool show);

// The matricula of the data module's employees dataset current row ("" when none).
QString currentEmployeeOfDataModule();
using CurrentEmployee = std::function<QString()>;

// The bold, centred banner over an issue window.
QLabel *termBanner(const QString &text, QWidget *parent);

// A read-only list of one kind (employees or terms): whole rows, one at a time.
QTableView *kindGrid(QStandardItemModel *model, const QString &objectName, QWidget *parent);

// A line of a reprint's term list: the date, and the number carrying the term's
// observations (Qt::UserRole).
QList<QStandardItem *> termRow(const QVariant &data, const QVariant &numero, const QVariant &observacoes);

// A kind's page caption: its name, and the count of its rows when there are any.
QString countedTab(const QString &base, int count);

// The issue windows' three kind boxes: ticking one unticks the others and turns to its
// page without the page's own reaction; then `after` runs, ticked or not.
void linkKindBoxes(QCheckBox *const (&boxes)[3], QTabWidget *tabs, QObject *context,
                   const std::function<void()> &after);
// The ticked box of three, or `none`.
template <class Box>
int tickedIndex(Box *const (&boxes)[3], int none)
{
    for (int k = 0; k < 3; ++k)
        if (boxes[k]->isChecked())
            return k;
    return none;
}

// "Observações:": Tab leaves it; a few lines high.
QPlainTextEdit *observationsMemo(QWidget *parent);

// "Mostrar campo" / "Valor do item" follow the value option: shown and ticked when on.
void applyValueOption(QLabel *label, QCheckBox *box, bool on);

// The options of an issue window scroll when it is embedded in a short panel; the
// buttons under them stay in sight.
void addScrolledOptions(QBoxLayout *body, QWidget *options, QLayout *buttons, QWidget *parent, int stretch);

// The "..." button beside the matrícula, and what it does: the employee picker opens
// on the current employee; a choice goes into the box. True when one was chosen.
QToolButton *employeePickerButton(QWidget *parent);
bool pickEmployee(const QSqlDatabase &db, const CurrentEmployee &current, QLineEdit *matricula, QWidget *parent);

// The session's fields the documents use.
IssueContext sessionContext();

} // namespace tav::terms
