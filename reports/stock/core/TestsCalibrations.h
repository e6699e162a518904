#pragma once
// Tests and calibrations: the calibrations of numbered tools (`afericao`), the tests
// of numbered EPIs (`testes`) and the irrecoverable write-offs, narrowed by the
// beginning of the code and of the asset number, a part of the responsible's name
// (calibrations and tests) and a period; item and employee names by joins. The
// typed texts reach the statements only as bound patterns.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

struct FiltroTestes {
    QString codigo, patrimonio, responsavel;
    bool periodo = false; // both dates given
    QDate de, ate;
};

class TestesAfericoes {
public:
    enum Lista { Afericoes, Testes, Baixas };
    static bool le(reporting::ReportBuild &build, Lista lista, const FiltroTestes &f, reporting::Linhas *out);
    static reporting::ReportKey chave(Lista lista);
    static report::Report relatorio(Lista lista, const reporting::Linhas &rows, const QString &linhaPeriodo);
};

} // namespace tav::stockreports
