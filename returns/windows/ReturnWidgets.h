#pragma once
// Pieces the return windows share: the three kind boxes that behave as one choice,
// focus enter/leave handlers (the field rules run when a field is left), the
// reason and time fields, the employee photo, the outcome of a return shown to the
// clerk, and opening a registered window modally.
#include "data/ItemKind.h"
#include "returns/core/ReturnLookups.h"
#include "returns/core/ReturnRecorder.h"

#include <QObject>
#include <QString>
#include <functional>

class QCheckBox;
class QComboBox;
class QDialog;
class QLabel;
class QAbstractItemModel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tav::returns {

// At most one of the three boxes is checked; clicking the checked one unchecks it
// unless `keepOne`. `changed` gets the kind clicked (nullptr when none is left).
class KindBoxes : public QObject {
    Q_OBJECT
public:
    KindBoxes(QCheckBox *tools, QCheckBox *epis, QCheckBox *misc, bool keepOne, QObject *parent);
    const ItemKind *current() const;
    void set(const ItemKind &kind);
    QCheckBox *box(const ItemKind &kind) const;
    // Boxes of kinds the logged user has no right to (HabFerr, HabEPI, HabInsumos "N") are disabled.
    void applyRights();
    static bool allowed(const ItemKind &kind);

signals:
    void changed(const tav::ItemKind *kind);

private:
    QCheckBox *m_boxes[3];
    bool m_keepOne;
};

// Runs enter / leave when the widget gets or loses the focus.
void onFocus(QWidget *widget, std::function<void()> enter, std::function<void()> leave);

// An editable reason box over motivos.Motivo with "NORMAL" in it.
QComboBox *reasonBox(const QStringList &motivos, QWidget *parent);
// The "hh:mm" field (the mask "!90:00;1;_").
QLineEdit *timeField(QWidget *parent);
// The quantity fields: "," types the decimal point.
QLineEdit *numberField(QWidget *parent);
double numberOf(const QLineEdit *edit); // 0 when empty or unreadable
QString numberText(double v, int decimals);
// A window's heading: bold, `scale` times the font, centred unless told.
QLabel *heading(const QString &text, qreal scale, QWidget *parent, bool centred = true);
// A read-only list of whole rows, one chosen at a time, `stretchColumn` taking the room left.
// `rowHeader`: the row numbers stay at the left.
QTableView *listGrid(const QString &name, QAbstractItemModel *model, int stretchColumn, QWidget *parent,
                     bool rowHeader = false);
// A small button ("...", "F2") of the given object name.
QPushButton *smallButton(const QString &caption, const char *name, QWidget *parent);
// The reason left in the box must be one of motivos: else it says so and the box keeps the focus.
void checkReason(QComboBox *box, ReturnLookups &look);
// Shows the employee's photo (or nothing).
void showPhoto(QLabel *label, const QByteArray &foto);

// The warning (items kept in custody) and then the result or the refusal.
void present(const Outcome &outcome);

// How the return screen runs the dialogs it opens: exec() unless a test installs
// its own runner (it gets the dialog, already shown state set up, and returns its result).
using DialogRunner = std::function<int(QDialog &)>;
void setDialogRunner(DialogRunner runner);
int runDialog(QDialog &dialog);

// A registered window opened modally (runModal; a dialog through runDialog); false
// when the name is not registered.
bool runRegistered(const QString &name, QWidget *parent);
// The main window's menu "Relatórios e Consultas" is enabled again for a user with
// the reports right (VerRelat "S"), as every return screen leaves it.
void reenableReports();

} // namespace tav::returns
