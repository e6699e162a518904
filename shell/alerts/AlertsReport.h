#pragma once
// The alert list on paper ("Relação", window 93, report "Relato") and in a workbook.
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QSqlDatabase>

class QWidget;

namespace tav::alerts {
class AlertTable;

inline constexpr int kAlertsWindowNumber = 93;
inline const char *const kAlertsReportName = "Relato";
inline const char *const kAlertsReportTitle = "RELAÇÃO DE ALERTAS";

// A4 landscape, one line per alert in the table's current order. header comes from
// the report header rule of the caller.
report::Report alertsReport(const AlertTable &table, const report::HeaderBlock &header);

// The workbook: company, "Tavelmor", the title, a blank row, the headings, then one
// row per alert (dates as text, written only when set; life and count as numbers).
sheet::ExportTable alertsExport(const AlertTable &table, const QString &company);

// "Relação": the report with the header rule's texts, in the preview.
void previewAlerts(QSqlDatabase db, const AlertTable &table, QWidget *parent = nullptr);
// "Exporta para Planilha": the workbook, company of the first company row.
void exportAlerts(QSqlDatabase db, const AlertTable &table);

} // namespace tav::alerts
