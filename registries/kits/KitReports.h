#pragma once
// The kit lists (RelataFerr, RelataEPI, RelataInsumo) and the grouped report
// (Agrupado) of the kits window, built from the kit lines. Window 44 of the report
// header rule.
#include "platform/report/Report.h"
#include "registries/kits/Kits.h"

namespace tav::kits {

struct ReportName {
    QString nome;   // RelataFerr / RelataEPI / RelataInsumo / Agrupado
    QString titulo; // the built-in title
};
ReportName reportName(Kind kind);
ReportName groupedName();
constexpr int kReportWindow = 44;

// One kind's list: one group per kit, its lines and "Total do Kit ... R$".
report::Report kitReport(Kind kind, const QList<Line> &lines);
// The three lists one under the other, then "Total do Kit em R$" and the grand total
// (the sum of every line's TotalKit), which *grandTotal receives.
report::Report groupedReport(const QList<Line> &tools, const QList<Line> &epis, const QList<Line> &misc,
                             double *grandTotal = nullptr);

} // namespace tav::kits
