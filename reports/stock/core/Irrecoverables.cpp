/*
 * Lists items written off as irrecoverable, one kind at a time, for print or for a workbook.
 * periodoPadrao gives the widest period over the three kinds, lista reads the rows of one kind
 * within a period, and relatorio and planilha each present those rows. The two outputs use the
 * field names lista selects, and they need the same kind that was passed to it, since titles and
 * wording follow the kind and not the rows.
 */
#include "reports/stock/core/Irrecoverables.h"

#include "platform/Days.h"
#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

// One statement covers the three kinds. The inner join leaves out entries whose code isn't in the
// catalogue, just as lista does, so the suggested period doesn't stretch to dates with nothing to
// list. UNION ALL is enough because duplicates can't change a minimum or maximum.
bool Irrecuperaveis::periodoPadrao(reporting::ReportBuild &build, QDate *de, QDate *ate)
{
    QStringList partes;
    for (const ItemKind *k : {&itemkind::tools(), &itemkind::epis(), &itemkind::miscellaneous()})
        partes << QStringLiteral("SELECT i.Data AS d FROM irrecuperavel i JOIN %1 c ON c.Codigo = i.Codigo "
                                 "WHERE i.Tipo = '%2' AND i.Data IS NOT NULL")
                      .arg(k->catalogue, QString(k->letter));
    reporting::Linhas l;
    if (!build.le(QStringLiteral("SELECT MIN(d), MAX(d) FROM (%1) x").arg(partes.join(QStringLiteral(" UNION ALL "))),
                  {}, &l))
        return false;
    // With no dated entry MIN and MAX are NULL, the dates are invalid and both ends become day
    // zero. The outputs are written after the query has succeeded, so on failure the caller's
    // dates stay as they were.
    const QDate a = l.isEmpty() ? QDate() : l.linhas.at(0).value(0).toDate();
    const QDate b = l.isEmpty() ? QDate() : l.linhas.at(0).value(1).toDate();
    *de = a.isValid() ? a : dataVazia();
    *ate = b.isValid() ? b : dataVazia();
    return true;
}

// Both dates are included. An entry whose code is missing from the catalogue isn't listed, because
// the join is an inner one.
bool Irrecuperaveis::lista(reporting::ReportBuild &build, const ItemKind &kind, const QDate &de, const QDate &ate,
                           const QString &codigo, reporting::Linhas *out)
{
    QString sql = QStringLiteral("SELECT i.Codigo, i.Data, i.Hora, i.Matricula, i.Quantidade, i.Defeito, i.Unidade, "
                                 "i.DataBaixa, i.Tipo, i.Patrimonio, c.Nome FROM irrecuperavel i "
                                 "JOIN %1 c ON c.Codigo = i.Codigo WHERE i.Tipo = :tipo AND i.Data IS NOT NULL "
                                 "AND i.Data >= :de AND i.Data <= :ate")
                      .arg(kind.catalogue);
    QVariantMap binds{{QStringLiteral("tipo"), QString(kind.letter)}, {QStringLiteral("de"), de},
                      {QStringLiteral("ate"), ate}};
    // Matches anywhere in the code and in either case: " ab1 " becomes %AB1%. Blank text adds no
    // condition.
    const QString fragmento = codigo.trimmed().toUpper();
    if (!fragmento.isEmpty()) {
        // Bound: a typed % or _ is a wildcard, never SQL.
        sql += QStringLiteral(" AND UPPER(i.Codigo) LIKE :codigo");
        binds.insert(QStringLiteral("codigo"), QLatin1Char('%') + fragmento + QLatin1Char('%'));
    }
    // The code order is what keeps an item's rows in one group in relatorio. Within a code no
    // order is set.
    return build.le(sql + QStringLiteral(" ORDER BY i.Codigo"), binds, out);
}

// The three kinds share number 82 and differ in title and third argument. A letter other than F or
// E falls to the misc items.
reporting::ReportKey Irrecuperaveis::chave(const ItemKind &kind)
{
    switch (kind.letter.unicode()) {
    case 'F':
        return chaveRelato(82, QStringLiteral("RELAÇÃO DE FERRAMENTAS IRRECUPERÁVEIS"), QStringLiteral("RelatoF"));
    case 'E':
        return chaveRelato(82, QStringLiteral("RELAÇÃO DE EPI´s IRRECUPERÁVEIS"), QStringLiteral("RelatoE"));
    default:
        return chaveRelato(82, QStringLiteral("RELAÇÃO DE ITENS DIVERSOS IRRECUPERÁVEIS"), QStringLiteral("RelatoI"));
    }
}

