#pragma once
// Pieces the loan windows share (the registries, the loan window, its report and its
// terms): one read-only list, one button, one cell and one row of kind buttons, so a
// change to how they look or behave reaches every loan window at once.
#include <QString>
#include <QStringList>
#include <QVariant>

class QAbstractItemModel;
class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QObject;
class QPushButton;
class QStandardItem;
class QTableView;
class QWidget;

namespace tav::loans {

// Whole rows, one at a time, nothing typed, no row numbers; stretch widens that column.
QTableView *readOnlyGrid(QAbstractItemModel *model, const QString &name, int stretch, QWidget *parent);
// The report and term windows' buttons: Enter does not press them, 30 points high.
QPushButton *tallButton(const QString &text, const QString &name, QWidget *parent);
// A field as wide as `widest` typed into it.
QLineEdit *fieldFor(const QString &name, const QString &widest, QWidget *parent);
// A shown value; right: a number, right-aligned.
QStandardItem *cell(const QVariant &v, bool right = false);
// "Tipo": one radio button per kind (EPI, tool, misc item), named buttonPrefix and the
// kind's letter, the ids their positions, the first one checked; the group belongs to owner.
QGroupBox *kindButtons(const QStringList &names, const QString &boxName, const QString &buttonPrefix, QWidget *parent,
                       QObject *owner, QButtonGroup **group);

} // namespace tav::loans
