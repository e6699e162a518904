/*
 * Lists purchase lines from both sides: what was bought from a supplier, with a total per
 * supplier, and who supplied an item. ItensFornecedor builds its statement from one or two halves,
 * sorts the lines in memory and computes each line's total; FornecedoresItem hands a single
 * statement to the build and leaves the order to the server. In both filters an unset supplier
 * means no restriction, while an empty one means that nothing matches, and codigoFornecedor
 * returns an empty code for an unknown name. The layouts find values by field name, so statements,
 * field lists and layouts must change together.
 */
#include "reports/stock/core/SupplierPurchases.h"

#include "data/Db.h"
#include "platform/Collation.h"
#include "data/module/Calculated.h"
#include "reports/stock/core/ReportParts.h"

#include <algorithm>

namespace tav::stockreports {

namespace {

const QStringList &campos()
{
    static const QStringList c = {QStringLiteral("Fornecedor"), QStringLiteral("NomeFornece"),
                                  QStringLiteral("UltData"),    QStringLiteral("NotaFiscal"),
                                  QStringLiteral("Tipo"),       QStringLiteral("Codigo"),
                                  QStringLiteral("Nome"),       QStringLiteral("Qtdade"),
                                  QStringLiteral("UltValor"),   QStringLiteral("Total")};
    return c;
}

// One half of the statement: the lines of one purchase table with the names joined
// (a code outside its kind's catalogue reads "Não cadastrado").
QString metade(bool aquisicoes, bool porTipo, const FiltroItensFornecedor &f)
{
    QString sql;
    // Both halves return nine columns in the same order, which UNION ALL needs; comprainsumos
    // gives a constant 'I' as its type. The joins test a.Tipo as well as the code, so a code
    // present in both itens and epi takes its name from the right table. The CASE looks at the
    // catalogue's Codigo, so a catalogued item with a null name keeps the null.
    if (aquisicoes)
        sql = QStringLiteral(
            "SELECT a.Fornecedor, fo.Nome, a.Data, a.NotaFiscal, a.Tipo, a.Item, "
            "CASE WHEN a.Tipo = 'F' AND i.Codigo IS NOT NULL THEN i.Nome "
            "WHEN a.Tipo = 'E' AND e.Codigo IS NOT NULL THEN e.Nome ELSE 'Não cadastrado' END, "
            "a.Qtdade, a.ValUnitario FROM aquisicoes a "
            "LEFT JOIN fornecedores fo ON fo.Codigo = a.Fornecedor "
            "LEFT JOIN itens i ON a.Tipo = 'F' AND i.Codigo = a.Item "
            "LEFT JOIN epi e ON a.Tipo = 'E' AND e.Codigo = a.Item WHERE ");
    else
        sql = QStringLiteral("SELECT a.Fornecedor, fo.Nome, a.Data, a.NotaFiscal, 'I', a.Codigo, "
                             "CASE WHEN c.Codigo IS NOT NULL THEN c.Nome ELSE 'Não cadastrado' END, "
                             "a.Quantidade, a.ValUnitario FROM comprainsumos a "
                             "LEFT JOIN fornecedores fo ON fo.Codigo = a.Fornecedor "
                             "LEFT JOIN insumos c ON c.Codigo = a.Codigo WHERE ");
    // One condition always follows WHERE, so the later ones can start with AND. porTipo goes only
    // with aquisicoes, the half that reads a.Tipo, and needs :tipo bound by the caller.
    sql += porTipo ? QStringLiteral("a.Tipo = :tipo") : QStringLiteral("a.Fornecedor IS NOT NULL");
    if (f.fornecedor)
        sql += QStringLiteral(" AND a.Fornecedor = :fornecedor");
    if (!f.todoPeriodo)
        sql += QStringLiteral(" AND a.Data >= :de AND a.Data <= :ate");
    return sql;
}

} // namespace

bool ItensFornecedor::monta(reporting::ReportBuild &build, const FiltroItensFornecedor &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    // Set before any return, so an empty or failed read still names the fields.
    out->campos = campos();
    if (f.fornecedor && f.fornecedor->isEmpty())
        return true; // no supplier bears the name: no line

    QString sql;
    QVariantMap binds;
    // Only the one-type cases have :tipo in their text, so only they bind it; Tudo asks metade for
    // both halves without it.
    switch (f.tipo) {
    case FiltroItensFornecedor::Ferramentas:
    case FiltroItensFornecedor::Epis:
        sql = metade(true, true, f);
        binds.insert(QStringLiteral("tipo"), f.tipo == FiltroItensFornecedor::Ferramentas ? QStringLiteral("F")
                                                                                          : QStringLiteral("E"));
        break;
    case FiltroItensFornecedor::Diversos: sql = metade(false, false, f); break;
    case FiltroItensFornecedor::Tudo:
        // Every line counts: two identical lines of one invoice are both in the total.
        sql = metade(true, false, f) + QStringLiteral(" UNION ALL ") + metade(false, false, f);
        break;
    }
    // Positions, because the ORDER BY covers the whole union. The date order set here survives the
    // stable sort below among one supplier's lines with the same item key.
    sql += QStringLiteral(" ORDER BY 1, 3"); // supplier code, then date
    if (f.fornecedor)
        binds.insert(QStringLiteral("fornecedor"), *f.fornecedor);
    if (!f.todoPeriodo) {
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    }

    db::Query q(build.db());
    if (!build.executa(q, sql, binds))
        return false;
    struct Linha {
        report::Values v;
        QString nomeFornece, chave;
    };
    std::vector<Linha> rows;
    while (q.next()) {
        Linha l;
        const QVariant qt = q.value(7), vu = q.value(8);
        // A missing quantity or price makes the total 0 while the value itself stays null: 3 at
        // 2.50 gives 7.50, 3 at null gives 0. The sums thus always get a number.
        const double total = qt.isNull() || vu.isNull() ? 0.0 : qt.toDouble() * vu.toDouble();
        const QVariant data = q.value(2).isNull() ? QVariant() : QVariant(q.value(2).toDate());
        l.v = {q.value(0).toString(), q.value(1).toString(), data, q.value(3).toString(), q.value(4).toString(),
               q.value(5).toString(), q.value(6).toString(), qt.isNull() ? QVariant() : QVariant(qt.toDouble()),
               vu.isNull() ? QVariant() : QVariant(vu.toDouble()), total};
        l.nomeFornece = dm::calc::fold(q.value(1));
        l.chave = dm::calc::fold(f.porNome ? q.value(6) : q.value(5));
        rows.push_back(std::move(l));
    }
    if (q.lastError().isValid())
        return build.falha(q.lastError());
    // Supplier name, then the item's code or name.
    std::stable_sort(rows.begin(), rows.end(), [](const Linha &a, const Linha &b) {
        if (const int c = tav::collate(a.nomeFornece, b.nomeFornece))
            return c < 0;
        return a.chave < b.chave;
    });
    out->linhas.reserve(int(rows.size()));
    for (Linha &l : rows)
        out->linhas << std::move(l.v);
    return true;
}

// A failed statement and an unknown name both give a null string, which monta's filter reads as no
// supplier. Of several suppliers with one name the first in Codigo order is taken, so the choice
// does not vary between calls.
QString ItensFornecedor::codigoFornecedor(QSqlDatabase db, const QString &nome)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Codigo FROM fornecedores WHERE Nome = :nome ORDER BY Nome, Codigo LIMIT 1"),
               {{QStringLiteral("nome"), nome}})
        || !q.next())
        return QString();
    return q.value(0).toString();
}

