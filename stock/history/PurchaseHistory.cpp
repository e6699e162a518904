/*
 * Finds the purchase lines of a period, for tools or for EPI items, and delivers them as a
 * scrolling list, a printed report or a spreadsheet. select builds the filter and order behind all
 * three, with its values bound by name. For the list, gerar asks it for line keys only and wraps
 * them in a query that the model reads page by page; the report and the export read the full lines
 * in one forward pass. The model and the export read columns by position, so the order of fields()
 * ties them to the queries.
 */
#include "stock/history/PurchaseHistory.h"

#include "data/Db.h"
#include "platform/Clock.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "stock/replenishment/StockLists.h"

#include <cfenv>
#include <cmath>
#include <memory>

namespace tav {
namespace {

// Headings follow the order of fields(), which has 15 names to the 14 here: the last one,
// Contador, is read with each line but gets no visible column.
const QStringList kHeadings{QStringLiteral("Nº NF"), QStringLiteral("Data"), QStringLiteral("Dctº compra"),
                            QStringLiteral("Fornec"), QStringLiteral("Nome"), QStringLiteral("Tipo"),
                            QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Qtdade"),
                            QStringLiteral("Val Unit."), QStringLiteral("Vl Total"), QStringLiteral("Localização"),
                            QStringLiteral("Tipo de material"), QStringLiteral("Contrato")};

// Only the first five letters are compared, so "Todas as localizações" counts as "Todas". The word
// passed in must have five letters itself, or it can never match.
bool isAll(const QString &text, const char *word) { return text.left(5) == QLatin1String(word); }

QString periodText(const HistoryInputs &in)
{
    return sheet::dateText(in.de) + QStringLiteral(" a ") + sheet::dateText(in.ate);
}

} // namespace

// The position in this list is the column number used by readPage and data, and it must match the
// SELECT lists in select and gerar. Reordering one of them alone puts values under the wrong
// heading.
const QStringList &PurchaseHistory::fields()
{
    static const QStringList f{QStringLiteral("NotaFiscal"), QStringLiteral("Data"), QStringLiteral("DocumentoCompra"),
                               QStringLiteral("Fornecedor"), QStringLiteral("NomeFornece"), QStringLiteral("Tipo"),
                               QStringLiteral("Item"), QStringLiteral("NomeItem"), QStringLiteral("Qtdade"),
                               QStringLiteral("ValUnitario"), QStringLiteral("VlTotal"), QStringLiteral("localizacao"),
                               QStringLiteral("tipomaterial"), QStringLiteral("Contrato"), QStringLiteral("Contador")};
    return f;
}

PurchaseListModel::PurchaseListModel(QObject *parent) : QAbstractTableModel(parent) {}

// The old rows are cleared before the first page is read because readPage takes its offset from
// their number. The read happens between the two reset calls, so the view needs no separate insert
// signal.
void PurchaseListModel::setQuery(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    beginResetModel();
    m_db = db;
    m_sql = sql;
    m_binds = binds;
    m_rows.clear();
    m_atEnd = false;
    readPage(&m_rows);
    endResetModel();
}

// Appends at most kPage rows to *page and works out whether more follow. *page may be m_rows
// itself, as in setQuery; the offset is therefore taken before the first row is appended.
bool PurchaseListModel::readPage(QVector<QVector<QVariant>> *page)
{
    db::Query q(m_db);
    q.setForwardOnly(true);
    QVariantMap b = m_binds;
    b.insert(QStringLiteral("pg_offset"), int(m_rows.size()));
    QString sql = m_sql;
    // One row more than a page is requested. If kPage were 100, 101 rows would be asked for: when
    // the 101st arrives it is dropped, m_atEnd stays false, and the next page starts at offset 100
    // with that same row.
    const QString limit = QStringLiteral(" LIMIT %1 OFFSET :pg_offset").arg(kPage + 1);
    // The mark puts the limit inside the key subquery, so only one page of keys is joined to the
    // wide rows; SQL without the mark gets the limit at its end.
    if (sql.contains(QLatin1String("{page}")))
        sql.replace(QLatin1String("{page}"), limit);
    else
        sql += limit;
    if (!q.run(sql, b)) {
        m_atEnd = true; // a query that fails leaves the list as it is, without a message
        return false;
    }
    int n = 0;
    const int cols = PurchaseHistory::fields().size();
    while (q.next()) {
        if (++n > kPage)
            break;
        QVector<QVariant> v(cols);
        for (int c = 0; c < cols; ++c)
            v[c] = q.value(c);
        page->append(v);
    }
    m_atEnd = n <= kPage;
    return true;
}

int PurchaseListModel::rowCount(const QModelIndex &p) const { return p.isValid() ? 0 : int(m_rows.size()); }
int PurchaseListModel::columnCount(const QModelIndex &p) const { return p.isValid() ? 0 : int(kHeadings.size()); }

// Looks a value up by its field name, in exact case ("localizacao", not "Localizacao"), and so
// also reaches Contador. An unknown name or a row that has not been fetched gives an invalid
// QVariant.
QVariant PurchaseListModel::value(int row, const QString &field) const
{
    const int c = PurchaseHistory::fields().indexOf(field);
    return row >= 0 && row < m_rows.size() && c >= 0 ? m_rows[row][c] : QVariant();
}

QVariant PurchaseListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariant v = m_rows[index.row()][index.column()];
    const int c = index.column();
    // Column 1 is the date, 8 the quantity, 9 and 10 the unit and total values. In these a NULL
    // shows blank, so it is not mistaken for zero.
    if (role == Qt::DisplayRole) {
        if (c == 1)
            return v.isNull() ? QString() : sheet::dateText(v.toDate());
        if (c == 9 || c == 10)
            return v.isNull() ? QString() : report::formatMoney(v.toDouble());
        // Up to 15 significant digits and no padding: 2.5 shows as "2.5" and 3 as "3".
        if (c == 8)
            return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
        return v;
    }
    // The value as read, without formatting, for code that needs the number or date itself.
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && c >= 8 && c <= 10)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant PurchaseListModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kHeadings.size())
        return kHeadings[section];
    return QAbstractTableModel::headerData(section, o, role);
}

