#pragma once
// Small pieces the stock windows share: Enter moving to the next control, the
// quantity field's decimal separator, and the hook through which the location
// lists hide the locations restricted for the logged user.
#include <QObject>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <optional>

class QDate;
class QDateEdit;
class QLineEdit;
class QTableWidget;
class QWidget;

namespace tav::stockwin {

// Enter and Return move the focus to the next control of `window` (multi-line
// texts are left alone: install it only on the one-line controls).
class EnterMovesFocus : public QObject {
public:
    explicit EnterMovesFocus(QWidget *window);
    void watch(QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};

// A typed "," becomes the decimal point.
void decimalCommaToPoint(QLineEdit *edit);
// "1.5", "1,5", " 2 " -> number; false for anything else.
bool parseQuantity(const QString &text, double *value);
// The quantity as the editors show it: no thousands separator, "." decimals.
QString quantityText(double v);

// The locations a list shows to the logged user: by default those the filter in
// force (FiltraLocaisPermitidos, which the windows call on showing) does not hide;
// a filter set here replaces that rule.
using LocationListFilter = std::function<QStringList(QSqlDatabase db, const QStringList &names)>;
void setLocationListFilter(LocationListFilter filter); // empty: back to the default
QStringList visibleLocations(QSqlDatabase db, const QStringList &names);

// The numbered documents' editors (supplier requests, warehouse transfers).
// dd/MM/yyyy, empty for no date.
QString dateText(const QDate &d);
// Whole numbers without decimals, others with two.
QString num(double v);
// A read-only grid selecting whole rows, one at a time, in the program's look.
QTableWidget *rowGrid(const QStringList &titles, QWidget *parent);
void setRow(QTableWidget *g, int r, const QStringList &cells);
// A date box whose lowest date shows blank and reads as no date.
QDateEdit *dateEdit(QWidget *parent);
QDate dateOf(const QDateEdit *d);
void setDate(QDateEdit *d, const QDate &v);
// The field's number (parseQuantity); nullopt when it holds none.
std::optional<double> number(const QLineEdit *e);
// A typed quantity or value that is no number is refused: its message is shown
// (caption title), the focus goes to it and true is returned; an empty field is none.
bool refusesTypedNumber(std::initializer_list<QLineEdit *> fields, const QString &title);
// The item kinds as the editors list them, and their letters in the same order.
const QStringList &kindNames();
const QStringList &kindLetters();
// The message for a code missing from the kind's catalogue.
QString notFoundText(const QString &tipo);

} // namespace tav::stockwin