// Names shared by several suppliers appear once for each. On false the list may hold the names
// read before the error.
bool ItensFornecedor::nomesFornecedores(QSqlDatabase db, QStringList *out)
{
    out->clear();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome FROM fornecedores ORDER BY Nome, Codigo")))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    return !q.lastError().isValid();
}

reporting::ReportKey ItensFornecedor::chave()
{
    return chaveRelato(34, QStringLiteral("ITENS FORNECIDOS PELA FORNECEDOR"), QStringLiteral("rItensFornece"));
}

// The same ten fields as campos(), in the same order; the first string of each pair must match a
// name there.
QVector<reporting::CampoDataset> ItensFornecedor::camposExportacao()
{
    return {{QStringLiteral("Fornecedor"), QString()},
            {QStringLiteral("NomeFornece"), QStringLiteral("Nome fornecedor")},
            {QStringLiteral("UltData"), QStringLiteral("Últ data")},
            {QStringLiteral("NotaFiscal"), QStringLiteral("Nota Fiscal")},
            {QStringLiteral("Tipo"), QString()},
            {QStringLiteral("Codigo"), QStringLiteral("Código")},
            {QStringLiteral("Nome"), QString()},
            {QStringLiteral("Qtdade"), QString()},
            {QStringLiteral("UltValor"), QStringLiteral("Últ Valor")},
            {QStringLiteral("Total"), QString()}};
}

