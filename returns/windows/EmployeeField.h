#pragma once
// The top of the windows over one employee's lists (the exchange, the two reversals):
// the window's name, title and heading, the employee field ("Matrícula", the picker
// and, where the window steps through employees, "<" and ">") with its wiring, and
// the photo beside it.
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace tav {
class BiometricReader;
}

namespace tav::returns {

// The window's name and title; its layout, the heading on top (bold, `scale` times the font).
QVBoxLayout *employeeWindow(QWidget *window, const QString &name, const QString &title, const QString &heading,
                            qreal scale = 1.3);

struct EmployeeField {
    QLineEdit *edit;
    QPushButton *pick, *prev = nullptr, *next = nullptr;
};

// The label, the 8-character edit named `editName`, "..." and, with `steps`, "<" and ">",
// added to `row` in that order.
EmployeeField employeeField(const QString &editName, QSqlDatabase db, QHBoxLayout *row, QWidget *parent,
                            bool steps = true);
// A changed matricula runs `load` when the field is left.
void onMatriculaLeft(QLineEdit *edit, QWidget *owner, std::function<void()> load);
// That, a picked employee running `load` too, and "<" and ">" running `navigate(true / false)`.
void wireEmployeeField(const EmployeeField &field, QSqlDatabase db, QWidget *owner, std::function<void()> load,
                       std::function<void(bool)> navigate);
// The employee before or after the one shown, when there is one, typed in and loaded.
void showNeighbour(QLineEdit *edit, const QString &matricula, const std::function<void()> &load);

// With the reader on, the employee it identifies typed in and loaded.
void readEmployee(QSqlDatabase db, BiometricReader *reader, QLineEdit *edit, const std::function<void()> &load);

// The photo box "DBImage1" (60×70), hidden until a photo shows, at the end of `row`.
QLabel *photoBox(QHBoxLayout *row, QWidget *parent);

} // namespace tav::returns
