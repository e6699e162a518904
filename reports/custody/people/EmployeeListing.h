#pragma once
// The employee listings: the employees the filters choose, grouped by company,
// management, contract, sector, supervisor and foreman or in a simple list, their
// 26 columns for the workbook, the five lists of the organisation, and the label
// queue filled with the employees listed.
#include "reports/custody/people/PeopleFilter.h"

#include "platform/report/Report.h"
#include "shell/reporting/ReportBuild.h"

namespace tav::custody {

struct ListagemFiltro {
    PessoasFiltro pessoas;
    bool simples = true;    // "Relação simples"
    bool etiquetas = false; // "Gerar empregado para impressão de etiquetas"
    bool ordemNome = false; // else by number
};

class EmployeeListing {
public:
    // One statement: the employees with the 26 columns of the workbook, in the order
    // of the options (the grouped order unless simple or for labels).
    static bool le(reporting::ReportBuild &b, const ListagemFiltro &f, reporting::Linhas *out);

    static report::Report empregados(const reporting::Linhas &rows);
    static report::Report simples(const reporting::Linhas &rows, const QStringList &linhasFiltro);

    // The five list reports, whatever the filters.
    enum Lista { Gerentes, Supervisores, Setores, Encarregados, Contratos };
    static QString nomeLista(Lista l);   // the report's name ("Gerentes", ...)
    static QString tituloLista(Lista l); // "RELAÇÃO DE GERENTES", ...
    static bool leLista(reporting::ReportBuild &b, Lista l, reporting::Linhas *out);
    static report::Report lista(Lista l, const reporting::Linhas &rows);

    static QStringList cabecalhos(); // the 26 headings as written
    static QVector<QVariant> linhaPlanilha(const reporting::Linhas &rows, int r);

    // The employees' label queue: the whole queue replaced by these rows ("R") in one
    // transaction; a failure keeps the queue as it was.
    static bool enfileira(QSqlDatabase db, const reporting::Linhas &rows, QString *error = nullptr);
};

} // namespace tav::custody