report::Report ItensFornecedor::relatorio(const reporting::Linhas &rows, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chave(), {linhaPeriodo});
    reporting::Linhas l = comCampos(rows, campos());
    Section &s = r.addSection(l.fonte());
    s.column(QStringLiteral("Código"), 0, 15)
        .column(QStringLiteral("Item"), 21, 70)
        .column(QStringLiteral("Data"), 92, 17)
        .column(QStringLiteral("Nota Fiscal"), 110, 18)
        .column(QStringLiteral("QTD Compra"), 129, 20, Align::Right)
        .column(QStringLiteral("Val Unitário"), 150, 20, Align::Right)
        .column(QStringLiteral("Valor"), 171, 25, Align::Right);
    // Positions are in millimetres and match the headings above. Tipo has no heading: it fits in
    // the 4 mm from 16, between the code, which ends at 15, and the name at 21.
    s.cell(QStringLiteral("Codigo"), 0, 15)
        .cell(QStringLiteral("Tipo"), 16, 4)
        .cell(QStringLiteral("Nome"), 21, 70)
        .cell(QStringLiteral("UltData"), 92, 17, Align::Left, Format::Date)
        .cell(QStringLiteral("NotaFiscal"), 110, 18)
        .cell(QStringLiteral("Qtdade"), 129, 20, Align::Right, Format::Money)
        .cell(QStringLiteral("UltValor"), 150, 20, Align::Right, Format::Money)
        .cell(QStringLiteral("Total"), 171, 25, Align::Right, Format::Money);
    // The key is the supplier's code, so two suppliers of the same name have different keys; the
    // name is only shown in the header.
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Fornecedor")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("Fornecedor: ") + rec.value(QStringLiteral("Fornecedor")).toString()
               + QStringLiteral("  ") + rec.value(QStringLiteral("NomeFornece")).toString();
    };
    // The sum stands under the Valor column, 171 to 196. Its caption runs from 100 to 170, 1 mm
    // short of the sum; the label left empty in soma is set by somaPorGrupo.
    somaPorGrupo(s, g, soma(QStringLiteral("Total"), 171, 25, Format::Money, QString(), 100, 70),
                 QStringLiteral("Total do fornecedor.................."),
                 QStringLiteral("Total no período..................."));
    return r;
}

bool FornecedoresItem::monta(reporting::ReportBuild &build, const FiltroFornecedoresItem &f, reporting::Linhas *out)
{
    *out = reporting::Linhas();
    const ItemKind &kind = *f.kind;
    const bool aquisicoes = kind.purchaseTable == QLatin1String("aquisicoes");
    // Both forms use the same aliases, which the layouts read. The inner join to the catalogue
    // drops lines whose code is not in it, unlike ItensFornecedor; the supplier join is LEFT, so a
    // line with an unknown supplier stays with a null Nome. WHERE 1 = 1 gives the later AND
    // conditions something to follow.
    QString sql =
        aquisicoes
            ? QStringLiteral("SELECT a.Tipo AS Tipo, a.Item AS codigo, c.Nome AS NomeItem, a.Fornecedor AS fornecedor, "
                             "fo.Nome AS Nome, a.Data AS data, a.NotaFiscal AS notafiscal, a.Qtdade AS qtdade, "
                             "a.ValUnitario AS valunitario FROM aquisicoes a JOIN %1 c ON a.Item = c.Codigo "
                             "LEFT JOIN fornecedores fo ON fo.Codigo = a.Fornecedor WHERE a.Tipo = :tipo")
                  .arg(kind.catalogue)
            : QStringLiteral("SELECT 'I' AS Tipo, a.Codigo AS codigo, c.Nome AS NomeItem, a.Fornecedor AS fornecedor, "
                             "fo.Nome AS Nome, a.Data AS data, a.NotaFiscal AS notafiscal, a.Quantidade AS qtdade, "
                             "a.ValUnitario AS valunitario FROM %1 a JOIN %2 c ON a.Codigo = c.Codigo "
                             "LEFT JOIN fornecedores fo ON fo.Codigo = a.Fornecedor WHERE 1 = 1")
                  .arg(kind.purchaseTable, kind.catalogue);
    QVariantMap binds;
    if (aquisicoes)
        binds.insert(QStringLiteral("tipo"), QString(kind.letter));
    // An exact item name wins over the contains filter, and a filter of blanks restricts nothing.
    if (f.item) {
        sql += QStringLiteral(" AND c.Nome = :nome");
        binds.insert(QStringLiteral("nome"), *f.item);
    } else if (!f.filtroNome.trimmed().isEmpty()) {
        // Contains as text: a typed % or _ is a character, not a wildcard.
        sql += QStringLiteral(" AND LOCATE(:filtro, UPPER(c.Nome)) > 0");
        // Both sides are put in capitals and the typed text is trimmed: ' luva ' becomes LUVA and
        // is found in 'Luva de couro'.
        binds.insert(QStringLiteral("filtro"), f.filtroNome.trimmed().toUpper());
    }
    if (f.fornecedor) {
        sql += QStringLiteral(" AND a.Fornecedor = :fornecedor");
        binds.insert(QStringLiteral("fornecedor"), *f.fornecedor);
    }
    if (!f.todoPeriodo) {
        sql += QStringLiteral(" AND a.Data >= :de AND a.Data <= :ate");
        binds.insert(QStringLiteral("de"), f.de);
        binds.insert(QStringLiteral("ate"), f.ate);
    }
    // The single item's lines come as the server gives them; the list by name.
    sql += f.item ? QStringLiteral(" ORDER BY a.Contador") : QStringLiteral(" ORDER BY NomeItem, a.Contador");
    // Comparing with an empty code alone could still find lines whose Fornecedor is an empty
    // string. LIMIT must come after ORDER BY, so this is added last.
    if (f.fornecedor && f.fornecedor->isEmpty())
        sql += QStringLiteral(" LIMIT 0"); // no supplier bears the typed name
    return build.le(sql, binds, out);
}

