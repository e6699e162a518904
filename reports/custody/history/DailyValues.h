#pragma once
// What custody cost by the day: every custody span of an item whose catalogue daily
// value (`valordia`) is above 0 that overlaps a period, one line per delivery still
// held and per return, with the days held inside the period (DiasEntre of the later
// of the period's start and the delivery, and the earlier of the period's end and
// the return; a span that ends before it starts counts 0) and their value. One bound
// statement per kind and part (held, returned), the employee's and the item's names
// joined. Read only.
#include "platform/report/Report.h"
#include "reports/custody/core/MiscDeliveries.h"
#include "shell/reporting/ReportBuild.h"

#include <QDate>

namespace tav::custody {

struct DailyFilter {
    enum Tipo { Ferramentas, Epis, Insumos, Todos };
    enum Ordem { DataEntrega, Matricula, Nome, Descricao };
    enum Situacao { Ambos, EmPoder, Devolvidos };
    Tipo tipo = Todos;
    QDate de, ate;
    QString matricula; // empty: every employee
    Ordem ordem = Nome;
    Situacao situacao = Ambos;
};

class DailyValues {
public:
    // kind 'F', 'E' or 'I'; the columns matricula, nome, codigo, descricao, datae,
    // horae, datar, horar, quantidade, valorunit, termoentrega, termodevolucao.
    static MiscQuery query(QChar kind, bool devolvidos, const DailyFilter &f);
    // The spans in the order chosen, with the columns above and dias, valortotal, tipo.
    static bool le(reporting::ReportBuild &b, const DailyFilter &f, reporting::Linhas *out);
    // Days of a span inside the period; a null return is a span still held.
    static int dias(const QDate &de, const QDate &ate, const QDate &entrega, const QDate &devolucao);

    struct Empregado {
        bool encontrado = false, demitido = false;
        QString nome;
    };
    static bool empregado(QSqlDatabase db, const QString &matricula, Empregado *out, QSqlError *error = nullptr);

    static report::Report relatorio(const reporting::Linhas &rows, const QString &periodo);
};

} // namespace tav::custody
