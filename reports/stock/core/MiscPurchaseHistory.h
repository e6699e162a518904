#pragma once
// The purchase history of miscellaneous items: the purchase lines of a period whose
// supplier is registered, narrowed by texts contained in the supplier's name, the
// item code and the contract, for a paged grid, the two reports and the workbook.
// The rows have the columns of the tool and EPI history, so its paged list model
// shows them.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

struct FiltroComprasDiversos {
    QString fornecedor, codigo, contrato; // texts contained, as typed (empty: none)
    QDate de, ate;                        // always applied, both included
    bool agrupada = true;                 // by supplier name; else by invoice then code
};

class ComprasDiversos {
public:
    // The statement and its values; the columns are PurchaseHistory::fields().
    static QString sql(const FiltroComprasDiversos &f, QVariantMap *binds);
    // The same lines for the paged grid (PurchaseListModel): a page sorts only the keys.
    static QString pagina(const FiltroComprasDiversos &f, QVariantMap *binds);
    // The earliest and latest purchase date after 01/01/1900; null dates when none.
    static std::pair<QDate, QDate> periodo(QSqlDatabase db);
    static bool monta(reporting::ReportBuild &build, const FiltroComprasDiversos &f, reporting::Linhas *out);

    static reporting::ReportKey chave(bool agrupada);
    static report::Report relatorio(const reporting::Linhas &rows, bool agrupada, const QString &linhaPeriodo);
    // Rows 1 to 4, heads in row 6, whole quantities.
    static void planilha(const reporting::Linhas &rows, const QString &periodo, reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
