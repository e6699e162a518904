/*
 * Gathers the stock, maintenance and held quantities of one item kind into rows, then lays the
 * rows out as a printed report or a spreadsheet table. build does the database work: the stock
 * selection creates the rows, two grouped sums are added to them, and catalogue values and prices
 * are filled in before the sort. relatorio and planilha run no statements; they read the rows of
 * the last build, so build has to come first, with the same kind. The kind's letter picks titles,
 * labels and columns.
 */
#include "stock/inventory/StockInventory.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/module/Calculated.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QHash>
#include <algorithm>

namespace tav {
namespace {

bool isAll(const QString &text, const char *word) { return text.left(5) == QLatin1String(word); }

// Location text of the rows when all locations are added together. The stock loop and the sums
// must use the same text, or rowFor would open a second row for a code.
const QString kGeral = QStringLiteral("Geral");

struct Key {
    QString local, codigo; // folded as the server compares
    bool operator==(const Key &o) const { return local == o.local && codigo == o.codigo; }
};
// Hashes exactly the two members that operator== compares, so equal keys get equal hashes, as
// QHash requires.
size_t qHash(const Key &k, size_t seed = 0) { return qHashMulti(seed, k.local, k.codigo); }

} // namespace

// Both limits are themselves black: 10 with minimum 10 and maximum 20 stays black. The maximum is
// tested first, so 5 with minimum 10 and maximum 0 is green although it is also below the minimum.
QColor StockInventory::corEstoque(double qt, double minimo, double maximo)
{
    if (qt > maximo)
        return QColor(0, 128, 0);
    if (minimo > qt)
        return Qt::red;
    return Qt::black;
}

// in.kind must not be null. Take an item with 10 in stock at A and 2 in maintenance at B: with
// separate locations it gives a row A with total 10 and a row B with stock 0 and total 2; without
// them it gives one row "Geral" with total 12, which at a price of 5 is worth 60.
bool StockInventory::build(const InventoryInputs &in, QString *error)
{
    // Cleared before the first query, so a failed selection leaves no rows of the previous build
    // behind.
    m_rows.clear();
    // The connection's counter is read at both ends of the build; the difference is what
    // statementsLastBuild returns, after a failure too.
    const qint64 before = db::statementCount(m_db);
    const ItemKind &k = *in.kind;
    const QString stock = db::quoteIdentifier(k.stockTable), cat = db::quoteIdentifier(k.catalogue);
    const bool oneLocal = !isAll(in.local, "Todas");
    // cadaLocal counts only when all locations are wanted; one chosen location already gives a
    // single row per code.
    const bool perLocal = !oneLocal && in.cadaLocal;

    // The stock rows, narrowed by the filters; catalogue conditions keep a row when
    // its code is among the catalogue rows that satisfy them.
    QStringList conds, catConds;
    QVariantMap binds;
    if (oneLocal) {
        conds << QStringLiteral("s.Local = :local");
        binds.insert(QStringLiteral("local"), in.local);
    }
    using O = InventoryInputs::Ownership;
    using C = InventoryInputs::Consumption;
    // In SQL a NULL satisfies neither = 'S' nor <> 'S', so an item without a value here is listed
    // only when no consumption condition is set.
    if (in.consumo == C::OnlyConsumable)
        catConds << QStringLiteral("c.Consumivel = 'S'");
    else if (in.consumo == C::OnlyNonConsumable)
        catConds << QStringLiteral("c.Consumivel <> 'S'");
    // 'S' in propria marks a rented item, despite the column's name; the report's owner cell reads
    // it the same way and prints "Alugada".
    if (in.propria == O::Own)
        catConds << QStringLiteral("c.propria <> 'S'");
    else if (in.propria == O::Rented)
        catConds << QStringLiteral("c.propria = 'S'");
    if (!isAll(in.tipoMaterial, "Todos")) {
        catConds << QStringLiteral("c.TipoMaterial = :tm");
        binds.insert(QStringLiteral("tm"), in.tipoMaterial);
    }
    if (!isAll(in.tipoUso, "Todos")) {
        catConds << QStringLiteral("c.Tipo_de_uso = :tu");
        binds.insert(QStringLiteral("tu"), in.tipoUso);
    }
    if (!isAll(in.proprietario, "Todos")) {
        catConds << QStringLiteral("c.nompropria = :np");
        binds.insert(QStringLiteral("np"), in.proprietario);
    }
    // The catalogue conditions sit in a subquery, so the finished text refers outside it to alias
    // s alone. That lets the same text be reused in codesOf, where the catalogue is not joined.
    if (!catConds.isEmpty())
        conds << QStringLiteral("s.Codigo IN (SELECT c.Codigo FROM %1 c WHERE %2)")
                     .arg(cat, catConds.join(QStringLiteral(" AND ")));
    // The NOT NULL test also guarantees that the WHERE text is never empty, whatever filters are
    // set.
    const QString where = QStringLiteral("s.Codigo IS NOT NULL") + (conds.isEmpty() ? QString() : QStringLiteral(" AND ") + conds.join(QStringLiteral(" AND ")));

    QHash<Key, int> at;         // (key, code) -> row
    QHash<QString, int> firstOf; // code -> a row of it (catalogue values)
    // Finds or creates the row of a location and code. Codes that differ only in ways the folding
    // removes share one row, which keeps the first spelling met. The reference points into m_rows
    // and may dangle after the next call, since an append can move the rows; use it at once.
    auto rowFor = [&](const QString &local, const QVariant &codigo) -> InventoryRow & {
        const Key key{dm::calc::fold(QVariant(local)), dm::calc::fold(codigo)};
        auto it = at.find(key);
        if (it == at.end()) {
            InventoryRow r;
            r.codigo = codigo.toString();
            r.localizacao = local;
            m_rows.append(r);
            it = at.insert(key, int(m_rows.size()) - 1);
        }
        return m_rows[it.value()];
    };
    // Each vector holds query columns 4 to 13 at indexes 0 to 9, so Nome is v[0], UnitBase v[4]
    // and Unidade v[9]. A column added to the SELECT shifts both this loop's range and the indexes
    // used further down.
    QHash<QString, QVector<QVariant>> catalogue; // folded code -> columns
    {
        db::Query q(m_db);
        q.setForwardOnly(true);
        // The LEFT JOIN keeps stock rows whose code has no catalogue row; an inner join would drop
        // their quantities from the inventory.
        if (!q.run(QStringLiteral("SELECT s.Codigo, s.Local, s.Quantidade, c.Codigo, c.Nome, c.%1, c.%2, c.Maximo, c.UnitBase, "
                                  "c.TipoMaterial, c.Tipo_de_uso, c.propria, c.nompropria, c.Unidade "
                                  "FROM %3 s LEFT JOIN %4 c ON c.Codigo = s.Codigo WHERE %5")
                       .arg(db::quoteIdentifier(k.lifeColumn), db::quoteIdentifier(k.minimumColumn), stock, cat, where),
                   binds)) {
            if (error)
                *error = db::errorText(q.lastError());
            m_statements = int(db::statementCount(m_db) - before);
            return false;
        }
        while (q.next()) {
            const QString local = oneLocal ? in.local : perLocal ? q.value(1).toString() : kGeral;
            InventoryRow &r = rowFor(local, q.value(0));
            // Adds rather than assigns, because several stock rows can fall on one inventory row:
            // 4 at A and 6 at B become 10 under "Geral".
            r.qtEstoque += q.value(2).toDouble();
            const QString fc = dm::calc::fold(q.value(0));
            // Column 3 is the catalogue's own code, NULL when the join found nothing. The first
            // row met for a code is kept, as its catalogue values repeat with each location.
            if (!q.value(3).isNull() && !catalogue.contains(fc)) {
                QVector<QVariant> v;
                for (int i = 4; i <= 13; ++i)
                    v << q.value(i);
                catalogue.insert(fc, v);
            }
        }
    }
    // Held (custody and awaiting the term) and maintenance per code, per location
    // when the rows carry their own; only the codes the stock selection kept.
    const QString codesOf = QStringLiteral("Codigo IN (SELECT s.Codigo FROM %1 s WHERE %2)").arg(stock, where);
    QStringList heldParts;
    QStringList tables{k.custodyTable};
    // The pending table is added only when it exists for the kind and is not the custody table
    // itself; otherwise the same rows would be summed twice.
    const QString pending = itemkind::returns(k).pendingDeliveryTable;
    if (!pending.isEmpty() && pending.compare(k.custodyTable, Qt::CaseInsensitive) != 0)
        tables << pending;
    // One SELECT per table, joined below with UNION ALL. A plain UNION would merge equal rows, so
    // two deliveries of 1 of the same item at the same place would count as 1 instead of 2.
    for (const QString &t : tables)
        heldParts << QStringLiteral("SELECT Codigo, Local, Quantidade FROM %1 WHERE %2%3")
                         .arg(db::quoteIdentifier(t), codesOf, oneLocal ? QStringLiteral(" AND Local = :local") : QString());
    // codesOf repeats the stock selection, so the sums need all of its binds, plus the kind's
    // letter for the maintenance table.
    QVariantMap kb = binds;
    kb.insert(QStringLiteral("k"), QString(k.letter));
    // Without separate locations a constant takes the place of Local, so there is one sum per code
    // and the column positions stay the same.
    const QString groupLocal = perLocal ? QStringLiteral("Local") : QStringLiteral("''");
    // Pairs a statement with the row member its sum goes into, so that one loop serves both
    // figures.
    struct Figure {
        QString sql;
        double InventoryRow::*field;
    };
    const QList<Figure> figures{
        {QStringLiteral("SELECT Codigo, %1, SUM(Quantidade) FROM (%2) x GROUP BY Codigo, %1")
             .arg(groupLocal, heldParts.join(QStringLiteral(" UNION ALL "))),
         &InventoryRow::qtPoder},
        {QStringLiteral("SELECT Codigo, %1, SUM(Quantidade) FROM manutencao WHERE Tipo = :k AND %2%3 GROUP BY Codigo, %1")
             .arg(groupLocal, codesOf, oneLocal ? QStringLiteral(" AND Local = :local") : QString()),
         &InventoryRow::qtManutencao},
    };
    // Taken before the sums are read, so that custody or maintenance alone cannot bring in a code
    // that the stock selection left out.
    QHash<QString, bool> selected; // codes with a stock row in the selection
    for (const InventoryRow &r : std::as_const(m_rows))
        selected.insert(dm::calc::fold(QVariant(r.codigo)), true);
    for (const Figure &f : figures) {
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!q.run(f.sql, kb))
            continue; // a failing sum counts as 0
        while (q.next()) {
            if (!selected.contains(dm::calc::fold(q.value(0))))
                continue;
            // Adds, because the server may return several groups whose location and code fold to
            // the same key.
            if (perLocal) {
                // A location holding only custody or maintenance gets a row with stock 0.
                rowFor(q.value(1).toString(), q.value(0)).*f.field += q.value(2).toDouble();
            } else {
                // The same location text as in the stock loop, so rowFor finds the row already
                // made for this code.
                const QString local = oneLocal ? in.local : kGeral;
                rowFor(local, q.value(0)).*f.field = q.value(2).toDouble();
            }
        }
    }
    // The catalogue's columns and the value (UltimoValor) of every row.
    QStringList priceCodes;
    // Only codes whose UnitBase is zero, negative or NULL (read as 0) need the last purchase; an
    // item with UnitBase 12.5 is not looked up. A code present at several locations is asked for
    // once.
    for (const InventoryRow &r : std::as_const(m_rows)) {
        const auto c = catalogue.constFind(dm::calc::fold(QVariant(r.codigo)));
        if (c != catalogue.cend() && c.value().at(4).toDouble() <= 0 && !priceCodes.contains(r.codigo))
            priceCodes << r.codigo;
    }
    // One call covers all the codes, and none is made when the list is empty.
    const auto last = priceCodes.isEmpty() ? QHash<QString, dm::calc::LastPurchase>()
                                           : dm::calc::lastPurchaseOf(m_db, k.letter.toLatin1(), priceCodes);
    for (InventoryRow &r : m_rows) {
        const QString fc = dm::calc::fold(QVariant(r.codigo));
        const auto c = catalogue.constFind(fc);
        if (c == catalogue.cend())
            continue; // a code without catalogue row: empty name, no value
        const QVector<QVariant> &v = c.value();
        r.nome = v[0].toString();
        r.vidaUtil = v[1].toInt();
        r.minimo = v[2].toDouble();
        r.maximo = v[3].toDouble();
        const auto lp = last.constFind(fc);
        // A code that was not looked up, or has no purchase, passes an invalid QVariant as its
        // purchase value.
        r.precoBase = dm::calc::ultimoValor(v[4], lp == last.cend() ? QVariant() : lp->valor);
        r.tipoMaterial = v[5].toString();
        r.tipoDeUso = v[6].toString();
        r.propria = v[7].toString();
        r.nompropria = v[8].toString();
        r.unidade = v[9].toString();
    }
    // Location is the first key because the report groups on it and needs the rows of one location
    // together. Names compare without regard to case, codes with it; the stable sort keeps equal
    // rows in the order they were built.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const InventoryRow &a, const InventoryRow &b) {
        const int l = a.localizacao.compare(b.localizacao, Qt::CaseInsensitive);
        if (l != 0)
            return l < 0;
        return in.alfabetica ? a.nome.compare(b.nome, Qt::CaseInsensitive) < 0 : a.codigo < b.codigo;
    });
    m_statements = int(db::statementCount(m_db) - before);
    return true;
}

