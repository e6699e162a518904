/*
 * Builds the small widgets the loan windows are assembled from, each call returning a new object
 * set up one way. The widgets belong to the parent passed in. What they show and what their
 * signals do is left to the caller, since nothing is connected here.
 */
#include "loans/widgets/LoanWidgets.h"

#include "data/ItemKind.h"
#include "data/view/GridLook.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItem>
#include <QTableView>

namespace tav::loans {

// The view does not take ownership of the model, so the caller must keep it alive as long as the
// grid.
QTableView *readOnlyGrid(QAbstractItemModel *model, const QString &name, int stretch, QWidget *parent)
{
    auto *g = new QTableView(parent);
    g->setObjectName(name);
    g->setModel(model);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    grid::apply(g, {.stretchColumn = stretch});
    return g;
}

QPushButton *tallButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter in a field
    // would click it.
    b->setAutoDefault(false);
    b->setMinimumHeight(30);
    return b;
}

QLineEdit *fieldFor(const QString &name, const QString &widest, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    // Measured in the field's own font: text 80 pixels wide gives a minimum of 96.
    e->setMinimumWidth(e->fontMetrics().horizontalAdvance(widest) + 16);
    return e;
}

QStandardItem *cell(const QVariant &v, bool right)
{
    auto *i = new QStandardItem;
    // Stored as the variant, not as text, so a number stays a number in the model.
    i->setData(v, Qt::DisplayRole);
    if (right)
        i->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return i;
}

// names needs at least three entries, in the order of kinds below. The ids 0 to 2 index that same
// order, so checkedId() gives the kind's position.
QGroupBox *kindButtons(const QStringList &names, const QString &boxName, const QString &buttonPrefix, QWidget *parent,
                       QObject *owner, QButtonGroup **group)
{
    const ItemKind *kinds[3] = {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()};
    auto *box = new QGroupBox(QStringLiteral("Tipo"), parent);
    box->setObjectName(boxName);
    auto *kl = new QHBoxLayout(box);
    *group = new QButtonGroup(owner);
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(names[i], box);
        rb->setObjectName(buttonPrefix + QString(kinds[i]->letter));
        (*group)->addButton(rb, i);
        kl->addWidget(rb);
    }
    (*group)->button(0)->setChecked(true);
    return box;
}

} // namespace tav::loans
