/*
 * Reads EPI purchase lines and prints them grouped by item, in one list by purchase date and
 * another by the validity of the CA. Both classes work the same way: monta assembles a single
 * statement from the filters and runs it in the caller's build, then relatorio turns the rows into
 * a section with one group per item. The column names in the SELECT, in the comCampos list and in
 * the report fields are the same words, so renaming one means renaming all three. The ORDER BY
 * also serves the report, because it brings the lines of a group together.
 */
#include "reports/stock/core/EpiPurchases.h"

#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

// The purchase table also holds other kinds, so the join asks for Tipo 'E' as well as the code;
// without it, another kind's purchase with the same code would be listed under the EPI. Contador
// comes last in the order so that lines of one EPI on the same date come out in the same sequence
// each time.
bool EpisAdquiridos::monta(reporting::ReportBuild &build, const FiltroEpisAdquiridos &f, reporting::Linhas *out)
{
    QString sql = QStringLiteral(
        "SELECT e.Codigo, e.Nome, a.Fabricante, a.CA, a.Dataca AS DtValidade, a.Qtdade AS QtdCompra, a.ValUnitario, "
        "a.Data AS DtCompra FROM epi e JOIN aquisicoes a ON a.Item = e.Codigo AND a.Tipo = 'E' WHERE 1 = 1");
    QVariantMap binds;
    if (!f.localizacao.isEmpty()) {
        sql += QStringLiteral(" AND e.Localizacao = :local");
        binds.insert(QStringLiteral("local"), f.localizacao);
    }
    if (f.somenteComCa)
        sql += QStringLiteral(" AND a.CA IS NOT NULL");
    if (!f.todoPeriodo) {
        sql += QStringLiteral(" AND a.Data >= :de AND a.Data <= :ate");
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    }
    // By name; EPIs of one name in code order, each one's lines by date.
    sql += QStringLiteral(" ORDER BY e.Nome, e.Codigo, a.Data, a.Contador");
    return build.le(sql, binds, out);
}

reporting::ReportKey EpisAdquiridos::chave()
{
    return chaveRelato(138, QStringLiteral("RELAÇÃO DE EPIS ADQUIRIDOS"));
}

report::Report EpisAdquiridos::relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo,
                                         const QString &linhaLocal)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo, linhaLocal});
    // These are the statement's column names after AS, in the order of the SELECT.
    reporting::Linhas l =
        comCampos(rows, {QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Fabricante"),
                         QStringLiteral("CA"), QStringLiteral("DtValidade"), QStringLiteral("QtdCompra"),
                         QStringLiteral("ValUnitario"), QStringLiteral("DtCompra")});
    Section &s = r.addSection(l.fonte());
    // Each column leaves a gap of 2 before the next, as in 20 + 70 = 90 and then 92.
    s.field(QStringLiteral("DT COMPRA"), QStringLiteral("DtCompra"), 0, 18, Align::Left, Format::Date)
        .field(QStringLiteral("FABRICANTE"), QStringLiteral("Fabricante"), 20, 70)
        .field(QStringLiteral("CA"), QStringLiteral("CA"), 92, 25)
        .field(QStringLiteral("DT VALIDADE"), QStringLiteral("DtValidade"), 119, 20, Align::Left, Format::Date)
        .field(QStringLiteral("QTD COMPRA"), QStringLiteral("QtdCompra"), 141, 25, Align::Right, Format::Thousands3)
        .field(QStringLiteral("VL UNITÁRIO"), QStringLiteral("ValUnitario"), 168, 28, Align::Right, Format::Money);
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Nome")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Item: ") + rec.value(QStringLiteral("Codigo")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("Nome")).toString();
    };
    s.groups.push_back(g);
    return r;
}

