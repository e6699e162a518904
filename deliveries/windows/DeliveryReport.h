#pragma once
// "Relação de entregas": the pending rows of the list tab, grouped by contract and by
// employee, with the report header of the window (key: window number, "Relato").
#include "deliveries/recording/PendingDeliveries.h"
#include "platform/report/Report.h"

namespace tav::deliveries {

// periodo: "Período: Todos" or "Período: <de> a <ate>" as the window shows it.
report::Report relacaoDeEntregas(QSqlDatabase db, const ItemKind &kind, const PendingFilter &filter,
                                 const QString &periodo);

} // namespace tav::deliveries
