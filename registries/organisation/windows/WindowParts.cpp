/*
 * Builds the common widgets of the organisation windows and holds the steps they share when
 * filling a grid, noticing that a field was left and refreshing datasets. The functions keep no
 * state. refill() and setCurrentRow() go together: the row returned by the first is passed to the
 * second.
 */
#include "registries/organisation/windows/WindowParts.h"

#include "data/module/DataModule3.h"
#include "data/view/GridLook.h"

#include <QBoxLayout>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>

namespace tav::orgwin {

QLabel *heading(const QString &text, QWidget *parent)
{
    auto *h = new QLabel(text, parent);
    h->setObjectName(QStringLiteral("heading"));
    QFont f = h->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setBold(true);
    h->setFont(f);
    h->setAlignment(Qt::AlignCenter);
    h->setFrameShape(QFrame::StyledPanel);
    h->setMargin(6);
    return h;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent, QBoxLayout *row)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // In a dialog, an auto-default button would be pressed by Enter typed in an edit.
    b->setAutoDefault(false);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(text) + 40);
    if (row)
        row->addWidget(b);
    return b;
}

QTableView *grid(QWidget *parent, QStandardItemModel *model, const char *name, int stretch,
                 QAbstractItemView::EditTriggers edits)
{
    auto *g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(edits);
    g->verticalHeader()->hide();
    // A name before :: is looked up among namespaces and types only, so this reaches the grid
    // namespace and not the function being defined.
    grid::apply(g, {.stretchColumn = stretch});
    return g;
}

int refill(QStandardItemModel *model, int rows, const std::function<QString(int, int)> &cell,
           const std::function<bool(int)> &wanted)
{
    // Removes rows only, since clear() would also drop the header labels and the column count used
    // below.
    model->removeRows(0, model->rowCount());
    int chosen = rows == 0 ? -1 : 0;
    for (int i = 0; i < rows; ++i) {
        QList<QStandardItem *> items;
        for (int c = 0; c < model->columnCount(); ++c)
            items << new QStandardItem(cell(i, c));
        model->appendRow(items);
        if (wanted(i))
            chosen = i;
    }
    return chosen;
}

void setCurrentRow(QTableView *grid, int row)
{
    // This emits currentRowChanged, so a window that reacts to it must guard against its own
    // calls.
    if (row >= 0)
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool leftField(const QEvent *event)
{
    // The type is checked first because the cast below is valid for focus events only.
    if (event->type() != QEvent::FocusOut)
        return false;
    const Qt::FocusReason r = static_cast<const QFocusEvent *>(event)->reason();
    return r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason;
}

void refreshDatasets(const QStringList &tables)
{
    dm::DataModule3 *module = dm::DataModule3::current();
    if (!module)
        return;
    for (dm::Dataset *d : module->datasets()) {
        // A refresh would disturb a dataset in the middle of an edit or insert, so only browsing
        // ones are re-read.
        if (!d->isOpen() || d->state() != dm::State::Browse)
            continue;
        for (const QString &t : tables)
            if (d->tableName().compare(t, Qt::CaseInsensitive) == 0) {
                d->refresh();
                // One refresh per dataset is enough, even if its table is listed twice.
                break;
            }
    }
}

} // namespace tav::orgwin
