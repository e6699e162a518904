#pragma once
// The cells a grid draws cut, as "Caption: whole text", for window tests that open a
// grid at a clerk's size: empty when every cell reads whole.
#include "data/view/GridLook.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QStringList>
#include <QTableView>

namespace tav::test {

inline QStringList cutCells(const QTableView *view)
{
    QStringList cut;
    const QAbstractItemModel *m = view->model();
    if (!m)
        return cut;
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = grid::cutCellText(view, m->index(r, c));
            if (!text.isEmpty())
                cut << m->headerData(c, Qt::Horizontal).toString() + QStringLiteral(": ") + text + QStringLiteral(" (")
                        + QString::number(view->horizontalHeader()->sectionSize(c)) + QStringLiteral(" px)");
        }
    }
    return cut;
}

} // namespace tav::test