bool FornecedoresItem::nomesItens(QSqlDatabase db, const ItemKind &kind, QStringList *out)
{
    out->clear();
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT Nome FROM %1 ORDER BY Nome").arg(kind.catalogue)))
        return false;
    while (q.next())
        *out << q.value(0).toString();
    return !q.lastError().isValid();
}

// Shares its name with ItensFornecedor::chave; the number, 36 against 34, tells the two apart.
reporting::ReportKey FornecedoresItem::chaveItem()
{
    return chaveRelato(36, QStringLiteral("FORNECEDORES DO ITEM"), QStringLiteral("rItensFornece"));
}

// Number and title stay those of chaveItem, so a change there reaches both keys.
reporting::ReportKey FornecedoresItem::chaveFiltro()
{
    reporting::ReportKey k = chaveItem();
    k.nome = QStringLiteral("RelatoFiltro");
    return k;
}

report::Report FornecedoresItem::relatorioItem(const reporting::Linhas &rows, const QString &linhaPeriodo)
{
    using namespace report;
    Report r = abreRelatorio(chaveItem());
    // The header names only the first row's item, so this layout is for rows read with f.item set.
    if (!rows.isEmpty())
        r.header.lines << QStringLiteral("Item: ") + rows.valor(0, QStringLiteral("codigo")).toString()
                              + QStringLiteral("  ") + rows.valor(0, QStringLiteral("NomeItem")).toString();
    else
        r.header.lines << QStringLiteral("Item:");
    r.header.lines << linhaPeriodo;
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Código"), QStringLiteral("fornecedor"), 0, 14)
        .field(QStringLiteral("Fornecedor"), QStringLiteral("Nome"), 15, 75)
        .field(QStringLiteral("Dt Compra"), QStringLiteral("data"), 92, 18, Align::Left, Format::Date)
        .field(QStringLiteral("Nota Fiscal"), QStringLiteral("notafiscal"), 112, 22)
        .field(QStringLiteral("Qtd Compra"), QStringLiteral("qtdade"), 136, 28, Align::Right, Format::Money)
        .field(QStringLiteral("Val unitário"), QStringLiteral("valunitario"), 166, 30, Align::Right, Format::Money);
    return r;
}

report::Report FornecedoresItem::relatorioFiltro(const reporting::Linhas &rows, const QString &tituloItem,
                                                 const QStringList &linhas)
{
    using namespace report;
    Report r = abreRelatorio(chaveFiltro(), linhas);
    // The added item columns take the line to 258 + 26 = 284 mm, against 196 in relatorioItem, too
    // wide for an upright A4 page.
    r.orientation = QPageLayout::Landscape;
    Section &s = r.addSection(rows.fonte());
    s.field(QStringLiteral("Código"), QStringLiteral("fornecedor"), 0, 14)
        .field(QStringLiteral("Fornecedor"), QStringLiteral("Nome"), 15, 70)
        .field(QStringLiteral("Código"), QStringLiteral("codigo"), 87, 17)
        .field(tituloItem, QStringLiteral("NomeItem"), 106, 80)
        .field(QStringLiteral("Dt Compra"), QStringLiteral("data"), 188, 18, Align::Left, Format::Date)
        .field(QStringLiteral("Nota Fiscal"), QStringLiteral("notafiscal"), 208, 22)
        .field(QStringLiteral("Qtd Compra"), QStringLiteral("qtdade"), 232, 24, Align::Right, Format::Money)
        .field(QStringLiteral("Val Unitário"), QStringLiteral("valunitario"), 258, 26, Align::Right, Format::Money);
    return r;
}

} // namespace tav::stockreports
