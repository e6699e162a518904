/*
 * Works out which stock items have fallen to their minimum and how much of each to buy, then hands
 * the result out as a printed report or a spreadsheet. filtro must run first: it runs pass once
 * per item kind, and each pass selects candidates in SQL, gathers their figures with grouped
 * statements and lets calcula decide which rows stay. The surviving rows lie in m_rows, one list
 * per kind, and rows, relatorio and exporta read them from there without computing them again. A
 * cancellation is kept in m_cancelled, so it also stops the kinds still to come.
 */
#include "stock/replenishment/MinimumStock.h"

#include "data/Db.h"
#include "data/ItemKindReturn.h"
#include "data/module/Calculated.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"
#include "stock/replenishment/StockLists.h"

#include <QFont>
#include <QLocale>
#include <QPainter>
#include <algorithm>

namespace tav {
namespace {

// Slot of a kind in m_rows: E is 0, F is 1 and every other letter falls into 2. Writing and
// reading both go through here, so the numbering can change only in this place.
int indexOf(const ItemKind &k)
{
    return k.letter == QLatin1Char('E') ? 0 : k.letter == QLatin1Char('F') ? 1 : 2;
}

// Only the first five characters count, with case, so "Todas as localizações" matches "Todas". The
// word passed in must itself be five letters long or it can't match a longer text.
bool isAll(const QString &text, const char *word) { return text.left(5) == QLatin1String(word); }

// Runs a grouped statement (code, sum); a failure counts as 0 for every code.
QHash<QString, double> sums(QSqlDatabase db, const QString &sql, const QVariantMap &binds)
{
    // Keys are folded codes, so a lookup must fold its code the same way. A code without a row is
    // absent from the hash, and value() then gives 0 for it.
    QHash<QString, double> out;
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return out;
    while (q.next())
        out.insert(dm::calc::fold(q.value(0)), q.value(1).toDouble());
    return out;
}

// Two decimals with English grouping, the sign being added by hand around the absolute value so
// that it stays outside the dollar mark. For example -1234.5 gives (1,234.50) with parens,
// -1,234.50 without, and ($1,234.50) with parens and dollar.
QString money(double v, bool parens, bool dollar = false)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    const QString body = (dollar ? QStringLiteral("$") : QString()) + c.toString(std::abs(v), 'f', 2);
    if (v < 0)
        return parens ? QLatin1Char('(') + body + QLatin1Char(')') : QLatin1Char('-') + body;
    return body;
}

// Fifteen significant digits hide binary rounding residue: 0.1 + 0.2 prints as 0.3. No grouping
// separators are used here, unlike whole.
QString plain(double v) { return QString::number(v, 'g', 15); }

// Rounds to no decimals and groups thousands: 1234.6 becomes 1,235.
QString whole(double v)
{
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    return c.toString(v, 'f', 0);
}

const QString kTodasLocalizacoes = QStringLiteral("Todas as localizações");

} // namespace

// Needs the row's stock, limits, four sums and final unitBase already filled in. Example: stock 4,
// requested 10, purchased 7 gives 3 still on order and a base of 7; with minimum 8 and maximum 20
// the result is 13 to buy, and at a unit value of 2.5 the total is 32.5. Returns whether there is
// anything to buy, which is what keeps the row in the list.
bool MinimumStock::calcula(MinimumRow &r, bool considera)
{
    // Purchases beyond the requests count as 0 on order, so a surplus doesn't lower the base.
    r.solicitado = r.requisitado > r.comprado ? r.requisitado - r.comprado : 0;
    double base = r.quantidade + r.solicitado;
    // Consumables, marked S, leave out what is held or in maintenance even when the option is on.
    // The test ignores case and surrounding spaces.
    if (considera && r.consumivel.trimmed().toUpper() != QLatin1String("S"))
        base += r.entregues + r.manutencao;
    r.repoe = 0;
    // Reaching the minimum exactly already triggers a purchase, but only a maximum gives it a
    // quantity: with base 5, minimum 5 and no maximum the result is 0 and the row is dropped. A
    // maximum below the base gives a negative figure, which is dropped as well.
    if (r.minimo >= base)
        r.repoe = r.maximo > 0 ? r.maximo - base : r.minimo - base;
    r.totrepoe = r.unitBase * r.repoe;
    return r.repoe > 0;
}

