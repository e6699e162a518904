#pragma once
// The sales of numbered miscellaneous items in a period, for one item or all, with
// the supplier's, employee's and item's names and the unit's description by joins,
// grouped by the supplier code recorded on each sale.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class VendasDiversos {
public:
    // qVendas, in supplier code, date and time order. Empty codigo: every item.
    static bool monta(reporting::ReportBuild &build, const QDate &de, const QDate &ate, const QString &codigo,
                      reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo);
    // Every field but the memo.
    static QVector<reporting::CampoDataset> camposExportacao();
};

} // namespace tav::stockreports