// Any letter other than E and F takes the miscellaneous entry. The name chosen here also becomes
// the report's name and the spreadsheet's sheet name.
reporting::ReportKey StockInventory::chaveRelatorio(const ItemKind &kind)
{
    reporting::ReportKey key;
    key.numero = 42;
    if (kind.letter == QLatin1Char('E')) {
        key.nome = QStringLiteral("EstoqueEPI");
        key.tituloPadrao = QStringLiteral("EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL");
    } else if (kind.letter == QLatin1Char('F')) {
        key.nome = QStringLiteral("EstqFerramenta");
        key.tituloPadrao = QStringLiteral("FERRAMENTAS EM ESTOQUE");
    } else {
        key.nome = QStringLiteral("EstoqInsumos");
        key.tituloPadrao = QStringLiteral("ITENS DIVERSOS EM ESTOQUE");
    }
    return key;
}

namespace {
// The order is that of the values appended in relatorio, which are matched to these names by
// position; a field added here needs its value at the same place there.
const QStringList kFields{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("Localizacao"),
                          QStringLiteral("VidaUtil"), QStringLiteral("Minimo"), QStringLiteral("Maximo"),
                          QStringLiteral("QtEstoque"), QStringLiteral("QtManutencao"), QStringLiteral("QtPoder"),
                          QStringLiteral("Total"), QStringLiteral("Unidade"), QStringLiteral("PrecoBase"),
                          QStringLiteral("TotalEstoque"), QStringLiteral("TotalManut"), QStringLiteral("TotalPoder"),
                          QStringLiteral("TotalGeral"), QStringLiteral("propria"), QStringLiteral("nompropria")};
}

