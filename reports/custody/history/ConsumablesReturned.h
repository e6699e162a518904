#pragma once
// The consumable items employees handed back and that were written off as consumed
// (`consumidos`), for one kind, optionally one employee and a period of write-off
// dates (both days included). One bound statement with the employee's and the
// item's names joined, ordered by employee, write-off date and code. Read only.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>

namespace tav::custody {

struct ConsumedFilter {
    enum Tipo { Epi, Ferramentas, Insumos };
    Tipo tipo = Epi;
    QString matricula; // empty: every employee
    bool porPeriodo = false;
    QDate de, ate;
};

class ConsumablesReturned {
public:
    // Columns Contador, Codigo, Matricula, Quantidade, DataBaixa, Tipo, Patrimonio, Hora,
    // Observacao, numerotermo, Valor, numerodevol, PResponsa, Local, NomeEmpregado,
    // Nome, Unidade.
    static MiscQuery query(const ConsumedFilter &f);
    static bool le(reporting::ReportBuild &b, const ConsumedFilter &f, reporting::Linhas *out);

    static report::Report relatorio(const reporting::Linhas &rows);
    static QString linhaTipo(ConsumedFilter::Tipo t);
    static QStringList cabecalhos();
    static QVector<QVariant> linhaPlanilha(const reporting::Linhas &rows, int row);
};

} // namespace tav::custody
