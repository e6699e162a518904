#pragma once
// The counter's panel of an employee's kit: one line per kit item (and `tipo`) with the
// kit's summed quantity and the quantity the employee holds of that code (every held
// row summed: custody for tools and EPIs, every `saidainsumos` row for miscellaneous
// items). An EPI line of `tipo` "G" names an EPI group and shows the group's name.
#include "data/ItemKind.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::deliveries {

struct KitLine {
    QString codigo, tipo, nome;
    double qtKit = 0;
    int qtPoder = 0; // rounded to a whole number
};

// The employee's kit (`kitvincula`) lines of one kind; empty without a kit. ok false
// when the statement failed.
QVector<KitLine> kitDoEmpregado(QSqlDatabase db, const ItemKind &kind, const QString &matricula, bool *ok = nullptr);

} // namespace tav::deliveries
