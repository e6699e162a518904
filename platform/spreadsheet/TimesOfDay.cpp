/*
 * Parses the ISO time texts of one column in place; shorter rows are skipped, and unreadable text
 * becomes an invalid QTime.
 */
#include "platform/spreadsheet/TimesOfDay.h"

#include <QTime>

namespace tav::sheet {

void timesOfDay(QVector<QVector<QVariant>> &rows, int column)
{
    if (column < 0)
        return;
    for (QVector<QVariant> &row : rows) {
        if (column < row.size() && row[column].typeId() == QMetaType::QString)
            row[column] = QTime::fromString(row[column].toString(), Qt::ISODate);
    }
}

} // namespace tav::sheet
