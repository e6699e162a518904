#pragma once
// EPIs acquired: the purchase lines of every EPI (of one storage location), with the
// manufacturer, CA and CA validity of each line, one statement joining the EPIs to
// their lines in name then date order.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

struct FiltroEpisAdquiridos {
    QString localizacao;      // empty: every location
    bool somenteComCa = false; // lines with a CA value (an empty text is a value)
    bool todoPeriodo = true;
    QDate de, ate;            // the purchase date, both included
};

class EpisAdquiridos {
public:
    // TblListagem: Codigo, Nome, Fabricante, CA, DtValidade, QtdCompra, ValUnitario,
    // DtCompra. An EPI without lines gives no row.
    static bool monta(reporting::ReportBuild &build, const FiltroEpisAdquiridos &f, reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo,
                                    const QString &linhaLocal);
};

// The EPI purchase lines by the validity of their CA: lines with a CA and a
// validity, of one EPI or all, in a validity period or not, by code then validity,
// with the EPI's name and stock and the supplier's name.
class ValidadeCa {
public:
    // NotaFiscal, Dataca, CA, Item, EPI, Estoque, Fornecedor, NomeFornece, Data,
    // ValUnitario, Qtdade, Fabricante. todos: every EPI, else the one of codigo; a
    // null de: no period.
    static bool monta(reporting::ReportBuild &build, bool todos, const QString &codigo, const QDate &de,
                      const QDate &ate, reporting::Linhas *out);
    static reporting::ReportKey chave();
    static report::Report relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo);
};

} // namespace tav::stockreports
