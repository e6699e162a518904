#pragma once
// Pieces the organisation windows share: the heading panel, a row of buttons, the
// refresh of the data module's datasets after a window changed their tables.
#include <QAbstractItemView>
#include <QString>
#include <QStringList>
#include <functional>

class QBoxLayout;
class QEvent;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QWidget;

namespace tav::orgwin {

QLabel *heading(const QString &text, QWidget *parent);
QPushButton *button(const QString &text, const char *name, QWidget *parent, QBoxLayout *row);
// A grid over model: whole rows, one at a time, no row numbers, read-only unless
// told otherwise; `stretch` is the column that takes the spare width.
QTableView *grid(QWidget *parent, QStandardItemModel *model, const char *name, int stretch,
                 QAbstractItemView::EditTriggers edits = QAbstractItemView::NoEditTriggers);
// The model's rows anew, `rows` of them with cell(row, column) in each column. Returns
// the last row `wanted` accepts, else the first (-1 when there are none).
int refill(QStandardItemModel *model, int rows, const std::function<QString(int row, int column)> &cell,
           const std::function<bool(int row)> &wanted);
// The grid's current row, selected whole (nothing for -1).
void setCurrentRow(QTableView *grid, int row);
// The user left a field (Tab, Enter, a click elsewhere): a focus-out that is not the
// window losing focus to another window or to a drop-down or message box.
bool leftField(const QEvent *event);
// The shared datasets of these tables re-read what they show (those not being edited).
void refreshDatasets(const QStringList &tables);

} // namespace tav::orgwin