// The result is matched against UPPER(Nome), hence the upper-casing. Blank input comes out empty,
// which pass takes as no name filter.
QString MinimumStock::nameFilter(const QString &typed) { return stocklists::upperAZ(typed.trimmed()); }

// Gives a reference into m_rows, so a later filtro changes the list under a caller that still
// holds it.
const QVector<MinimumRow> &MinimumStock::rows(const ItemKind &kind) const { return m_rows[indexOf(kind)]; }

// Returns false only when a pass fails; a cancelled run returns true. After either one, the lists
// may hold the results of the kinds already finished.
bool MinimumStock::filtro(const MinimumInputs &in, const Progress &progress, QString *error)
{
    for (auto &r : m_rows)
        r.clear();
    // Must be reset before the passes, or an earlier cancellation would make each of them return
    // at once with an empty list.
    m_cancelled = false;
    const qint64 before = db::statementCount(m_db);
    bool ok = true;
    for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()})
        if (!(ok = pass(*k, in, progress, error)))
            break;
    // The difference of the connection's counter before and after gives the statements of this
    // run, also when it failed or was cancelled.
    m_statements = int(db::statementCount(m_db) - before);
    return ok;
}

bool MinimumStock::pass(const ItemKind &kind, const MinimumInputs &in, const Progress &progress, QString *error)
{
    QVector<MinimumRow> &out = m_rows[indexOf(kind)];
    if (m_cancelled)
        return true; // Escape in an earlier pass ends the whole computation
    const QString letter(kind.letter);
    const QString cat = db::quoteIdentifier(kind.catalogue);
    // Selecting on stock alone is a wide first sieve: calcula adds requests, holdings and
    // maintenance to the stock, and as long as those sums aren't negative, an item above its
    // minimum here couldn't qualify later. A NULL minimum or quantity makes the condition NULL, so
    // such items are left out.
    const QString min = db::quoteIdentifier(kind.minimumColumn);
    // The candidates' condition, also the figures' (as a subquery: no list of codes).
    QString where = QStringLiteral("%1 - Quantidade >= 0").arg(min);
    // User input travels as bound values, while column and table names are quoted into the text.
    // The same values are bound again for the figures, because their subquery repeats this
    // condition.
    QVariantMap binds;
    const QString nome = nameFilter(in.nome);
    if (!nome.isEmpty()) {
        where += QStringLiteral(" AND UPPER(Nome) LIKE :nome");
        binds.insert(QStringLiteral("nome"), QLatin1Char('%') + nome + QLatin1Char('%'));
    }
    if (!isAll(in.local, "Todas")) {
        where += QStringLiteral(" AND Localizacao = :local");
        binds.insert(QStringLiteral("local"), in.local);
    }
    if (!isAll(in.tipoMaterial, "Todos")) {
        where += QStringLiteral(" AND TipoMaterial = :tipo");
        binds.insert(QStringLiteral("tipo"), in.tipoMaterial);
    }
    // The column order is fixed by the numeric reads below, value(0) to value(11); a column added
    // in the middle shifts them all.
    const QString sql = QStringLiteral("SELECT Codigo, Nome, Unidade, Quantidade, %1, Localizacao, CodCompra, Consumivel, "
                                       "TipoMaterial, Maximo, %2, UnitBase FROM %3 WHERE %4")
                            .arg(min, db::quoteIdentifier(kind.purchaseData), cat, where);
    QVector<MinimumRow> cand;
    QStringList codes;
    {
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!q.run(sql, binds)) {
            if (error)
                *error = db::errorText(q.lastError());
            return false;
        }
        while (q.next()) {
            MinimumRow r;
            r.codigo = q.value(0).toString();
            r.nome = q.value(1).toString();
            r.unidade = q.value(2).toString();
            r.quantidade = q.value(3).toDouble();
            r.minimo = q.value(4).toDouble();
            r.localizacao = q.value(5).toString();
            r.codCompra = q.value(6).toString();
            r.consumivel = q.value(7).toString();
            r.tipoMaterial = q.value(8).toString();
            r.maximo = q.value(9).toDouble();
            r.dadosAquisicao = q.value(10).toString();
            r.unitBase = q.value(11).toDouble(); // the catalogue's UnitBase, until UltimoValor below
            cand.append(r);
            codes.append(r.codigo);
        }
    }
    // Progress positions run from 0 to n: 0 stands for the stage of the grouped statements, then 1
    // to n for the items. A false answer from the callback marks the whole run as cancelled;
    // without a callback nothing can cancel it.
    const int n = int(cand.size());
    auto goOn = [&](int pos) {
        if (progress && !progress(kind, pos, n)) {
            m_cancelled = true;
            return false;
        }
        return true;
    };
    // An empty candidate list still reports position 0 once, then skips the figure statements.
    // Both exits return true, since neither is an error.
    if (!goOn(0) || n == 0)
        return true;

    // Every figure of every candidate: one grouped statement each.
    QVariantMap cb = binds;
    const QString in_ = QStringLiteral("SELECT Codigo FROM %1 WHERE %2").arg(cat, where);
    cb.insert(QStringLiteral("k"), letter);
    // A figure whose option says to skip it leaves its hash empty, so it reads as 0 for each item
    // below.
    QHash<QString, double> held, maint, requested, purchased;
    if (!in.pulaPoder) {
        // What employees hold or await under a term, and the open loans (a returned
        // loan stays in emprestimos for ever: only DataDevol empty counts).
        QStringList parts;
        // The pending table is added only if it differs from the custody table, ignoring case;
        // otherwise the same rows would be summed twice.
        QStringList tables{kind.custodyTable};
        const QString pending = itemkind::returns(kind).pendingDeliveryTable;
        if (!pending.isEmpty() && pending.compare(kind.custodyTable, Qt::CaseInsensitive) != 0)
            tables << pending;
        for (const QString &t : tables)
            parts << QStringLiteral("SELECT Codigo, Quantidade FROM %1 WHERE Codigo IN (%2)").arg(db::quoteIdentifier(t), in_);
        parts << QStringLiteral("SELECT Codigo, Quantidade FROM emprestimos WHERE Tipo = :k AND DataDevol IS NULL "
                                "AND Codigo IN (%1)").arg(in_);
        // UNION ALL is needed because equal rows are separate holdings: two rows of the same code
        // with quantity 1 must add up to 2, while a plain UNION would merge them into one.
        held = sums(m_db, QStringLiteral("SELECT Codigo, SUM(Quantidade) FROM (%1) x GROUP BY Codigo")
                              .arg(parts.join(QStringLiteral(" UNION ALL "))), cb);
        if (!goOn(0))
            return true;
    }
    if (!in.pulaManutencao) {
        maint = sums(m_db, QStringLiteral("SELECT Codigo, SUM(Quantidade) FROM manutencao WHERE Tipo = :k "
                                          "AND Codigo IN (%1) GROUP BY Codigo").arg(in_), cb);
        if (!goOn(0))
            return true;
    }
    if (!in.pulaSolicitados) {
        requested = sums(m_db, QStringLiteral("SELECT Codigo, SUM(Qtdade) FROM requisita WHERE Tipo = :k "
                                              "AND Codigo IN (%1) GROUP BY Codigo").arg(in_), cb);
        if (!goOn(0))
            return true;
        // Purchase lines whose order number is one of the item's request lines', by
        // the supply rule of the request figures.
        const dm::calc::SupplySource &src = dm::calc::supplySource(kind.letter.toLatin1());
        // DISTINCT keeps the join from multiplying purchases: if two request lines of an item
        // carry order 7 and the purchase line has 10, joining both would give 20 instead of 10.
        // Tipo is compared on the purchase side only where the supply source asks for it.
        purchased = sums(m_db, QStringLiteral("SELECT r.Codigo, SUM(p.%1) FROM (SELECT DISTINCT Codigo, Pedido FROM requisita "
                                              "WHERE Tipo = :k AND Pedido IS NOT NULL AND Codigo IN (%2)) r "
                                              "JOIN %3 p ON p.Pedido = r.Pedido AND p.%4 = r.Codigo%5 GROUP BY r.Codigo")
                                   .arg(src.quantityColumn, in_, src.table, src.codeColumn,
                                        src.byKind ? QStringLiteral(" AND p.Tipo = :k") : QString()),
                         cb);
        if (!goOn(0))
            return true;
    }
    // Asked for all candidates together, before the loop, so the loop itself needs no purchase
    // lookup per item.
    const auto last = dm::calc::lastPurchaseOf(m_db, kind.letter.toLatin1(), codes);

    const QDate floor(1900, 1, 1);
    for (int i = 0; i < n; ++i) {
        // Cancelling here keeps the rows accepted so far, and they are still sorted below.
        if (!goOn(i + 1))
            break;
        MinimumRow r = cand[i];
        // The same fold as in sums, so that code spellings which fold alike meet in the hashes.
        const QString key = dm::calc::fold(QVariant(r.codigo));
        r.entregues = held.value(key);
        r.manutencao = maint.value(key);
        r.requisitado = requested.value(key);
        r.comprado = purchased.value(key);
        const auto lp = last.constFind(key);
        QVariant lastPrice;
        // Without a purchase on record, supplier and date stay empty and lastPrice stays an
        // invalid QVariant.
        if (lp != last.cend()) {
            // A date up to and including 1 January 1900 is treated as no date, and dtcompra stays
            // invalid.
            if (lp->data.toDate().isValid() && lp->data.toDate() > floor)
                r.dtcompra = lp->data.toDate();
            r.fornecedor = lp->nomeFornecedor.toString();
            lastPrice = lp->valor;
        }
        // Must come before calcula, which multiplies unitBase into the total to buy.
        r.unitBase = dm::calc::ultimoValor(QVariant(r.unitBase), lastPrice);
        if (calcula(r, in.consideraPoderManutencao))
            out.append(r);
    }
    // By name, ignoring case; a stable sort leaves items with equal names in the order the query
    // gave them.
    std::stable_sort(out.begin(), out.end(), [](const MinimumRow &a, const MinimumRow &b) {
        return a.nome.compare(b.nome, Qt::CaseInsensitive) < 0;
    });
    return true;
}

