#pragma once
// Pieces of the employee delivery entry that the counter window and the delivery
// windows share: how a rule's outcome is shown, the CA box's typing and check, the
// reason box, the return date field, a typed number, the guard of an exit handler and
// the window's unhooking before it goes. Their title line is parts::heading
// (WindowParts.h), three points over, centred.
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/WidgetDeclarations.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::deliveries::entry {

// Shows a rule's outcome in its form; false when the step must stop there.
bool tell(const Outcome &o);

// The CA chosen checked against today, each finding shown.
void checkCa(const CaList &cas, QComboBox *ca);

// A key typed in the CA box's edit completes it from the list; true when the key was
// taken. clearWhenEmpty: an emptied text leaves no CA chosen.
bool completeCa(QComboBox *ca, const CaList &cas, QKeyEvent *ke, bool clearWhenEmpty);

// The reasons offered afresh, the default one chosen when it is among them; false
// when it was not.
bool fillReasons(QComboBox *box, const QStringList &reasons, const QString &padrao);
// The reasons offered afresh (one was just registered), what was typed kept.
void refillReasons(QComboBox *box, const QStringList &reasons);
// Leaving the reason box: the reason checked (an empty one may take the default),
// the outcome shown and the focus kept on a refused one. busy: the window's exit
// guard, held while the messages move the focus.
void reasonExit(QSqlDatabase db, QComboBox *box, bool &busy);

// The optional return date, blank (the empty date) shown as blankText.
QDateEdit *returnDate(const QString &name, const QString &blankText, QWidget *parent);

// The employee's contract chosen in the box, where the box has it.
void selectContract(QComboBox *box, const QString &contrato);

// A number as typed: "," is the decimal separator as "." is; false when it is none.
bool parseNumber(QString text, double *v);

// Called from a window's destructor: the base class's destructor hides the window,
// and the focus leaving a field would run its exit handlers on a half-destroyed object.
void unhook(QObject *window);

// Marks an exit handler running until the end of its scope, whatever way it leaves.
struct Busy {
    explicit Busy(bool &flag) : b(flag) { b = true; }
    ~Busy() { b = false; }
    Busy(const Busy &) = delete;
    Busy &operator=(const Busy &) = delete;
    bool &b;
};

} // namespace tav::deliveries::entry
