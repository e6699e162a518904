#pragma once
// A time of day that a statement gives as text ("08:30:00"), made a time so that a
// dataset export writes it as one (exportModel turns a QTime into timeValue).
#include <QVariant>
#include <QVector>

namespace tav::sheet {

// The texts of one column of the rows become times of day; other values stay. A
// column below 0 (the statement has none) changes nothing.
void timesOfDay(QVector<QVector<QVariant>> &rows, int column);

} // namespace tav::sheet
