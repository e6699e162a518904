#pragma once
// "Relação de entregas": the pending rows of the list tab, grouped by contract and by
// employee, with the report header of the window (key: window number, "Relato").
// The rows are read first, without widgets (relacaoLinhas), then laid out.
#include "deliveries/recording/PendingDeliveries.h"
#include "platform/report/Report.h"

#include <QVector>

namespace tav::deliveries {

// The fields of each row, in order.
const QStringList &relacaoCampos();
// The list's rows, in the list's order (the report groups them where contract or
// employee changes, as the list gives them).
// When the read fails, *error holds the database's message and no row comes.
QVector<report::Values> relacaoLinhas(QSqlDatabase db, const ItemKind &kind, const PendingFilter &filter,
                                      QString *error = nullptr);

// periodo: "Período: Todos" or "Período: <de> a <ate>" as the window shows it.
report::Report relacaoDeEntregas(const QVector<report::Values> &rows, const ItemKind &kind, const QString &periodo);
inline report::Report relacaoDeEntregas(QSqlDatabase db, const ItemKind &kind, const PendingFilter &filter,
                                        const QString &periodo, QString *error = nullptr)
{
    return relacaoDeEntregas(relacaoLinhas(db, kind, filter, error), kind, periodo);
}

} // namespace tav::deliveries