bool PurchaseListModel::canFetchMore(const QModelIndex &p) const { return !p.isValid() && !m_atEnd; }

void PurchaseListModel::fetchMore(const QModelIndex &p)
{
    if (p.isValid() || m_atEnd)
        return;
    // The page goes into its own list because beginInsertRows must be told the new row numbers
    // before m_rows changes: 100 rows and a page of 40 announce 100 to 139.
    QVector<QVector<QVariant>> page;
    readPage(&page);
    // Nothing arrives when the query fails, and the last row number would then fall below the
    // first, which beginInsertRows does not accept.
    if (page.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size()) - 1);
    m_rows += page;
    endInsertRows();
}

// MIN and MAX return one row even when no purchase qualifies, holding NULLs, so it is the NULL
// test that detects an empty table. In that case, and when the query fails, both ends of the
// period are today.
std::pair<QDate, QDate> PurchaseHistory::periodo() const
{
    db::Query q(m_db);
    // Dates up to and including 1900-01-01 are left out so that they cannot pull the start of the
    // period back.
    if (q.run(QStringLiteral("SELECT MIN(Data), MAX(Data) FROM aquisicoes WHERE Data > '1900-01-01'")) && q.next()
        && !q.value(0).isNull())
        return {q.value(0).toDate(), q.value(1).toDate()};
    const QDate t = tav::today();
    return {t, t};
}

