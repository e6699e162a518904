#pragma once
// Who lacks items of the kit he is linked to. For the current employees the filters
// choose (not dismissed, `inativo <> 'S'` as the SQL reads it, so a null Inativo is
// left out, and with a kit), each kit line is compared with what the employee holds
// or has reserved: EPIs under a term plus those awaiting it (`envioepi` +
// `aenviarepi`), tools (`envioferramenta` + `ferramentas`), misc items
// (`saidainsumos`). Only shortfalls are listed, never a negative.
//
// A kit line "G" names an EPI group and stands for the group's first member by code;
// a group with no member stands for its own name as the code.
//
// A fixed number of statements whatever the number of employees and kit lines, all
// in the caller's ReportBuild (one consistent view): the employees, then per kind the
// kit lines and the held sums per employee and code. The pairing is done here.
#include "shell/reporting/ReportBuild.h"

#include "platform/report/Report.h"

#include <QSizeF>

namespace tav::custody {

struct KitFilter {
    enum Tipo { Todos, Epi, Ferramenta, Insumo };
    enum Ordem { Nome, Matricula, Codigo, NomeItem };
    QString matricula;  // empty or "00000000": every employee
    QString kit, setor, cargo; // the lists' texts; "Todos..." means all
    Tipo tipo = Todos;
    QString codigo;     // empty or "00000000": every item of the kinds
    Ordem ordem = Nome;
};

struct KitListas {
    QStringList kits, setores, cargos;
    bool kitsOk = true, setoresOk = true, cargosOk = true;
};

class KitShortfall {
public:
    // The result's fields, in order: matricula, nome, cargo, setor, kit, tipo,
    // codigo, nomeitem, quantidade.
    static QStringList campos();
    static QStringList rotulos();

    // The shortfalls in the filter's order. The first failed statement ends the build.
    static bool le(reporting::ReportBuild &b, const KitFilter &f, reporting::Linhas *out);
    // Puts the rows in the order chosen (stable, texts compared as the server does).
    static void ordena(reporting::Linhas *rows, KitFilter::Ordem ordem);
    // How many statements le() runs, whatever the data.
    static int instrucoes(const KitFilter &f);

    static KitListas listas(QSqlDatabase db);
    // The employee's name; found false when no employee has the number.
    static QString nomeEmpregado(QSqlDatabase db, const QString &matricula, bool *found);

    // The paper of the company's Papel: 210 mm by Papel mm; A4 when Papel is 0 or
    // empty (a page of no height cannot be printed).
    static QSizeF papel(QSqlDatabase db, const QString &empresa);
    // "Relato": the two-line block per row.
    static report::Report relatorio(const reporting::Linhas &rows, const QSizeF &papel);
};

} // namespace tav::custody
