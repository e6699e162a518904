/*
 * Reads the sales of a period with one joined statement and lays them out as a landscape report
 * with totals per supplier. monta supplies the rows; relatorio names their columns by position and
 * prints a sale over several lines, under headings that serve more than one of them. The
 * statement's order and the report's group key both start from the supplier code on the sale, and
 * they have to stay in step. camposExportacao names fields by the same aliases.
 */
#include "reports/stock/core/MiscSales.h"

#include "reports/stock/core/ReportParts.h"

namespace tav::stockreports {

bool VendasDiversos::monta(reporting::ReportBuild &build, const QDate &de, const QDate &ate, const QString &codigo,
                           reporting::Linhas *out)
{
    // The LEFT JOINs keep a sale whose supplier, employee, item or unit is not registered; the
    // names are then null and the unit's description is ''. The unit is matched on item code and
    // Patrimonio together, as either alone could match another unit.
    QString sql = QStringLiteral(
        "SELECT v.CodFornece, f.Nome AS NomeFornece, v.Data, v.Hora, v.NotaFiscal, v.DtEmissao, v.Matricula, "
        "e.Nome AS NomeEmpregado, v.Local, v.Codigo, i.Nome AS NomeItem, v.Patrimonio, "
        "COALESCE(u.Descricao, '') AS Descricao, v.Parcelado, v.intervalo, v.valor, v.Observacoes "
        "FROM vendas v LEFT JOIN fornecedores f ON f.Codigo = v.CodFornece "
        "LEFT JOIN empregados e ON e.Matricula = v.Matricula LEFT JOIN insumos i ON i.Codigo = v.Codigo "
        "LEFT JOIN indiidi u ON u.Codigo = v.Codigo AND u.Patrimonio = v.Patrimonio "
        "WHERE v.Data >= :de AND v.Data <= :ate");
    QVariantMap binds{{QStringLiteral("de"), de}, {QStringLiteral("ate"), ate}};
    // Compared as a whole code, not as contained text.
    if (!codigo.isEmpty()) {
        sql += QStringLiteral(" AND v.Codigo = :codigo");
        binds.insert(QStringLiteral("codigo"), codigo);
    }
    // The supplier code must come first: rows of one supplier have to be adjacent, or the supplier
    // would be printed in several groups with partial totals. Contador settles sales of the same
    // date and time.
    sql += QStringLiteral(" ORDER BY v.CodFornece, v.Data, v.Hora, v.Contador");
    return build.le(sql, binds, out);
}

reporting::ReportKey VendasDiversos::chave()
{
    return chaveRelato(147, QStringLiteral("RELAÇÃO DE ITENS COM VENDAS NO PERÍODO"));
}

QVector<reporting::CampoDataset> VendasDiversos::camposExportacao()
{
    return {{QStringLiteral("CodFornece"), QStringLiteral("Cód Fornece")},
            {QStringLiteral("NomeFornece"), QStringLiteral("Nome do fornecedor")},
            {QStringLiteral("Data"), QString()},
            {QStringLiteral("Hora"), QString()},
            {QStringLiteral("NotaFiscal"), QStringLiteral("Nota Fiscal")},
            {QStringLiteral("DtEmissao"), QStringLiteral("Dt Emissão")},
            {QStringLiteral("Matricula"), QStringLiteral("Matrícula")},
            {QStringLiteral("NomeEmpregado"), QStringLiteral("Nome do empregado")},
            {QStringLiteral("Local"), QString()},
            {QStringLiteral("Codigo"), QStringLiteral("Código")},
            {QStringLiteral("NomeItem"), QStringLiteral("Nome do item")},
            {QStringLiteral("Patrimonio"), QStringLiteral("Patrimônio")},
            {QStringLiteral("Descricao"), QString()},
            {QStringLiteral("Parcelado"), QStringLiteral("Parcelas")},
            {QStringLiteral("intervalo"), QStringLiteral("Intervalo")},
            {QStringLiteral("valor"), QStringLiteral("Valor")}};
}

report::Report VendasDiversos::relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo});
    // The columns reach 247 + 37 = 284 mm, far beyond the 210 mm width of an upright A4 page.
    r.orientation = QPageLayout::Landscape;
    // These names follow the order of the SELECT list in monta; a column added or moved there must
    // be added or moved here too.
    reporting::Linhas l =
        comCampos(rows, {QStringLiteral("CodFornece"), QStringLiteral("NomeFornece"), QStringLiteral("Data"),
                         QStringLiteral("Hora"), QStringLiteral("NotaFiscal"), QStringLiteral("DtEmissao"),
                         QStringLiteral("Matricula"), QStringLiteral("NomeEmpregado"), QStringLiteral("Local"),
                         QStringLiteral("Codigo"), QStringLiteral("NomeItem"), QStringLiteral("Patrimonio"),
                         QStringLiteral("Descricao"), QStringLiteral("Parcelado"), QStringLiteral("intervalo"),
                         QStringLiteral("valor"), QStringLiteral("Observacoes")});
    Section &s = r.addSection(l.fonte());
    // Headings are declared apart from the cells because one heading covers stacked values: under
    // CÓD/MATR stand the item code and, a line lower, the employee's number.
    s.column(QStringLiteral("DATA"), 0, 18)
        .column(QStringLiteral("HORA"), 19, 10)
        .column(QStringLiteral("CÓD/MATR"), 30, 17)
        .column(QStringLiteral("NOME DO ITEM / EMPREGADO"), 48, 80)
        .column(QStringLiteral("PATRIMÔNIO/DESCRIÇÃO"), 129, 55)
        .column(QStringLiteral("N.F."), 185, 20)
        .column(QStringLiteral("DT EMISSÃO"), 206, 18)
        .column(QStringLiteral("PARC"), 225, 10, Align::Right)
        .column(QStringLiteral("INT"), 236, 10, Align::Right)
        .column(QStringLiteral("VALOR"), 247, 37, Align::Right);
    s.cell(QStringLiteral("Data"), 0, 18, Align::Left, Format::Date)
        .cell(QStringLiteral("Hora"), 19, 10, Align::Left, Format::HourMinute)
        .cell(QStringLiteral("Codigo"), 30, 17)
        .cell(QStringLiteral("NomeItem"), 48, 80)
        .cell(QStringLiteral("Patrimonio"), 129, 55)
        .cell(QStringLiteral("NotaFiscal"), 185, 20)
        .cell(QStringLiteral("DtEmissao"), 206, 18, Align::Left, Format::Date)
        .cell(QStringLiteral("Parcelado"), 225, 10, Align::Right)
        .cell(QStringLiteral("intervalo"), 236, 10, Align::Right)
        .cell(QStringLiteral("valor"), 247, 37, Align::Right, Format::Money)
        .cell(QStringLiteral("Matricula"), 30, 17, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("NomeEmpregado"), 48, 80, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Descricao"), 129, 55, Align::Left, Format::Text, 1)
        .cell(QStringLiteral("Local"), 48, 80, Align::Left, Format::Text, 2);
    // The notes take a line of their own and wrap, as their length is not bounded by a column.
    // They start under the item's name at 48 and end at 48 + 236 = 284, the right edge of the
    // value column.
    Cell obs;
    obs.field = QStringLiteral("Observacoes");
    obs.xMm = 48;
    obs.widthMm = 236;
    obs.line = 3;
    obs.wrap = true;
    s.add(obs);
    Group g;
    // Grouped by code and not by name, so two suppliers with the same name stay apart and an
    // unregistered one still has its group.
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("CodFornece")).toString(); };
    g.header = [](const Record &rec) {
        return rec.value(QStringLiteral("CodFornece")).toString() + QStringLiteral("  ")
               + rec.value(QStringLiteral("NomeFornece")).toString();
    };
    // The sum uses the position and width of the VALOR column, 247 and 37.
    somaPorGrupo(s, g, soma(QStringLiteral("valor"), 247, 37, Format::Money, QString(), 185, 60),
                 QStringLiteral("Total do fornecedor"), QStringLiteral("Total do período"));
    return r;
}

} // namespace tav::stockreports
