#pragma once
// Irrecoverable items: the write-offs of `irrecuperavel` within a period, one list per
// kind, each row joined to its catalogue (a row whose item was deleted is in no
// list), filtered by a code fragment; and the report and workbook of one kind.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"
#include "shell/reporting/ReportWindow.h"

namespace tav::stockreports {

class Irrecuperaveis {
public:
    // The earliest and latest Data over the three kinds; day zero when none.
    static bool periodoPadrao(reporting::ReportBuild &build, QDate *de, QDate *ate);
    // The list of a kind in code order; codigo: a fragment the code contains (trimmed,
    // upper-cased), empty for every code.
    static bool lista(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                      const QString &codigo, reporting::Linhas *out);
    static reporting::ReportKey chave(const ItemKind &kind);
    static report::Report relatorio(const reporting::Linhas &rows, const ItemKind &kind, const QString &de,
                                    const QString &ate);
    static void planilha(const reporting::Linhas &rows, const ItemKind &kind, const QString &de, const QString &ate,
                         reporting::PlanilhaExport *out);
};

} // namespace tav::stockreports