// Fills *binds along with the SQL, and the two must be run together. keysOnly changes the columns
// and the place of the catalogue conditions, not which lines match or their order, so the three
// outputs agree. The inner joins leave out a line whose item is not in the chosen catalogue or
// whose supplier has no row.
QString PurchaseHistory::select(const HistoryInputs &in, QVariantMap *binds, bool keysOnly) const
{
    const QString cat = in.ferramentas ? QStringLiteral("itens") : QStringLiteral("epi");
    QString itemConds;
    if (!isAll(in.local, "Todas")) {
        itemConds += QStringLiteral(" AND c.Localizacao = :local");
        binds->insert(QStringLiteral("local"), in.local);
    }
    if (!isAll(in.tipoMaterial, "Todos")) {
        itemConds += QStringLiteral(" AND c.TipoMaterial = :tm");
        binds->insert(QStringLiteral("tm"), in.tipoMaterial);
    }
    QString sql;
    if (keysOnly) {
        // Only the line keys, for a page: the catalogue codes are read once into a
        // set (the codes are unique, DISTINCT only makes the server build it) instead
        // of one catalogue look-up per purchase line; the purchase columns come from
        // the covering index ix_fornecedor_tipo_data.
        sql = QStringLiteral("SELECT a.Contador FROM aquisicoes a JOIN (SELECT DISTINCT c.Codigo FROM %1 c WHERE 1 = 1%2) c "
                             "ON a.Item = c.Codigo JOIN fornecedores f ON a.Fornecedor = f.Codigo "
                             "WHERE a.Tipo = :tipo AND a.Data BETWEEN :de AND :ate")
                  .arg(cat, itemConds);
        // The conditions already sit inside the derived table, which exposes only Codigo; appended
        // again outside, c.Localizacao would be an unknown column.
        itemConds.clear();
    } else {
        sql = QStringLiteral(
            "SELECT a.NotaFiscal, a.Data, a.DocumentoCompra, a.Fornecedor, f.Nome AS NomeFornece, a.Tipo, a.Item, "
            "c.Nome AS NomeItem, a.Qtdade, a.ValUnitario, a.Qtdade * a.ValUnitario AS VlTotal, c.Localizacao, "
            "c.TipoMaterial, a.Contrato, a.Contador "
            "FROM aquisicoes a JOIN %1 c ON a.Item = c.Codigo JOIN fornecedores f ON a.Fornecedor = f.Codigo "
            "WHERE a.Tipo = :tipo AND a.Data BETWEEN :de AND :ate").arg(cat);
    }
    // Must agree with the catalogue chosen at the top: "F" goes with itens, "E" with epi. Without
    // it, a code present in both tables would bring in purchases of the other kind.
    binds->insert(QStringLiteral("tipo"), in.ferramentas ? QStringLiteral("F") : QStringLiteral("E"));
    // BETWEEN includes both ends, so equal dates select that one day.
    binds->insert(QStringLiteral("de"), in.de);
    binds->insert(QStringLiteral("ate"), in.ate);
    // Typed "abc" is bound as "%ABC%" and matches anywhere in the column; an empty text adds no
    // condition and no bind.
    auto contains = [&](const QString &text, const char *column, const char *name) {
        if (text.isEmpty())
            return;
        // The columns compare without case, so the typed text upper-cased a to z is
        // matched as UPPER(column) would be, without computing it for every line.
        sql += QStringLiteral(" AND %1 LIKE :%2").arg(QLatin1String(column), QLatin1String(name));
        binds->insert(QLatin1String(name), QLatin1Char('%') + stocklists::upperAZ(text) + QLatin1Char('%'));
    };
    contains(in.fornecedor, "f.Nome", "forn");
    contains(in.codigoItem, "a.Item", "item");
    contains(in.contrato, "a.Contrato", "contrato");
    sql += itemConds;
    // The key query needs the order as well: the page limit cuts the sorted keys, and without a
    // sort the server could return any lines for a page.
    sql += orderBy(in);
    return sql;
}

// Contador comes last to settle ties; without it, lines equal in the other columns could change
// places between two page reads and be repeated or skipped. The grouped form sorts by supplier
// name first, because the report's groups need a supplier's lines next to each other.
QString PurchaseHistory::orderBy(const HistoryInputs &in)
{
    return in.agrupada ? QStringLiteral(" ORDER BY f.Nome, a.Data, a.NotaFiscal, a.Item, a.Contador")
                       : QStringLiteral(" ORDER BY a.NotaFiscal, a.Item, a.Contador");
}

// keys must return a column named Contador and have no limit of its own; the {page} mark stays in
// the result for readPage to replace. The order is given again outside because a join need not
// keep the order of its subquery.
QString PurchaseListModel::pagedByKeys(const QString &keys, const QString &columns, const QString &purchaseTable,
                                       const QString &joins, const QString &orderBy)
{
    // The wide rows of every matching line never go through the sort: the keys are
    // sorted (from an index where one covers them), and a page reads its own lines.
    return QStringLiteral("SELECT %1 FROM (%2{page}) k JOIN %3 a ON a.Contador = k.Contador %4")
               .arg(columns, keys, purchaseTable, joins)
        + orderBy;
}

