/*
 * Builds the statements for purchase lines of miscellaneous items and shapes the rows for print
 * and for a workbook. The column list, joins, conditions and order are shared pieces, so the full
 * statement and the paged one select the same lines in the same order. monta runs the full
 * statement, and its rows then go to relatorio or planilha, which read them by column alias. The
 * agrupada choice must be the same in the filter and in relatorio, because the supplier groups
 * rely on the order the statement gave.
 */
#include "reports/stock/core/MiscPurchaseHistory.h"

#include "data/Db.h"
#include "reports/stock/core/ReportParts.h"
#include "stock/history/PurchaseHistory.h"
#include "stock/replenishment/StockLists.h"

namespace tav::stockreports {

namespace {

// The aliases are the names relatorio and planilha read, so renaming one empties a column there.
// VlTotal is 0 when quantity or price is null: 3 at 2.50 gives 7.50, 3 without a price gives 0.
// The constant 'I' and the two NULLs fill columns that this table does not supply.
const char *const kColunas =
    "a.NotaFiscal, a.Data, a.DocumentoCompra, a.Fornecedor, fo.Nome AS NomeFornece, 'I' AS Tipo, "
    "a.Codigo AS Item, c.Nome AS NomeItem, a.Quantidade AS Qtdade, a.ValUnitario, "
    "COALESCE(a.Quantidade * a.ValUnitario, 0) AS VlTotal, NULL AS localizacao, NULL AS tipomaterial, "
    "a.Contrato, a.Contador";
// A line whose supplier is not registered is left out, as in the tool and EPI history.
const char *const kFornecedor = "JOIN fornecedores fo ON fo.Codigo = a.Fornecedor";
// A LEFT JOIN, unlike the supplier's: a line whose item code is not registered stays, with a null
// name.
const char *const kItem = "LEFT JOIN insumos c ON c.Codigo = a.Codigo";

// The period and the contained texts, after the FROM of the purchase lines.
QString condicoes(const FiltroComprasDiversos &f, QVariantMap *binds)
{
    // The statement text and its bound values are built together; a caller must run the text with
    // the same map.
    QString s = QStringLiteral(" WHERE a.Data >= :de AND a.Data <= :ate");
    binds->insert(QStringLiteral("de"), f.de);
    binds->insert(QStringLiteral("ate"), f.ate);
    // Adds nothing for an empty text. LOCATE returns the position of the match, or 0 when there is
    // none: "PAR" in "LIMPAR" gives 4, so the line is kept.
    auto contains = [&](const QString &text, const char *column, const char *name) {
        if (text.isEmpty())
            return;
        // Contained as text, upper-cased as the filters compare; a typed % is a character.
        s += QStringLiteral(" AND LOCATE(:%2, UPPER(%1)) > 0").arg(QLatin1String(column), QLatin1String(name));
        // The column is upper-cased in the statement, so the typed text has to be upper-cased too
        // or lower-case input would not match.
        binds->insert(QLatin1String(name), stocklists::upperAZ(text));
    };
    contains(f.fornecedor, "fo.Nome", "forn");
    contains(f.codigo, "a.Codigo", "item");
    contains(f.contrato, "a.Contrato", "contrato");
    return s;
}

// Grouping needs the supplier's name first, as the report starts a group where NomeFornece
// changes. Contador comes last to settle ties, so lines of one invoice and item do not change
// places between pages.
QString ordem(const FiltroComprasDiversos &f)
{
    return f.agrupada ? QStringLiteral(" ORDER BY fo.Nome, a.Data, a.NotaFiscal, a.Codigo, a.Contador")
                      : QStringLiteral(" ORDER BY a.NotaFiscal, a.Codigo, a.Contador");
}

} // namespace

QString ComprasDiversos::sql(const FiltroComprasDiversos &f, QVariantMap *binds)
{
    return QStringLiteral("SELECT %1 FROM comprainsumos a %2 %3")
               .arg(QLatin1String(kColunas), QLatin1String(kFornecedor), QLatin1String(kItem))
        + condicoes(f, binds) + ordem(f);
}

// The item join is absent from the key statement because no condition or sort reads insumos; it is
// added where the page's columns are fetched. The order is passed again for that outer statement,
// since joining on the keys does not preserve their order.
QString ComprasDiversos::pagina(const FiltroComprasDiversos &f, QVariantMap *binds)
{
    // The keys come from the supplier's index (ix_fornecedor_data), which holds every
    // column the filters and the order read.
    const QString chaves = QStringLiteral("SELECT a.Contador FROM comprainsumos a %1").arg(QLatin1String(kFornecedor))
        + condicoes(f, binds) + ordem(f);
    return PurchaseListModel::pagedByKeys(chaves, QLatin1String(kColunas), QStringLiteral("comprainsumos"),
                                          QStringLiteral("%1 %2").arg(QLatin1String(kFornecedor), QLatin1String(kItem)),
                                          ordem(f));
}

std::pair<QDate, QDate> ComprasDiversos::periodo(QSqlDatabase db)
{
    db::Query q(db);
    // MIN and MAX return one row even when nothing matches, with nulls in it, so having a row is
    // not enough and the value is tested as well.
    if (q.run(QStringLiteral("SELECT MIN(Data), MAX(Data) FROM comprainsumos WHERE Data > '1900-01-01'")) && q.next()
        && !q.value(0).isNull())
        return {q.value(0).toDate(), q.value(1).toDate()};
    return {};
}

bool ComprasDiversos::monta(reporting::ReportBuild &build, const FiltroComprasDiversos &f, reporting::Linhas *out)
{
    QVariantMap binds;
    const QString s = sql(f, &binds);
    return build.le(s, binds, out);
}

reporting::ReportKey ComprasDiversos::chave(bool agrupada)
{
    // Both layouts share the number and title; the last argument tells them apart.
    return chaveRelato(118, QStringLiteral("COMPRA DE ITENS DIVERSOS"),
                       agrupada ? QStringLiteral("AquisicaoRel") : QStringLiteral("Aquisicao2"));
}

report::Report ComprasDiversos::relatorio(const reporting::Linhas &rows, bool agrupada, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(agrupada), {linhaPeriodo});
    reporting::Linhas l = comCampos(rows, PurchaseHistory::fields());
    Section &s = r.addSection(l.fonte());
    // The leading columns follow the sort: date first within a supplier, invoice first in the
    // plain list. The supplier is printed in the group header, so the plain list does not show it.
    if (agrupada) {
        s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
            .field(QStringLiteral("Nº NF"), QStringLiteral("NotaFiscal"), 18, 17)
            .field(QStringLiteral("Item"), QStringLiteral("Item"), 36, 16);
    } else {
        s.field(QStringLiteral("Nota Fiscal"), QStringLiteral("NotaFiscal"), 0, 17)
            .field(QStringLiteral("Data"), QStringLiteral("Data"), 18, 17, Align::Left, Format::Date)
            .field(QStringLiteral("Código"), QStringLiteral("Item"), 36, 16);
    }
    s.field(QStringLiteral("Descrição"), QStringLiteral("NomeItem"), 53, 58)
        .field(QStringLiteral("Doctº compra"), QStringLiteral("DocumentoCompra"), 112, 22)
        .field(QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), 135, 18, Align::Right, Format::Thousands3)
        .field(QStringLiteral("Vl Unitário"), QStringLiteral("ValUnitario"), 154, 20, Align::Right, Format::Money)
        .field(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), 175, 21, Align::Right, Format::Money);
    // Placed at 175 with width 21, the same as the VlTotal column, so that the sums stand under
    // their figures.
    const Total valor = soma(QStringLiteral("VlTotal"), 175, 21, Format::Money, QString(), 120, 50);
    const QString doPeriodo = QStringLiteral("Total do período");
    if (agrupada) {
        Group g;
        g.key = [](const Record &rec) { return rec.value(QStringLiteral("NomeFornece")); };
        g.header = [](const Record &rec) {
            return QStringLiteral("Fornecedor  ") + rec.value(QStringLiteral("Fornecedor")).toString()
                   + QStringLiteral("  ") + rec.value(QStringLiteral("NomeFornece")).toString();
        };
        somaPorGrupo(s, g, valor, QStringLiteral("Total do fornecedor"), doPeriodo);
    } else {
        s.totals.push_back(valor);
        s.totals.back().label = doPeriodo;
    }
    return r;
}