// Takes the quantities from the last build and uses the inputs only for the kind and the three
// header lines.
report::Report StockInventory::relatorio(const InventoryInputs &in) const
{
    using namespace report;
    const ItemKind &k = *in.kind;
    const bool epi = k.letter == QLatin1Char('E'), tool = k.letter == QLatin1Char('F');
    Report r;
    r.name = chaveRelatorio(k).nome;
    r.orientation = QPageLayout::Landscape;
    r.header.lines << QStringLiteral("Tipo de material: ") + in.tipoMaterial << QStringLiteral("Tipo de uso: ") + in.tipoUso
                   << QStringLiteral("Proprietário: ") + in.proprietario;
    QVector<Values> rows;
    rows.reserve(m_rows.size());
    // The four money amounts are worked out here from the one price: at 5, with 10 in stock, 2 in
    // maintenance and 3 held, they are 50, 10, 15 and 75.
    for (const InventoryRow &x : m_rows)
        rows.append({x.codigo, x.nome, x.localizacao, x.vidaUtil, x.minimo, x.maximo, x.qtEstoque, x.qtManutencao,
                     x.qtPoder, x.total(), x.unidade, x.precoBase, x.precoBase * x.qtEstoque,
                     x.precoBase * x.qtManutencao, x.precoBase * x.qtPoder, x.precoBase * x.total(), x.propria,
                     x.nompropria});
    Section &s = r.addSection(std::make_shared<ListRowSource>(kFields, rows));
    s.field(QStringLiteral("Código"), QStringLiteral("Codigo"), 0, 18);
    s.field(epi ? QStringLiteral("Descrição do EPI") : QStringLiteral("Descrição"), QStringLiteral("Nome"), 18, 90);
    s.cell(QStringLiteral("Unidade"), 110, 20);
    // A computed cell, printed under the code on the second line; it stays empty unless the item
    // is rented.
    Cell owner;
    owner.value = [](const Record &rec) {
        return rec.value(QStringLiteral("propria")).toString() == QLatin1String("S")
                   ? QVariant(QStringLiteral("Alugada ") + rec.value(QStringLiteral("nompropria")).toString())
                   : QVariant(QString());
    };
    owner.xMm = 0;
    owner.widthMm = 40;
    owner.line = 1;
    owner.style.italic = true;
    s.add(owner);
    // Line 2: the figures, under their headings.
    struct Num {
        QString heading, field;
        double x, w;
        Format f;
    };
    // Each figure starts where the one before it ends (40 + 14 = 54, 54 + 16 = 70), except for the
    // gap from 160 to 176, which holds the unit. Widening one figure means moving all those after
    // it.
    const QList<Num> nums{
        {QStringLiteral("Vida Útil"), QStringLiteral("VidaUtil"), 40, 14, Format::Integer},
        {tool ? QStringLiteral("Minímo") : QStringLiteral("Min"), QStringLiteral("Minimo"), 54, 16, Format::Money},
        {tool ? QStringLiteral("Máximo") : QStringLiteral("Máx"), QStringLiteral("Maximo"), 70, 16, Format::Money},
        {QStringLiteral("Qt Estoque"), QStringLiteral("QtEstoque"), 86, 18, Format::Money},
        {QStringLiteral("Qt Manut"), QStringLiteral("QtManutencao"), 104, 18, Format::Money},
        {QStringLiteral("Qt em Poder"), QStringLiteral("QtPoder"), 122, 20, Format::Money},
        {QStringLiteral("Total"), QStringLiteral("Total"), 142, 18, Format::Money},
        {QStringLiteral("Pr Base"), QStringLiteral("PrecoBase"), 176, 18, Format::Money},
        {QStringLiteral("Total estq"), QStringLiteral("TotalEstoque"), 194, 22, Format::Money},
        {QStringLiteral("Total manut"), QStringLiteral("TotalManut"), 216, 22, Format::Money},
        {QStringLiteral("Total poder"), QStringLiteral("TotalPoder"), 238, 22, Format::Money},
        {QStringLiteral("Total Geral"), QStringLiteral("TotalGeral"), 260, 24, Format::Money},
    };
    for (const Num &n : nums) {
        s.column(n.heading, n.x, n.w, Align::Right, 1);
        s.cell(n.field, n.x, n.w, Align::Right, n.f, 1);
        // cells.back() is the cell added just above, so the name and the colour must be set before
        // another cell is added.
        s.cells.back().csvName = n.heading;
        // The colour is decided per record, from the limits of the same item, when the cell is
        // drawn.
        if (n.field == QLatin1String("QtEstoque"))
            s.cells.back().color = [](const Record &rec) {
                return corEstoque(rec.value(QStringLiteral("QtEstoque")).toDouble(),
                                  rec.value(QStringLiteral("Minimo")).toDouble(),
                                  rec.value(QStringLiteral("Maximo")).toDouble());
            };
    }
    s.column(QStringLiteral("Unidade"), 162, 13, Align::Left, 1);
    s.cell(QStringLiteral("Unidade"), 162, 13, Align::Left, Format::Text, 1);
    s.ruleBetweenRecords = true;

    const bool misc = !epi && !tool;
    // The four labels follow the order of summed below: stock, maintenance, held, whole company.
    // They are matched by index, so reordering one list mislabels the amounts.
    const QStringList footers = epi ? QStringList{QStringLiteral("Valor no estoque....."), QStringLiteral("Valor na manutenção....."),
                                                  QStringLiteral("Valor em poder....."), QStringLiteral("Valor na empresa....")}
                              : tool ? QStringList{QStringLiteral("Valor em estoque..."), QStringLiteral("Valor em manutenção.."),
                                                   QStringLiteral("Valor em poder.."), QStringLiteral("Valor na empresa....")}
                                     : QStringList{QStringLiteral("Valor em estoque ..."), QStringLiteral("Valor na manutenção ..."),
                                                   QStringLiteral("Valor em poder ..."), QStringLiteral("Valor na empresa....")};
    const QStringList summary = epi ? QStringList{QStringLiteral("Valor total em estoque....."), QStringLiteral("Valor total em manutenção....."),
                                                  QStringLiteral("Valor total em poder....."), QStringLiteral("Valor total de EPI na empresa....")}
                              : tool ? QStringList{QStringLiteral("Valor total em estoque..."), QStringLiteral("Valor total em manutenção..."),
                                                   QStringLiteral("Valor total em poder......."), QStringLiteral("Valor total na empresa....")}
                                     : QStringList{QStringLiteral("Valor total em estoque..."), QStringLiteral("Valor total em manutenção..."),
                                                   QStringLiteral("Valor total em poder..."), QStringLiteral("Valor total na empresa....")};
    Q_UNUSED(misc);
    const QStringList summed{QStringLiteral("TotalEstoque"), QStringLiteral("TotalManut"), QStringLiteral("TotalPoder"),
                             QStringLiteral("TotalGeral")};
    // Builds the four total lines for a list of exactly four labels, the index serving as field,
    // label and line number. Labels end at 170 + 64 = 234, just before the amounts at 236, which
    // end at 284 like the "Total Geral" column (260 + 24).
    auto totals = [&](const QStringList &labels) {
        std::vector<Total> out;
        for (int i = 0; i < 4; ++i) {
            Total t;
            t.field = summed[i];
            t.xMm = 236;
            t.widthMm = 48;
            t.format = Format::Money;
            t.label = labels[i];
            t.labelXMm = 170;
            t.labelWidthMm = 64;
            t.line = i;
            out.push_back(t);
        }
        return out;
    };
    // Each location gets a heading and its own totals with the footers labels; the section's
    // totals at the end carry the summary labels.
    Group g;
    g.key = [](const Record &rec) { return rec.value(QStringLiteral("Localizacao")); };
    g.header = [](const Record &rec) {
        return QStringLiteral("LOCALIZAÇÃO: ") + rec.value(QStringLiteral("Localizacao")).toString();
    };
    g.totals = totals(footers);
    s.groups.push_back(g);
    s.totals = totals(summary);
    return r;
}