// The filters stand only in the key query; the outer joins just fetch the names and catalogue
// columns of the lines already chosen. The column list repeats the one in select and must keep the
// order of fields().
void PurchaseHistory::gerar(const HistoryInputs &in, PurchaseListModel *model) const
{
    QVariantMap binds;
    const QString keys = select(in, &binds, true);
    const QString cat = in.ferramentas ? QStringLiteral("itens") : QStringLiteral("epi");
    const QString paged = PurchaseListModel::pagedByKeys(
        keys,
        QStringLiteral("a.NotaFiscal, a.Data, a.DocumentoCompra, a.Fornecedor, f.Nome AS NomeFornece, a.Tipo, a.Item, "
                       "c.Nome AS NomeItem, a.Qtdade, a.ValUnitario, a.Qtdade * a.ValUnitario AS VlTotal, c.Localizacao, "
                       "c.TipoMaterial, a.Contrato, a.Contador"),
        QStringLiteral("aquisicoes"),
        QStringLiteral("JOIN %1 c ON a.Item = c.Codigo JOIN fornecedores f ON a.Fornecedor = f.Codigo").arg(cat),
        orderBy(in));
    // The first page is read during this call. Each later page runs the query again with a higher
    // offset, so it sees the purchases as they are at that moment.
    model->setQuery(m_db, paged, binds);
}

// Both layouts share the number and the default title; nome alone tells them apart, and relatorio
// uses it as the report's name.
reporting::ReportKey PurchaseHistory::chaveRelatorio(bool agrupada)
{
    reporting::ReportKey key;
    key.numero = 33;
    key.nome = agrupada ? QStringLiteral("AquisicaoRel") : QStringLiteral("Aquisicao2");
    key.tituloPadrao = QStringLiteral("COMPRA DE FERRAMENTAS E EPI´S");
    return key;
}

// A failed query still returns a report, with one empty section and the reason in *error. On
// success *error is cleared, so its text is what tells a failure from a period without purchases.
report::Report PurchaseHistory::relatorio(const HistoryInputs &in, QString *error) const
{
    using namespace report;
    Report r;
    r.name = chaveRelatorio(in.agrupada).nome;
    r.header.lines << QStringLiteral("Período: ") + periodText(in) << QStringLiteral("Localização: ") + in.local
                   << QStringLiteral("Tipo de material: ") + in.tipoMaterial;
    QVariantMap binds;
    // Without keysOnly the query returns the full lines with no page limit, as the report needs
    // all of them for its totals.
    const QString sql = select(in, &binds);
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        r.addSection(std::make_shared<ListRowSource>(QStringList{}, QVector<Values>{}));
        return r;
    }
    if (error)
        error->clear();
    Section &s = r.addSection(std::make_shared<QueryRowSource>(q));
    auto money = [&](const QString &h, const QString &f, double x, double w) {
        s.field(h, f, x, w, Align::Right, Format::Money);
    };
    if (in.agrupada) {
        // Each position is the previous one plus its width: 0 + 17 = 17, 17 + 17 = 34, and so on
        // to 172 + 25 = 197. Changing one width means moving the columns after it.
        s.field(QStringLiteral("Data"), QStringLiteral("Data"), 0, 17, Align::Left, Format::Date)
            .field(QStringLiteral("Nº NF"), QStringLiteral("NotaFiscal"), 17, 17)
            .field(QStringLiteral("Item"), QStringLiteral("Item"), 34, 16)
            .field(QStringLiteral("Descrição"), QStringLiteral("NomeItem"), 50, 58)
            .field(QStringLiteral("Doctº compra"), QStringLiteral("DocumentoCompra"), 108, 22)
            .field(QStringLiteral("Tip"), QStringLiteral("Tipo"), 130, 7)
            .field(QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), 137, 14, Align::Right);
        money(QStringLiteral("Vl Unitário"), QStringLiteral("ValUnitario"), 151, 21);
        money(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), 172, 25);
        Group g;
        // The key is the supplier's name, the column the grouped order sorts by first; a key out
        // of step with that order would split a supplier into several groups.
        g.key = [](const Record &rec) { return rec.value(QStringLiteral("NomeFornece")); };
        g.header = [](const Record &rec) {
            return QStringLiteral("Fornecedor  ") + rec.value(QStringLiteral("Fornecedor")).toString() + QStringLiteral("  ")
                + rec.value(QStringLiteral("NomeFornece")).toString();
        };
        Total t;
        t.field = QStringLiteral("VlTotal");
        // 162 + 35 = 197, the right edge of the "Vl Total" column, so the sum lines up under the
        // values while its wider box leaves room for longer figures.
        t.xMm = 162;
        t.widthMm = 35;
        t.format = Format::Money;
        t.label = QStringLiteral("Total do fornecedor");
        g.totals.push_back(t);
        // The section receives a copy of g, so its totals have to be added before this line.
        s.groups.push_back(g);
    } else {
        s.field(QStringLiteral("NFiscal"), QStringLiteral("NotaFiscal"), 0, 17)
            .field(QStringLiteral("Data"), QStringLiteral("Data"), 17, 17, Align::Left, Format::Date)
            .field(QStringLiteral("Código"), QStringLiteral("Item"), 34, 16)
            .field(QStringLiteral("Descrição"), QStringLiteral("NomeItem"), 50, 58)
            .field(QStringLiteral("Doctº compra"), QStringLiteral("DocumentoCompra"), 108, 22)
            .field(QStringLiteral("Tp"), QStringLiteral("Tipo"), 130, 7)
            .field(QStringLiteral("Qtdade"), QStringLiteral("Qtdade"), 137, 14, Align::Right);
        money(QStringLiteral("Vl Unitário"), QStringLiteral("ValUnitario"), 151, 21);
        money(QStringLiteral("Vl Total"), QStringLiteral("VlTotal"), 172, 25);
    }
    // Both layouts end with this sum over all lines, placed like the supplier totals.
    s.total(QStringLiteral("VlTotal"), Total::Sum, 162, 35, QStringLiteral("Total do período"), Format::Money);
    return r;
}

