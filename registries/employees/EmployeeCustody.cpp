/*
 * Reads from the database what one employee holds, what he was sent over time and what his kit
 * prescribes, as plain row lists. Each list comes from a single SELECT that joins the catalogue
 * and, for held items and history, the numbered unit, so no query is run per row. When values are
 * asked for, a second step fills in purchase prices for the rows whose catalogue price is missing.
 * The lists share only the database connection, so they can be read in any order. A failed read
 * gives an empty list, and only the ok flag tells it from an employee with no rows.
 */
#include "registries/employees/EmployeeCustody.h"

#include "data/Db.h"
#include "data/module/Calculated.h"

namespace tav::employees {

namespace {
// The custody table's term-number column (the rest is spelled alike).
QString termColumn(const ItemKind &k) { return k.letter == QLatin1Char('I') ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroResp"); }

// UltimoValor of rows holding their UnitBase: the rows at 0 or below take the last
// purchase price, one statement per kind present among them.
template <typename Row, typename KindOf>
void applyLastPurchases(QSqlDatabase db, QList<Row> &rows, KindOf kindOf)
{
    // Two passes per kind: the first gathers the codes lacking a price, the second writes the
    // prices back. Kinds are handled apart because the same code may exist in more than one
    // catalogue, with a different price in each.
    for (const ItemKind *k : itemkind::all()) {
        QStringList codes;
        for (const Row &r : std::as_const(rows))
            if (r.ultimoValor <= 0 && kindOf(r) == k->letter && !codes.contains(r.codigo))
                codes << r.codigo;
        // With every price of this kind known, no statement is sent for it.
        if (codes.isEmpty())
            continue;
        const auto last = dm::calc::lastPurchaseOf(db, k->letter.toLatin1(), codes);
        for (Row &r : rows) {
            // The same test as in the gathering pass. Without the kind check, a tool with code 10
            // could receive the price of an EPI with code 10.
            if (r.ultimoValor > 0 || kindOf(r) != k->letter)
                continue;
            // The result is keyed by folded codes, so the row's code has to be folded too before
            // the lookup. A code without a purchase is not found, and its row keeps the value it
            // had.
            const auto it = last.constFind(dm::calc::fold(QVariant(r.codigo)));
            // The null QVariant takes the place of UnitBase, already known to be 0 or below here,
            // which leaves the purchase price to decide.
            if (it != last.cend())
                r.ultimoValor = dm::calc::ultimoValor(QVariant(), it->valor);
        }
    }
}
} // namespace

// One statement serves the three kinds, with the table and column names filled in from the kind.
// The joins are LEFT joins, so a custody row stays in the list when its item is gone from the
// catalogue or it has no numbered unit; unitFound tells the latter. The custody counter ends the
// ORDER BY, which gives rows of the same date and time a fixed order.
QList<HeldRow> EmployeeCustody::held(const ItemKind &kind, const QString &matricula, bool *ok, bool withValues)
{
    QList<HeldRow> out;
    // Table and column names come from the kind description, never from input.
    const QString sql = QStringLiteral(
        "SELECT s.Data, s.Hora, s.Codigo, c.Nome, s.Patrimonio, s.%1, s.Recibo, s.VidaUtil, s.Motivo, "
        "s.Quantidade, c.Unidade, s.DtDevolver, c.UnitBase, %5, u.Patrimonio IS NOT NULL, u.Descricao, "
        "COALESCE(c.Consumivel = 'S', 0) "
        "FROM %2 s LEFT JOIN %3 c ON c.Codigo = s.Codigo "
        "LEFT JOIN %6 u ON u.Codigo = s.Codigo AND u.Patrimonio = s.Patrimonio "
        "WHERE s.Matricula = :m ORDER BY s.Data, s.Hora, s.%4")
        .arg(termColumn(kind), kind.custodyTable, kind.catalogue, kind.custodyCounter,
             kind.letter == QLatin1Char('E') ? QStringLiteral("s.CA") : QStringLiteral("NULL"), kind.unitsTable);
    db::Query q(m_db);
    const bool read = q.run(sql, {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    // Values are read by position, so a column added to the SELECT shifts the indexes after it.
    // Index 13 is the literal NULL for kinds other than EPI and becomes an empty ca.
    while (q.next()) {
        HeldRow r;
        r.data = q.value(0).toDate();
        r.hora = q.value(1).toTime();
        r.codigo = q.value(2).toString();
        r.nome = q.value(3).toString();
        r.patrimonio = q.value(4).toString();
        r.numeroTermo = q.value(5).toInt();
        r.recibo = q.value(6).toString();
        r.vidaUtil = q.value(7).toInt();
        r.motivo = q.value(8).toString();
        r.quantidade = q.value(9).toDouble();
        r.unidade = q.value(10).toString();
        r.dtDevolver = q.value(11).toDate();
        r.ultimoValor = q.value(12).toDouble(); // UnitBase until the purchases are read
        r.ca = q.value(13).toString();
        r.unitFound = q.value(14).toBool();
        r.descricao = q.value(15).toString();
        r.consumivel = q.value(16).toBool();
        out << r;
    }
    // All these rows belong to one kind, so the letter is the same for each and one price
    // statement at most is sent.
    if (withValues)
        applyLastPurchases(m_db, out, [&kind](const HeldRow &) { return kind.letter; });
    return out;
}

// The history mixes the kinds in one table, so each catalogue and units table is joined under a
// condition on Tipo. At most one of the three sides can match a row, and the CASE expressions pick
// from that side. A row with another Tipo is still returned, with an empty name and unit.
QList<HistoryRow> EmployeeCustody::history(const QString &matricula, bool *ok, bool withValues)
{
    QList<HistoryRow> out;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral(
        "SELECT h.Data, h.Hora, h.Tipo, h.Codigo, "
        "CASE h.Tipo WHEN 'F' THEN f.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN i.Nome END, "
        "h.Patrimonio, h.Contrato, h.Quantidade, h.NumeroTermo, h.Recibo, h.VidaUtil, h.Motivo, "
        "CASE h.Tipo WHEN 'F' THEN f.Unidade WHEN 'E' THEN e.Unidade WHEN 'I' THEN i.Unidade END, "
        "h.CA, COALESCE(uf.Patrimonio, ue.Patrimonio, ui.Patrimonio) IS NOT NULL, "
        "CASE h.Tipo WHEN 'F' THEN uf.Descricao WHEN 'E' THEN ue.Descricao WHEN 'I' THEN ui.Descricao END, "
        "COALESCE(CASE h.Tipo WHEN 'F' THEN f.Consumivel WHEN 'E' THEN e.Consumivel WHEN 'I' THEN i.Consumivel END = 'S', 0), "
        "CASE h.Tipo WHEN 'F' THEN f.UnitBase WHEN 'E' THEN e.UnitBase WHEN 'I' THEN i.UnitBase END "
        "FROM historicoenvios h "
        "LEFT JOIN itens f ON h.Tipo = 'F' AND f.Codigo = h.Codigo "
        "LEFT JOIN epi e ON h.Tipo = 'E' AND e.Codigo = h.Codigo "
        "LEFT JOIN insumos i ON h.Tipo = 'I' AND i.Codigo = h.Codigo "
        "LEFT JOIN indifer uf ON h.Tipo = 'F' AND uf.Codigo = h.Codigo AND uf.Patrimonio = h.Patrimonio "
        "LEFT JOIN indiepi ue ON h.Tipo = 'E' AND ue.Codigo = h.Codigo AND ue.Patrimonio = h.Patrimonio "
        "LEFT JOIN indiidi ui ON h.Tipo = 'I' AND ui.Codigo = h.Codigo AND ui.Patrimonio = h.Patrimonio "
        "WHERE h.Matricula = :m ORDER BY h.Data, h.Hora, h.Contador"),
        {{QStringLiteral("m"), matricula}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        HistoryRow r;
        r.data = q.value(0).toDate();
        r.hora = q.value(1).toTime();
        r.tipo = q.value(2).toString();
        r.codigo = q.value(3).toString();
        r.nome = q.value(4).toString();
        r.patrimonio = q.value(5).toString();
        r.contrato = q.value(6).toString();
        r.quantidade = q.value(7).toDouble();
        r.numeroTermo = q.value(8).toInt();
        r.recibo = q.value(9).toString();
        r.vidaUtil = q.value(10).toInt();
        r.motivo = q.value(11).toString();
        r.unidade = q.value(12).toString();
        r.ca = q.value(13).toString();
        r.unitFound = q.value(14).toBool();
        r.descricao = q.value(15).toString();
        r.consumivel = q.value(16).toBool();
        r.ultimoValor = q.value(17).toDouble();
        out << r;
    }
    if (withValues)
        applyLastPurchases(m_db, out, [](const HistoryRow &r) {
            // A letter that matches no kind gives a null QChar, which equals no kind's letter, so
            // such a row is left out of the price lookup.
            const ItemKind *k = itemkind::fromLetter(r.tipo);
            return k ? k->letter : QChar();
        });
    return out;
}

QList<KitRow> EmployeeCustody::kit(const ItemKind &kind, const QString &kitName, const QString &matricula, bool *ok)
{
    QList<KitRow> out;
    // Set before the early return: an employee without a kit is a successful read with no rows,
    // not a failure.
    if (ok)
        *ok = true;
    if (kitName.trimmed().isEmpty())
        return out;
    const ItemKindDelivery &d = itemkind::delivery(kind);
    const bool epi = kind.letter == QLatin1Char('E');
    // What he holds of a code is the sum of all his custody rows of it, whatever
    // their quantities.
    const QString held = QStringLiteral("(SELECT COALESCE(SUM(s.Quantidade), 0) FROM %1 s "
                                        "WHERE s.Matricula = :m AND s.Codigo = k.%2)")
                             .arg(kind.custodyTable, d.kitCodeColumn);
    // EPI lines are grouped by code and by tipo, because the same number can stand for an article
    // in epi or for a group in grupoepi. Code 10 with an empty tipo and code 10 with "G" remain
    // two lines, each with its own name and kit quantity. The held sum looks at the code alone, so
    // both show the same figure. The other kinds select an empty string as tipo, which keeps the
    // column positions equal for the loop below.
    const QString sql = epi
        ? QStringLiteral("SELECT k.EPI, CASE WHEN COALESCE(k.tipo, '') <> '' THEN g.grupo ELSE c.Nome END, "
                         "COALESCE(k.tipo, ''), SUM(k.Quantidade), %1 "
                         "FROM kit_epi k LEFT JOIN epi c ON c.Codigo = k.EPI LEFT JOIN grupoepi g ON g.codigo = k.EPI "
                         "WHERE k.NomeKit = :kit GROUP BY k.EPI, COALESCE(k.tipo, '') ORDER BY k.EPI")
              .arg(held)
        : QStringLiteral("SELECT k.%1, c.Nome, '', SUM(k.Quantidade), %2 "
                         "FROM %3 k LEFT JOIN %4 c ON c.Codigo = k.%1 "
                         "WHERE k.NomeKit = :kit GROUP BY k.%1 ORDER BY k.%1")
              .arg(d.kitCodeColumn, held, d.kitTable, kind.catalogue);
    db::Query q(m_db);
    const bool read = q.run(sql, {{QStringLiteral("m"), matricula}, {QStringLiteral("kit"), kitName}});
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        KitRow r;
        r.codigo = q.value(0).toString();
        r.nome = q.value(1).toString();
        r.tipo = q.value(2).toString();
        r.qtKit = q.value(3).toDouble();
        // The cut comes after the sum: two custody rows of 1.5 give 3, while a total of 2.7 gives
        // 2.
        r.qtPoder = int(q.value(4).toDouble()); // its integer part
        out << r;
    }
    return out;
}

} // namespace tav::employees
