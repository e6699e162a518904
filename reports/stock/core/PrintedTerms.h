#pragma once
// The custody terms printed for EPIs and tools: the rows of the two term registers,
// responsibility ("R") and return ("D") terms, optionally of one type and within a
// period, in number order with the employee's name; and their report, one section
// per register grouped at each change of type, and the legend.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class TermosImpressos {
public:
    enum Registro { Epis, Ferramentas };
    struct Filtro {
        bool periodo = false; // else every term with a date
        QDate de, ate;
        QString tipo;         // "R", "D", or empty for both
    };
    static bool lista(reporting::ReportBuild &build, Registro registro, const Filtro &f, reporting::Linhas *out);
    static reporting::ReportKey chave();
    // A null list leaves its section out.
    static report::Report relatorio(const reporting::Linhas *epis, const reporting::Linhas *ferramentas,
                                    const QString &de, const QString &ate);
};

} // namespace tav::stockreports
