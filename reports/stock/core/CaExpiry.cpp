#include "reports/stock/core/CaExpiry.h"

#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

bool VencimentoCa::monta(reporting::ReportBuild &build, bool periodo, const QDate &de, const QDate &ate,
                         reporting::Linhas *custodia, reporting::Linhas *estoque)
{
    QVariantMap binds;
    if (periodo) {
        binds.insert(QStringLiteral("de"), de);
        binds.insert(QStringLiteral("ate"), ate);
    }
    // A custody row whose code and CA several purchase lines carry shows once, with
    // the newest of them (by date, then the order they were recorded in). The newest
    // line is sought once per code and CA of the selected custody rows, not ranked over
    // every purchase line: a month costs what its own rows cost. The outer DISTINCT
    // keeps the pairs a table of their own, so the look-up runs once per pair and not
    // once per custody row.
    auto vence = [&](const char *t) {
        return periodo ? QStringLiteral(" AND %1.DtVenceCA >= :de AND %1.DtVenceCA <= :ate").arg(QLatin1String(t))
                       : QString();
    };
    QString sql = QStringLiteral(
        "SELECT a.Dataca, c.CA, c.Codigo, e.Nome AS NomeEPI, c.Matricula, m.Nome, c.Data, c.NumeroResp, "
        "a.Fabricante, c.DtVenceCA FROM envioepi c "
        "JOIN (SELECT DISTINCT p.Codigo, p.CA, (SELECT n.Contador FROM aquisicoes n WHERE n.Item = p.Codigo "
        "AND n.Tipo = 'E' AND n.CA = p.CA ORDER BY n.Data DESC, n.Contador DESC LIMIT 1) AS Contador "
        "FROM (SELECT DISTINCT v.Codigo, v.CA FROM envioepi v WHERE v.DtVenceCA IS NOT NULL%1) p) u "
        "ON u.Codigo = c.Codigo AND u.CA = c.CA JOIN aquisicoes a ON a.Contador = u.Contador "
        "LEFT JOIN epi e ON e.Codigo = c.Codigo LEFT JOIN empregados m ON m.Matricula = c.Matricula "
        "WHERE c.DtVenceCA IS NOT NULL%2")
                      .arg(vence("v"), vence("c"));
    sql += QStringLiteral(" ORDER BY c.DtVenceCA, c.contador");
    if (!build.le(sql, binds, custodia))
        return false;

    sql = QStringLiteral("SELECT a.Dataca, e.CA, e.Codigo, e.Nome, e.Quantidade, e.Fabricante FROM epi e "
                         "JOIN aquisicoes a ON a.Item = e.Codigo WHERE e.Quantidade > 0 AND a.Dataca IS NOT NULL "
                         "AND a.Tipo = 'E'");
    if (periodo)
        sql += QStringLiteral(" AND a.Dataca >= :de AND a.Dataca <= :ate");
    sql += QStringLiteral(" ORDER BY a.Dataca, a.Contador");
    return build.le(sql, binds, estoque);
}

reporting::ReportKey VencimentoCa::chave()
{
    return chaveRelato(110, QStringLiteral("RELAÇÃO DE EPIs PELO VENCIMENTO DA VALIDADE DOS CAs"));
}

report::Report VencimentoCa::relatorio(const reporting::Linhas &custodia, const reporting::Linhas &estoque,
                                       const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo});
    r.orientation = QPageLayout::Landscape;
    // Both lists open with the CA's validity, the CA, its maker and the EPI's code.
    auto secao = [&r](const reporting::Linhas &rows, const QString &caption) -> Section & {
        Section &s = r.addSection(rows.fonte());
        s.caption = caption;
        return s.field(QStringLiteral("Dt Validade"), QStringLiteral("Dataca"), 0, 20, Align::Left, Format::Date)
            .field(QStringLiteral("CA"), QStringLiteral("CA"), 22, 25)
            .field(QStringLiteral("Fabricante"), QStringLiteral("Fabricante"), 49, 55)
            .field(QStringLiteral("Código"), QStringLiteral("Codigo"), 106, 18);
    };
    secao(comCampos(custodia, {QStringLiteral("Dataca"), QStringLiteral("CA"), QStringLiteral("Codigo"),
                               QStringLiteral("NomeEPI"), QStringLiteral("Matricula"), QStringLiteral("Nome"),
                               QStringLiteral("Data"), QStringLiteral("NumeroResp"), QStringLiteral("Fabricante"),
                               QStringLiteral("DtVenceCA")}),
          QStringLiteral("EPIs EM PODER DE EMPREGADOS"))
        .field(QStringLiteral("Nome"), QStringLiteral("NomeEPI"), 126, 70)
        .field(QStringLiteral("Matrícula"), QStringLiteral("Matricula"), 198, 18)
        .field(QStringLiteral("Nome"), QStringLiteral("Nome"), 218, 66);
    secao(comCampos(estoque, {QStringLiteral("Dataca"), QStringLiteral("CA"), QStringLiteral("Codigo"),
                              QStringLiteral("Nome"), QStringLiteral("Quantidade"), QStringLiteral("Fabricante")}),
          QStringLiteral("EPIs EM ESTOQUE"))
        .field(QStringLiteral("Nome"), QStringLiteral("Nome"), 126, 110)
        .field(QStringLiteral("Qtd Estq"), QStringLiteral("Quantidade"), 238, 25, Align::Right, Format::Decimal2);
    return r;
}

} // namespace tav::stockreports
