/*
 * Reads the printed terms of one register per call and lays out up to two such lists in one
 * report. lista builds its statement from the filter and fills the caller's rows; relatorio later
 * takes those rows by pointer, with the period as ready-made texts, and runs no query itself. The
 * field names of the section must therefore match the columns lista selects.
 */
#include "reports/stock/core/PrintedTerms.h"

#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

bool TermosImpressos::lista(reporting::ReportBuild &build, Registro registro, const Filtro &f, reporting::Linhas *out)
{
    // The table name is chosen from two fixed texts; the filter's values go in as binds. The left
    // join keeps a term whose employee is not found, with a null name.
    const QString tabela = registro == Epis ? QStringLiteral("registrode_epi") : QStringLiteral("registrosdevresp");
    // The name from the narrow index of the reports' joins, not the row with the photo.
    QString sql = QStringLiteral("SELECT r.Tipo, r.Numero, r.Data, r.Matricula, e.Nome FROM %1 r "
                                 "LEFT JOIN empregados e FORCE INDEX (ix_matricula_nome) ON e.Matricula = r.Matricula "
                                 "WHERE ")
                      .arg(tabela);
    QVariantMap binds;
    if (f.periodo) {
        sql += QStringLiteral("r.Data >= :de AND r.Data <= :ate");
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    } else {
        // The period comparisons already drop null dates, so this keeps undated terms out without
        // a period too.
        sql += QStringLiteral("r.Data IS NOT NULL");
    }
    if (!f.tipo.isEmpty()) {
        sql += QStringLiteral(" AND r.Tipo = :tipo");
        binds.insert(QStringLiteral("tipo"), f.tipo);
    }
    // When both types share a number, D comes before R.
    return build.le(sql + QStringLiteral(" ORDER BY r.Numero, r.Tipo"), binds, out);
}

reporting::ReportKey TermosImpressos::chave()
{
    return chaveRelato(101, QStringLiteral("RELATÓRIO DE TERMOS IMPRESSOS"));
}

report::Report TermosImpressos::relatorio(const reporting::Linhas *epis, const reporting::Linhas *ferramentas,
                                          const QString &de, const QString &ate)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {QStringLiteral("Período: ") + de + QStringLiteral(" a ") + ate});
    const std::pair<const reporting::Linhas *, QString> partes[2] = {{epis, QStringLiteral("EPI")},
                                                                     {ferramentas, QStringLiteral("FERRAMENTAS")}};
    for (const auto &[rows, caption] : partes) {
        // Null leaves no section at all, whereas an empty list still adds one, marked to hide.
        if (!rows)
            continue;
        Section &s = r.addSection(rows->fonte());
        s.hideWhenEmpty = true;
        s.field(QStringLiteral("Número"), QStringLiteral("Numero"), 0, 18, Align::Right, Format::Integer)
            .field(QStringLiteral("Data"), QStringLiteral("Data"), 22, 20, Align::Left, Format::Date)
            .field(QStringLiteral("Tipo"), QStringLiteral("Tipo"), 44, 10)
            .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 56, 20)
            .field(QStringLiteral("Nome"), QStringLiteral("Nome"), 78, 110);
        // A group at each change of type: where the numbers alternate between the
        // types, the heading repeats.
        Group g;
        // The key is the type but the heading is the register's caption: rows 7 D, 7 R, 8 R make
        // two groups, both headed EPI in the first section.
        g.key = [](const Record &rec) { return rec.value(QStringLiteral("Tipo")); };
        // The caption is captured by value because the report outlives the local array it comes
        // from.
        g.header = [caption](const Record &) { return caption; };
        s.groups.push_back(g);
    }
    Band legenda;
    legenda.html = QStringLiteral("<p>Legenda:<br>&nbsp;&nbsp;&nbsp;&nbsp;Tipo R - Termo de responsabilidade<br>"
                                  "&nbsp;&nbsp;&nbsp;&nbsp;Tipo D - Termo de devolução</p>");
    legenda.textStyle.pointSize = 8;
    r.summaryBands.push_back(legenda);
    return r;
}

} // namespace tav::stockreports