// The table holds a pointer to m_rows, not a copy. It must be read while this object lives and
// before the next build, which clears the rows.
sheet::ExportTable StockInventory::planilha(const InventoryInputs &in, const QString &empresa) const
{
    const ItemKind &k = *in.kind;
    const bool epi = k.letter == QLatin1Char('E'), misc = k.letter == QLatin1Char('I');
    sheet::ExportTable t;
    t.title.company = empresa;
    t.title.product = QStringLiteral("Almoxarifado");
    t.title.title = epi ? QStringLiteral("INVENTÁRIO DE EPIs")
                  : misc ? QStringLiteral("INVENTÁRIO DE ITENS DIVERSOS")
                         : QStringLiteral("INVENTÁRIO DE FERRAMENTAS");
    t.title.filters << QString(); // row 4 empty, headings on row 5
    t.headings << QStringLiteral("Código") << QStringLiteral("Descrição") << QStringLiteral("Localização");
    // The owner column is left out for miscellaneous items here and again in the row lambda; both
    // tests must agree, or every later value would stand under the wrong heading.
    if (!misc)
        t.headings << QStringLiteral("Proprietário");
    t.headings << QStringLiteral("Tipo Material") << (epi ? QStringLiteral("Tipo uso") : QStringLiteral("Tipo Uso"))
               << QStringLiteral("Vida Útil") << QStringLiteral("Est Mínimo") << QStringLiteral("Est Máximo")
               << QStringLiteral("Qtde Estq") << QStringLiteral("Qtd Manut") << QStringLiteral("Qtd Env")
               << QStringLiteral("Total") << QStringLiteral("Unidade") << QStringLiteral("Ult Valor")
               << (epi ? QStringLiteral("Total Estoq") : QStringLiteral("Total Estq")) << QStringLiteral("Total Geral");
    t.sheetName = chaveRelatorio(k).nome;
    // The position is held through a shared pointer, so copies of the next function advance
    // together. A table is therefore read once; a second pass needs a new call of planilha.
    auto pos = std::make_shared<int>(0);
    const QVector<InventoryRow> *rows = &m_rows;
    // Replaces v with the next row and returns true, or returns false at the end without touching
    // v. The values must keep the order of the headings above.
    t.next = [rows, pos, misc](QVector<QVariant> &v) {
        if (*pos >= rows->size())
            return false;
        const InventoryRow &r = rows->at((*pos)++);
        v = {r.codigo, r.nome, r.localizacao};
        if (!misc)
            v << r.nompropria;
        v << r.tipoMaterial << r.tipoDeUso << r.vidaUtil << r.minimo << r.maximo << r.qtEstoque << r.qtManutencao
          << r.qtPoder << r.total() << r.unidade << r.precoBase << r.precoBase * r.qtEstoque << r.precoBase * r.total();
        return true;
    };
    return t;
}

} // namespace tav
