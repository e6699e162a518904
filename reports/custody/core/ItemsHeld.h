#pragma once
// What employees hold right now, per kind or all kinds together: the custody rows
// (for miscellaneous items every `saidainsumos` row, those awaiting their term too)
// filtered by contract, employee, delivery period and the employee's situation. One
// bound statement per kind, with the employee's and the item's names joined; for all
// kinds the unit value (the catalogue's UltimoValor rule) comes from one statement
// per kind and the three lists merge in the order employee, contract, delivery date,
// description.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>

namespace tav::custody {

struct HeldFilter {
    enum Tipo { Epi, Ferramentas, Insumos, Todos };
    enum Situacao { TodosEmpregados, Ativos, Demitidos };
    Tipo tipo = Epi;
    bool porContrato = false;
    QString contrato;
    QString matricula;   // empty: every employee
    bool porPeriodo = false;
    QDate de, ate;
    Situacao situacao = TodosEmpregados;
};

class ItemsHeld {
public:
    // The rows, with the columns Matricula, Empregado, Cargo, Contrato, Data, Hora, Tipo,
    // Codigo, Descricao, Quantidade, Unidade, Patrimonio, Motivo, DtDevolver, and for all
    // kinds VlUnitario and VlTotal. The first failure ends the build.
    static bool le(reporting::ReportBuild &b, const HeldFilter &f, reporting::Linhas *out, QSqlError *error = nullptr);
    // The statement of one kind ('E', 'F', 'I').
    static MiscQuery query(QChar kind, const HeldFilter &f);

    static QString tituloPlanilha(HeldFilter::Tipo t);
    static QString linhaTipo(HeldFilter::Tipo t);
    static QStringList cabecalhos(HeldFilter::Tipo t);
    static QVector<QVariant> linhaPlanilha(HeldFilter::Tipo t, const reporting::Linhas &rows, int row);

    static QString nomeRelatorio(HeldFilter::Tipo t);
    static QString tituloRelatorio(HeldFilter::Tipo t);
    static report::Report relatorio(HeldFilter::Tipo t, const reporting::Linhas &rows, const QStringList &linhas);
};

} // namespace tav::custody