report::Report Irrecuperaveis::relatorio(const reporting::Linhas &rows, const ItemKind &kind, const QString &de,
                                         const QString &ate)
{
    using namespace report;
    Report r = abreRelatorio(chave(kind), {QStringLiteral("Período : ") + de + QStringLiteral(" a ") + ate});
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 16, Align::Left, Format::ShortDate)
        .field(QStringLiteral("Patrimônio"), QStringLiteral("Patrimonio"), 17, 30);
    // Built by hand rather than with field() so that wrap can be set: a long defect text then runs
    // over several lines within its 90 width. The heading and the cell must keep the same
    // position.
    s.column(QStringLiteral("Defeito"), 48, 90);
    Cell defeito;
    defeito.field = QStringLiteral("Defeito");
    defeito.at(48, 90);
    defeito.wrap = true;
    defeito.csvName = QStringLiteral("Defeito");
    s.add(defeito);
    s.field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 140, 20)
        .field(kind.letter == QLatin1Char('E') ? QStringLiteral("Quantidade") : QStringLiteral("Qtdade"),
               QStringLiteral("Quantidade"), 162, 30, Align::Right, Format::Thousands0);
    const QString palavra = kind.letter == QLatin1Char('F')   ? QStringLiteral("Ferramenta:")
                            : kind.letter == QLatin1Char('E') ? QStringLiteral("EPI:")
                                                              : QStringLiteral("Item:");
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Codigo")); };
    // palavra is captured by copy, because the header function is stored in the report and runs
    // after this method's locals are gone.
    g.header = [palavra](const Record &rec) {
        return palavra + QLatin1Char(' ') + rec.value(QStringLiteral("Codigo")).toString() + QStringLiteral(" - ")
               + rec.value(QStringLiteral("Nome")).toString();
    };
    // Placed like the Quantidade column, 162 and 30, so the item's total stands under its
    // quantities.
    g.totals.push_back(soma(QStringLiteral("Quantidade"), 162, 30, Format::Thousands0,
                            QStringLiteral("TOTAL DO ITEM ............"), -1, 60));
    s.groups.push_back(g);
    return r;
}

// The title is the same for all kinds; the kind shows in the first filter line. The six values of
// a line follow the order of the six headings, and the quantity goes out as a number, the rest as
// text. Earlier lines in out are dropped.
void Irrecuperaveis::planilha(const reporting::Linhas &rows, const ItemKind &kind, const QString &de,
                              const QString &ate, reporting::PlanilhaExport *out)
{
    out->titulo = QStringLiteral("RELAÇÃO ITENS IRRECUPERÁVEIS");
    const QString tipo = kind.letter == QLatin1Char('F')   ? QStringLiteral("Ferramentas")
                         : kind.letter == QLatin1Char('E') ? QStringLiteral("EPI")
                                                           : QStringLiteral("Itens diversos");
    out->filtros = {QStringLiteral("Tipo de Item: ") + tipo, QStringLiteral("Período: ") + de + QStringLiteral(" a ") + ate};
    out->cabecalhos = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Patrimônio"),
                       QStringLiteral("Defeito"), QStringLiteral("Matrícula"), QStringLiteral("Quantidade")};
    out->linhas.clear();
    for (int i = 0; i < rows.size(); ++i)
        out->linhas << QVector<QVariant>{rows.valor(i, QStringLiteral("Codigo")).toString(),
                                         rows.valor(i, QStringLiteral("Nome")).toString(),
                                         rows.valor(i, QStringLiteral("Patrimonio")).toString(),
                                         rows.valor(i, QStringLiteral("Defeito")).toString(),
                                         rows.valor(i, QStringLiteral("Matricula")).toString(),
                                         rows.valor(i, QStringLiteral("Quantidade")).toDouble()};
}

} // namespace tav::stockreports