QString MinimumStock::modo(const MinimumInputs &in)
{
    return in.consideraPoderManutencao ? QStringLiteral("Modo: Considerados itens em poder/manutenção")
                                       : QStringLiteral("Modo: Não considerados itens em poder/manutenção");
}

// All kinds share the number 89, so nome is what tells their reports apart. The same nome also
// becomes the report name in relatorio and the sheet name in exporta.
reporting::ReportKey MinimumStock::chaveRelatorio(const ItemKind &kind)
{
    reporting::ReportKey key;
    key.numero = 89;
    if (kind.letter == QLatin1Char('E')) {
        key.nome = QStringLiteral("Minimo");
        key.tituloPadrao = QStringLiteral("EQUIPAMENTO DE PROTEÇÃO INDIVIDUAL - ESTOQUE MÍNIMO");
    } else if (kind.letter == QLatin1Char('F')) {
        key.nome = QStringLiteral("MinFerramenta");
        key.tituloPadrao = QStringLiteral("FERRAMENTAS - ESTOQUE MÍNIMO");
    } else {
        key.nome = QStringLiteral("RelInsumo");
        key.tituloPadrao = QStringLiteral("ITENS DIVERSOS - ESTOQUE MÍNIMO");
    }
    return key;
}

namespace {
// Field names by which the report cells look up their values. Their order must match valuesOf
// position by position, so a field is added or moved in both places together.
const QStringList kFields{QStringLiteral("Codigo"), QStringLiteral("Nome"), QStringLiteral("CodCompra"),
                          QStringLiteral("Consumivel"), QStringLiteral("Unidade"), QStringLiteral("UnitBase"),
                          QStringLiteral("Maximo"), QStringLiteral("Minimo"), QStringLiteral("Quantidade"),
                          QStringLiteral("entregues"), QStringLiteral("manutencao"), QStringLiteral("solicitado"),
                          QStringLiteral("repoe"), QStringLiteral("totrepoe"), QStringLiteral("fornecedor"),
                          QStringLiteral("dtcompra"), QStringLiteral("Localizacao"), QStringLiteral("TipoMaterial"),
                          QStringLiteral("DadosAquisicao")};

// An invalid purchase date is passed as an empty QVariant rather than an invalid QDate, so the
// report sees it as having no value.
report::Values valuesOf(const MinimumRow &r)
{
    return {r.codigo, r.nome, r.codCompra, r.consumivel, r.unidade, r.unitBase, r.maximo, r.minimo, r.quantidade,
            r.entregues, r.manutencao, r.solicitado, r.repoe, r.totrepoe, r.fornecedor,
            r.dtcompra.isValid() ? QVariant(r.dtcompra) : QVariant(), r.localizacao, r.tipoMaterial, r.dadosAquisicao};
}
} // namespace

