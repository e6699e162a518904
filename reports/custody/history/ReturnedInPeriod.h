#pragma once
// Every return of EPIs, tools and misc items recorded in the return histories within
// a period (both days included), with the quantities delivered, returned and charged
// as vouchers; misc-item returns only once their return term was printed (a term
// number other than null or 0). One bound statement per kind, the employee's and the
// item's names joined, ordered by return date. Read only.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>
#include <array>

namespace tav::custody {

class ReturnedInPeriod {
public:
    enum Tipo { Epi, Ferramentas, Insumos };
    static constexpr int kTipos = 3;

    // Columns Data, Hora, Matricula, Empregado, Codigo, Descricao, QtdPagas, QtdDev,
    // Vale, ValorVale, Termo, Patrimonio, and for EPIs CA.
    static MiscQuery query(Tipo t, const QDate &de, const QDate &ate);
    static constexpr int kColunaHora = 1, kColunaValorVale = 9;
    static QStringList titulosGrade(Tipo t);
    static QString aba(Tipo t);

    // The three lists of one build; the first failure ends it.
    static bool le(reporting::ReportBuild &b, const QDate &de, const QDate &ate,
                   std::array<reporting::Linhas, kTipos> *out);
    // "Relato": the section of each kind with rows, one under the other.
    static report::Report relatorio(const std::array<reporting::Linhas, kTipos> &rows, const QString &periodo);
};

} // namespace tav::custody
