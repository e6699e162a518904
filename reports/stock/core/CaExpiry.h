#pragma once
// EPIs by CA expiry: the EPIs held by employees whose delivery recorded a CA
// validity, each paired with the newest purchase line of its code and CA (its
// validity and manufacturer), and the EPIs in stock with every purchase line that
// recorded a CA validity. Two statements in the caller's build.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class VencimentoCa {
public:
    // The custody list, selected and ordered by the delivery's DtVenceCA: Dataca,
    // CA, Codigo, NomeEPI, Matricula, Nome, Data, NumeroResp, Fabricante, DtVenceCA.
    // The stock list, by the purchase's Dataca: Dataca, CA, Codigo, Nome, Quantidade,
    // Fabricante (the EPI's). Without periodo every row.
    static bool monta(reporting::ReportBuild &build, bool periodo, const QDate &de, const QDate &ate,
                      reporting::Linhas *custodia, reporting::Linhas *estoque);
    static reporting::ReportKey chave();
    // Both sections always print.
    static report::Report relatorio(const reporting::Linhas &custodia, const reporting::Linhas &estoque,
                                    const QString &linhaPeriodo);
};

} // namespace tav::stockreports