bool ValidadeCa::monta(reporting::ReportBuild &build, bool todos, const QString &codigo, const QDate &de,
                       const QDate &ate, reporting::Linhas *out)
{
    // The left joins keep a purchase whose item or supplier is not registered; its name, and for
    // an item its stock, are then null. A CA that is an empty text passes the NOT NULL test.
    QString sql = QStringLiteral(
        "SELECT a.NotaFiscal, a.Dataca, a.CA, a.Item, e.Nome AS EPI, e.Quantidade AS Estoque, a.Fornecedor, "
        "f.Nome AS NomeFornece, a.Data, a.ValUnitario, a.Qtdade, a.Fabricante FROM aquisicoes a "
        "LEFT JOIN epi e ON e.Codigo = a.Item LEFT JOIN fornecedores f ON f.Codigo = a.Fornecedor "
        "WHERE a.CA IS NOT NULL AND a.Dataca IS NOT NULL AND a.Tipo = 'E'");
    QVariantMap binds;
    if (!todos) {
        sql += QStringLiteral(" AND a.Item = :codigo");
        binds.insert(QStringLiteral("codigo"), codigo);
    }
    // A valid de alone decides whether there is a period, and ate is then bound with it, so a
    // caller that gives one must give both. The period filters Dataca, the validity, and not the
    // purchase date.
    if (de.isValid()) {
        sql += QStringLiteral(" AND a.Dataca >= :de AND a.Dataca <= :ate");
        binds.insert(QStringLiteral("de"), de);
        binds.insert(QStringLiteral("ate"), ate);
    }
    // Item comes first because the report groups by it; Contador settles lines of one item with
    // the same validity.
    sql += QStringLiteral(" ORDER BY a.Item, a.Dataca, a.Contador");
    return build.le(sql, binds, out);
}

reporting::ReportKey ValidadeCa::chave()
{
    return chaveRelato(88, QStringLiteral("RELAÇÃO DE AQUISIÇÕES DE EPI PELA DATA DE VALIDADE DO C.A."));
}

report::Report ValidadeCa::relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo});
    reporting::Linhas l =
        comCampos(rows, {QStringLiteral("NotaFiscal"), QStringLiteral("Dataca"), QStringLiteral("CA"),
                         QStringLiteral("Item"), QStringLiteral("EPI"), QStringLiteral("Estoque"),
                         QStringLiteral("Fornecedor"), QStringLiteral("NomeFornece"), QStringLiteral("Data"),
                         QStringLiteral("ValUnitario"), QStringLiteral("Qtdade"), QStringLiteral("Fabricante")});
    Section &s = r.addSection(l.fonte());
    // Each column leaves a gap of 1 before the next, as in 37 + 14 = 51 and then 52.
    s.field(QStringLiteral("Dt validade"), QStringLiteral("Dataca"), 0, 15, Align::Left, Format::ShortDate)
        .field(QStringLiteral("C.A."), QStringLiteral("CA"), 16, 20)
        .field(QStringLiteral("Cód. Forn."), QStringLiteral("Fornecedor"), 37, 14)
        .field(QStringLiteral("Fornecedor"), QStringLiteral("NomeFornece"), 52, 55)
        .field(QStringLiteral("Dt compra"), QStringLiteral("Data"), 108, 15, Align::Left, Format::ShortDate)
        .field(QStringLiteral("N.F."), QStringLiteral("NotaFiscal"), 124, 18)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), 143, 22, Align::Right, Format::Decimal2)
        .field(QStringLiteral("Valor"), QStringLiteral("ValUnitario"), 166, 30, Align::Right, Format::Money);
    Group g;
    // The code is the key, not the name, so lines whose item has no row in epi still group under
    // their own code.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Item")); };
    g.header = [](const Record &rec) {
        // Estoque comes from the EPI and is the same on each of its lines, so it is shown once in
        // the header. The header is plain text, so the number has to be formatted here and not by
        // a field.
        return QStringLiteral("EPI: ") + rec.value(QStringLiteral("Item")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("EPI")).toString() + QStringLiteral("   Estoque: ")
               + formatValue(rec.value(QStringLiteral("Estoque")), Format::Decimal2);
    };
    s.groups.push_back(g);
    return r;
}

} // namespace tav::stockreports
