#pragma once
// Purchases against deliveries: per catalogue item of one kind, the quantity and
// value bought in a period (each line at its own price) and, on request, the
// quantity delivered valued at the item's present UltimoValor. Codes outside the
// catalogue count nowhere. Grouped statements in the caller's build.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class ComprasEntregas {
public:
    // TblResulta: codigo, nome, compras, vlcompras, entregas, vlentregas, by code or
    // by name. False when a statement failed.
    static bool monta(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                      bool somenteCompras, bool porNome, reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo, bool mostraEntregas);
    static QVector<reporting::CampoDataset> camposExportacao();
};

} // namespace tav::stockreports