void ComprasDiversos::planilha(const reporting::Linhas &rows, const QString &periodo, reporting::PlanilhaExport *out)
{
    out->produto = QStringLiteral("Almoxarifado");
    out->titulo = QStringLiteral("COMPRAS - ITENS DIVERSOS");
    out->filtros = {QStringLiteral("Período de compra: ") + periodo, QString()};
    // The heads and the values below are matched by position, so change both together. "Código" is
    // the supplier's code here and the item's code is under "Item", whereas the printed list uses
    // "Código" for the item.
    out->cabecalhos = {QStringLiteral("Nota Fiscal"), QStringLiteral("Data"),      QStringLiteral("Código"),
                       QStringLiteral("Fornecedor"),  QStringLiteral("Contrato"),  QStringLiteral("Item"),
                       QStringLiteral("Descrição"),   QStringLiteral("Qtdade"),    QStringLiteral("Vl Unitário")};
    out->datas = sheet::DateMode::Value;
    out->linhas.clear();
    for (int i = 0; i < rows.size(); ++i) {
        auto v = [&](const char *c) { return rows.valor(i, QLatin1String(c)); };
        // A null quantity stays an empty cell instead of becoming 0.
        const QVariant q = v("Qtdade");
        out->linhas << QVector<QVariant>{v("NotaFiscal"), v("Data"), v("Fornecedor"), v("NomeFornece"), v("Contrato"),
                                         v("Item"), v("NomeItem"),
                                         q.isNull() ? QVariant() : QVariant(PurchaseHistory::arredondaQtdade(q.toDouble())),
                                         v("ValUnitario")};
    }
}

} // namespace tav::stockreports