// Rounds to whole units with ties to even: 2.5 gives 2, 3.5 gives 4, 0.5 gives 0. The export uses
// it, while the list shows the quantity unrounded.
double PurchaseHistory::arredondaQtdade(double v)
{
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(saved);
    return r;
}

// The query runs here, but its rows are drawn later, one for each call of t.next, so the
// connection has to stay open until the export has finished.
sheet::ExportTable PurchaseHistory::planilha(const HistoryInputs &in, const QString &empresa) const
{
    sheet::ExportTable t;
    t.title.company = empresa;
    t.title.product = QStringLiteral("Almoxarifado");
    t.title.title = QStringLiteral("COMPRAS - ITENS");
    t.title.filters << (in.ferramentas ? QStringLiteral("Tipo de Item: Ferramentas") : QStringLiteral("Tipo de Item: EPI´s"))
                    << QString() << QStringLiteral("Período de compra: ") + periodText(in);
    // Twelve headings, in the order of the twelve values set in t.next. "Código" is the supplier's
    // code here; the item's code stands under "Item".
    t.headings = {QStringLiteral("Nota Fiscal"), QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Fornecedor"),
                  QStringLiteral("Contrato"), QStringLiteral("Localização"), QStringLiteral("Tipo de material"),
                  QStringLiteral("Tipo"), QStringLiteral("Item"), QStringLiteral("Descrição"), QStringLiteral("Qtdade"),
                  QStringLiteral("Vl Unitário")};
    t.dates = sheet::DateMode::Value;
    t.sheetName = QStringLiteral("Compras");
    auto binds = std::make_shared<QVariantMap>();
    const QString sql = select(in, binds.get());
    // Shared ownership keeps the query alive in the t.next lambda after this function has
    // returned.
    auto q = std::make_shared<db::Query>(m_db);
    q->setForwardOnly(true);
    const bool ok = q->run(sql, *binds);
    // A failed query ends at the first call, which leaves a sheet with title and headings but no
    // rows. A NULL quantity stays blank instead of being rounded to 0.
    t.next = [q, ok](QVector<QVariant> &v) {
        if (!ok || !q->next())
            return false;
        // NotaFiscal 0, Data 1, Fornecedor 3, NomeFornece 4, Tipo 5, Item 6, NomeItem 7, Qtdade 8,
        // ValUnitario 9, localizacao 11, tipomaterial 12, Contrato 13. VlTotal is not exported.
        v = {q->value(0), q->value(1), q->value(3), q->value(4), q->value(13), q->value(11), q->value(12),
             q->value(5), q->value(6), q->value(7),
             q->value(8).isNull() ? QVariant() : QVariant(arredondaQtdade(q->value(8).toDouble())), q->value(9)};
        return true;
    };
    return t;
}

} // namespace tav
