#pragma once
// The top of the exchange windows: the bold heading and the employee field
// ("Matrícula", the picker and the previous/next buttons) with its wiring.
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tav::returns {

QLabel *heading(const QString &text, QWidget *parent);

struct EmployeeField {
    QLineEdit *edit;
    QPushButton *pick, *prev, *next;
};

// The label, the 8-character edit named `editName`, "...", "<" and ">", added to `row` in that order.
EmployeeField employeeField(const QString &editName, QSqlDatabase db, QHBoxLayout *row, QWidget *parent);
// A changed matricula or a picked employee runs `load`; "<" and ">" run `navigate(true / false)`.
void wireEmployeeField(const EmployeeField &field, QSqlDatabase db, QWidget *owner, std::function<void()> load,
                       std::function<void(bool)> navigate);

} // namespace tav::returns
