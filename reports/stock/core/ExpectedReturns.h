#pragma once
// Items held with an expected return date in a period: the custody lines of a kind
// (tools, EPIs, misc items with or without their term) whose DtDevolver lies between
// two dates, both ends included, with the employee's and the item's names. A date
// of 30/12/1899 or earlier is what deliveries store for "none": such a line is never
// due, and never the start of a default period.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class DevolucoesPrevistas {
public:
    enum Ordem { Crescente, Decrescente };
    // Fields: the custody row's own, DtDevolver, NomeEmpregado, NomeItem (empty when
    // the employee or the item is gone). With a limit, only that many rows from
    // offset (a page of the window's grid).
    static bool lista(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                      Ordem ordem, reporting::Linhas *out, int limite = 0, int offset = 0);
    // From the earliest to the latest expected date of the tools, widened by the
    // EPIs'; day zero for both ends when no tool has a date.
    static bool periodoPadrao(reporting::ReportBuild &build, QDate *de, QDate *ate);

    // The one report with a section per kind (EPIs, tools, misc items), each shown
    // only when it has rows.
    static report::Report relatorioPeriodo(const reporting::Linhas &epis, const reporting::Linhas &ferramentas,
                                           const reporting::Linhas &diversos, const QString &de, const QString &ate);
    static reporting::ReportKey chavePeriodo();
    // The report of one kind (tools or EPIs) by date, newest first.
    static report::Report relatorioPorData(const reporting::Linhas &rows, const ItemKind &kind, const QString &de,
                                           const QString &ate);
    static reporting::ReportKey chavePorData(const ItemKind &kind);
};

} // namespace tav::stockreports
