#pragma once
// Pieces the delivery side windows share (limits, owed items, releases): the title,
// the plain buttons, the read-only lists, the employee and item code fields and the
// rows of radio buttons, the employee typed, the dialog where Enter moves on, so a fix
// made to one of them reaches every window.
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/WidgetDeclarations.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

namespace tav::deliveries::parts {

// The bold title line, points (two unless told) over the window's font.
QLabel *heading(const QString &text, QWidget *parent, int points = 2);
// A button that Enter never presses by default.
QPushButton *button(const QString &text, const QString &name, QWidget *parent);
// The "..." beside a field that opens a picker.
QToolButton *pickerButton(const QString &name, QWidget *parent);
// A list that is only read: whole rows selected, one at a time unless several.
QTableView *listGrid(const QString &name, QAbstractItemModel *model, QWidget *parent, bool several = false);
// The captions of a model's columns, in order.
void setHeadings(QAbstractItemModel *model, const QStringList &headings);
// A code of eight characters ("Matrícula", "Código"); sized: as wide as nine digits.
QLineEdit *codeEdit(const QString &name, QWidget *parent, bool sized = true);

// "Matrícula" [edit] [...] name: the employee row, added to row in that order.
struct EmployeeField {
    QLineEdit *matricula = nullptr;
    QToolButton *picker = nullptr;
    QLabel *nome = nullptr;
};
EmployeeField employeeField(QBoxLayout *row, const QString &label, const QString &editName, QWidget *parent);

// One radio button per name, added to row, the button ids their positions, the first
// one checked; the group belongs to owner.
QButtonGroup *radioButtons(QBoxLayout *row, const QStringList &names, QWidget *parent, QObject *owner);

// Leaving an employee number field: the number padded (into matricula and in place) and
// the employee looked up, "Empregado não encontrado" shown when there is none; nullopt
// when nothing was typed.
std::optional<EmployeeInfo> typedEmployee(QSqlDatabase db, QLineEdit *field, QString *matricula);

// A dialog where Enter moves to the next field instead of pressing a default button.
class EnterDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

} // namespace tav::deliveries::parts