// Prints the rows of the last filtro. The inputs serve only for the header lines, so they should
// be the ones filtro was given, or the header would describe another selection.
report::Report MinimumStock::relatorio(const ItemKind &kind, const MinimumInputs &in) const
{
    using namespace report;
    const bool epi = kind.letter == QLatin1Char('E'), tool = kind.letter == QLatin1Char('F'),
               misc = kind.letter == QLatin1Char('I');
    Report r;
    r.name = chaveRelatorio(kind).nome;
    r.orientation = QPageLayout::Landscape;
    r.header.lines << QStringLiteral("Localização: ") + in.local << QStringLiteral("Tipo de material: ") + in.tipoMaterial
                   << modo(in);
    QVector<Values> rows;
    for (const MinimumRow &m : m_rows[indexOf(kind)])
        rows.append(valuesOf(m));
    Section &s = r.addSection(std::make_shared<ListRowSource>(kFields, rows));
    auto text = [&](const QString &heading, const QString &field, double x, double w, Align a = Align::Left) {
        s.field(heading, field, x, w, a);
    };
    // A column whose text is made by a function instead of read straight from a field. The heading
    // and the cell are added separately, so both take the same position and width to stay aligned.
    auto computed = [&](const QString &heading, double x, double w, ValueFn fn) {
        s.column(heading, x, w, Align::Right);
        Cell c;
        c.value = std::move(fn);
        c.xMm = x;
        c.widthMm = w;
        c.align = Align::Right;
        c.csvName = heading;
        s.add(c);
    };
    // Whole grouped numbers for miscellaneous items, up to fifteen digits for the others. The
    // lambdas capture by value because the report calls them after this function has returned.
    auto qty = [misc](const QString &field) {
        return [field, misc](const Record &rec) {
            const double v = rec.value(field).toDouble();
            return QVariant(misc ? whole(v) : plain(v));
        };
    };
    text(QStringLiteral("Código"), QStringLiteral("Codigo"), 0, 15);
    text(epi ? QStringLiteral("Descrição do EPI") : QStringLiteral("Descrição"), QStringLiteral("Nome"), 15, 55);
    const QString codCompra = tool ? QStringLiteral("Código Compra") : QStringLiteral("Código compra");
    // The two columns swap places by kind, but both layouts fill 70 to 100 mm: 8 + 22 here, 22 + 8
    // in the other branch. The unit column can therefore start at 100 for all kinds.
    if (misc) {
        text(QStringLiteral("Cons"), QStringLiteral("Consumivel"), 70, 8);
        text(codCompra, QStringLiteral("CodCompra"), 78, 22);
    } else {
        text(codCompra, QStringLiteral("CodCompra"), 70, 22);
        text(QStringLiteral("Cons"), QStringLiteral("Consumivel"), 92, 8);
    }
    text(QStringLiteral("Unid"), QStringLiteral("Unidade"), 100, 10);
    computed(tool ? QStringLiteral("Vl Base") : QStringLiteral("Vl base"), 110, 20, [tool](const Record &rec) {
        return QVariant(money(rec.value(QStringLiteral("UnitBase")).toDouble(), tool));
    });
    computed(QStringLiteral("Estq Máx"), 130, 17, qty(QStringLiteral("Maximo")));
    computed(QStringLiteral("Estq Min"), 147, 17, qty(QStringLiteral("Minimo")));
    computed(tool ? QStringLiteral("Qtd Estoq") : QStringLiteral("Qt Estq"), 164, 18, qty(QStringLiteral("Quantidade")));
    computed(QStringLiteral("Entregues"), 182, 18, qty(QStringLiteral("entregues")));
    computed(QStringLiteral("Em Manut"), 200, 18, qty(QStringLiteral("manutencao")));
    computed(QStringLiteral("Solicitada"), 218, 18, qty(QStringLiteral("solicitado")));
    computed(QStringLiteral("Reposição"), 236, 18, qty(QStringLiteral("repoe")));
    // Negative amounts show a minus sign for miscellaneous items and parentheses for the other
    // kinds.
    computed(misc ? QStringLiteral("Vl repor") : QStringLiteral("Vl Repor"), 254, 28, [misc](const Record &rec) {
        return QVariant(money(rec.value(QStringLiteral("totrepoe")).toDouble(), !misc));
    });
    // The last purchase goes on a second line of each record (line = 1), with the supplier
    // starting at 44 mm, where the label ends (16 + 28).
    Cell label;
    label.caption = QStringLiteral("ÚLTIMA COMPRA:");
    label.xMm = 16;
    label.widthMm = 28;
    label.line = 1;
    label.style.bold = true;
    s.add(label);
    s.cell(QStringLiteral("fornecedor"), 44, 60, Align::Left, Format::Text, 1);
    s.cell(QStringLiteral("dtcompra"), 114, 20, Align::Left, Format::Date, 1);
    s.ruleBetweenRecords = true;
    // The total to buy, in the kind's own caption and format.
    const double total = [&] {
        double t = 0;
        for (const MinimumRow &m : m_rows[indexOf(kind)])
            t += m.totrepoe;
        return t;
    }();
    Band sum;
    sum.heightMm = 8;
    const QString caption = epi ? QStringLiteral("TOTAL PARA REPOSIÇÃO............")
                          : tool ? QStringLiteral("TOTAL PARA REPOR........")
                                 : QStringLiteral("TOTAL PARA REPOSIÇÃO.......");
    const QString value = epi ? money(total, true) : money(total, true, true);
    // Caption and value are captured as finished strings, since painting happens after this
    // function's locals are gone. The value uses 254 mm and a width of 28, the same as the
    // replacement value column, so the total stands beneath it.
    sum.paint = [caption, value](const BandContext &c) {
        QFont f(QStringLiteral("Arial"));
        f.setPointSizeF(8);
        f.setBold(true);
        c.painter->setFont(f);
        c.painter->drawText(c.mm(150, 1, 100, 6), Qt::AlignRight | Qt::AlignVCenter, caption);
        c.painter->drawText(c.mm(254, 1, 28, 6), Qt::AlignRight | Qt::AlignVCenter, value);
    };
    r.summaryBands.push_back(sum);
    return r;
}

