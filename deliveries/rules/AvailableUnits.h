#pragma once
// PatrimoniosDisponiveis: the free numbered units of an item at a storage location,
// as one statement. A unit is left out when, for its code, it is on a pending or
// custody row, in maintenance, on an open loan, irrecoverable, in an open
// calibration (tools), an open test (EPIs) or sold (miscellaneous items). Every test
// is a NOT EXISTS on the (Codigo, Patrimonio) columns the tables index.
//
//     UnitFilter f{codigo, local};
//     f.keepPatrimonio = row.patrimonio;          // F12: the row's own unit stays offered
//     QStringList units = patrimoniosDisponiveis(db, itemkind::epis(), f);
#include "data/ItemKind.h"

#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace tav::deliveries {

struct UnitFilter {
    UnitFilter() = default;
    UnitFilter(QString c, QString l) : codigo(std::move(c)), local(std::move(l)) {}
    QString codigo;
    QString local;
    bool byLocal = true;             // false: every location
    QString keepPatrimonio;          // a unit whose own pending row is being edited
    QStringList leaveOut;            // units already listed by the caller
    bool decommissionedTest = true;  // false: decommissioned units are not tested
};

struct BuiltQuery {
    QString sql;
    QVariantMap binds;
};

BuiltQuery patrimoniosDisponiveisSql(const ItemKind &kind, const UnitFilter &filter);
// The asset numbers in Patrimonio order; empty on a database error.
QStringList patrimoniosDisponiveis(QSqlDatabase db, const ItemKind &kind, const UnitFilter &filter);

} // namespace tav::deliveries