// Writes the rows of the last filtro, with in used only for the mode line. Numbers are handed over
// as numbers, not as the formatted text of the printed report.
sheet::ExportResult MinimumStock::exporta(const ItemKind &kind, const MinimumInputs &in,
                                          const sheet::ExportOptions &options) const
{
    const QVector<MinimumRow> &rows = m_rows[indexOf(kind)];
    const bool misc = kind.letter == QLatin1Char('I');
    sheet::ExportTable t;
    t.title.company = reporting::carregaEmpresa(m_db).nome;
    t.title.product = QStringLiteral("Tavelmor");
    t.title.title = QStringLiteral("RELAÇÃO ITENS COM ESTOQUE MÍNIMO");
    t.title.filters << (kind.letter == QLatin1Char('E') ? QStringLiteral("Tipo de Item: EPI")
                        : misc                          ? QStringLiteral("Tipo de Item: Itens diversos")
                                                        : QStringLiteral("Tipo de Item: Ferramentas"))
                    << modo(in);
    t.headings = {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Localização"),
                  QStringLiteral("Tipo de material"), QStringLiteral("Unidade"), QStringLiteral("Consumível"),
                  misc ? QStringLiteral("valor base") : QStringLiteral("Valor base"), QStringLiteral("Máximo"),
                  QStringLiteral("Mínimo"), QStringLiteral("Qtd estoque"), QStringLiteral("Entregues"),
                  QStringLiteral("Em manutenção"), QStringLiteral("Solicitada"), QStringLiteral("Reposição"),
                  QStringLiteral("Valor repor")};
    // The purchase code sits between the replacement value and the acquisition data, and only for
    // protective equipment and tools. The row function below makes the same choice in the same
    // place; changing just one would shift values under the wrong headings.
    if (!misc)
        t.headings << QStringLiteral("Código compra");
    t.headings << QStringLiteral("Dados aquisição");
    t.sheetName = chaveRelatorio(kind).nome;
    // The position is held through a shared pointer, so copies of the row function go on from the
    // same row instead of each starting over.
    auto pos = std::make_shared<int>(0);
    // Fills one row per call and returns false once the list is used up, at the first call if it
    // is empty. It refers to the list in m_rows rather than a copy, so filtro must not run while
    // the export is reading.
    t.next = [&rows, pos, misc](QVector<QVariant> &v) {
        if (*pos >= rows.size())
            return false;
        const MinimumRow &r = rows[(*pos)++];
        v = {r.codigo, r.nome, r.localizacao, r.tipoMaterial, r.unidade, r.consumivel, r.unitBase, r.maximo,
             r.minimo, r.quantidade, r.entregues, r.manutencao, r.solicitado, r.repoe, r.totrepoe};
        if (!misc)
            v << r.codCompra;
        v << r.dadosAquisicao;
        return true;
    };
    return sheet::exportaPlanilha(t, options);
}

} // namespace tav
