/*
 * Reads and changes tool, EPI and miscellaneous kits in MySQL tables: kitferramentas holds the kit
 * names and one line table per kind holds the items. tablesOf maps a kind to its table and column
 * names, from which the shared statements are built. An EPI line also has tipo, NULL for a single
 * item and 'G' for a group, and this is part of the line's identity. Changes to an existing kit
 * run through underKitLock, which takes the kit row before touching the lines, so two changes to
 * one kit follow one another. Reads run without that lock.
 */
#include "registries/kits/Kits.h"

#include "data/Columns.h"
#include "data/Db.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/UnitSteps.h"

namespace tav::kits {
namespace {

// Each kind's tables, from code only.
struct KindTables {
    const char *lines;     // descricaokit / kit_epi / kit_insumos
    const char *code;      // Ferramenta / EPI / Insumo
    const char *catalogue; // itens / epi / insumos
    const char *purchase;  // the last purchase price (UltimoValor without UnitBase); a tie on
                           // the date goes to the highest Contador, as the data module reads it
};

// The purchase queries refer to the alias c, so a statement that uses them must select its
// catalogue table as c. A kind that is neither tool nor EPI gets the Insumo tables.
const KindTables &tablesOf(Kind k)
{
    static const KindTables f{"descricaokit", "Ferramenta", "itens",
                              "SELECT p.ValUnitario FROM aquisicoes p WHERE p.Item = c.Codigo AND p.Tipo = 'F' "
                              "AND p.Data IS NOT NULL ORDER BY p.Data DESC, p.Contador DESC LIMIT 1"};
    // Undated EPI purchases are not filtered out, unlike in the other two kinds. MySQL sorts NULL
    // last in descending order, so one of them counts only when no dated purchase exists.
    static const KindTables e{"kit_epi", "EPI", "epi",
                              "SELECT p.ValUnitario FROM aquisicoes p WHERE p.Item = c.Codigo AND p.Tipo = 'E' "
                              "ORDER BY p.Data DESC, p.Contador DESC LIMIT 1"};
    static const KindTables i{"kit_insumos", "Insumo", "insumos",
                              "SELECT p.ValUnitario FROM comprainsumos p WHERE p.Codigo = c.Codigo "
                              "AND p.Data IS NOT NULL ORDER BY p.Data DESC, p.Contador DESC LIMIT 1"};
    return k == Kind::Ferramenta ? f : k == Kind::EPI ? e : i;
}

// The item's value as the catalogue shows it: UnitBase when above 0, else the
// price of the last purchase.
QString unitValue(const KindTables &t)
{
    // With UnitBase 0 or NULL and a latest purchase at 12.50 the value is 12.50; with no purchase
    // at all it is 0.
    return QStringLiteral("CASE WHEN c.UnitBase > 0 THEN c.UnitBase ELSE COALESCE((%1), 0) END").arg(QLatin1String(t.purchase));
}

// Upper case to match the UPPER(...) on the column side in montaKit.
QString pattern(const QString &filter) { return registry::likeContains(filter.trimmed().toUpper()); }

// The line's condition: kit, code and, for EPIs, NULL or "G".
QString lineWhere(Kind kind)
{
    const KindTables &t = tablesOf(kind);
    QString w = QStringLiteral("NomeKit = :k AND %1 = :c").arg(QLatin1String(t.code));
    // The null-safe <=> is needed because a single EPI binds :t as NULL, and a plain = against
    // NULL matches no row. A group and a single EPI with the same code therefore stay two separate
    // lines.
    if (kind == Kind::EPI)
        w += QStringLiteral(" AND tipo <=> :t");
    return w;
}

// Goes with lineWhere: :t is bound only for EPIs, since the other kinds' statements have no such
// placeholder. A single EPI binds a typed null string.
QVariantMap lineBinds(Kind kind, const QString &kit, const Entry &e)
{
    QVariantMap b{{QStringLiteral("k"), kit}, {QStringLiteral("c"), e.codigo}};
    if (kind == Kind::EPI)
        b.insert(QStringLiteral("t"), e.grupo ? QVariant(QStringLiteral("G")) : QVariant(QMetaType(QMetaType::QString)));
    return b;
}

// A statement of a unit: false with *e set when it fails.
bool step(db::Query &q, const QString &sql, const QVariantMap &binds, QSqlError *e)
{
    if (q.run(sql, binds))
        return true;
    *e = q.lastError();
    return false;
}

// A read for a list: false with *error set (when asked for) when it fails.
bool read(db::Query &q, const QString &sql, const QVariantMap &binds, QString *error)
{
    if (q.run(sql, binds))
        return true;
    if (error)
        *error = db::errorText(q.lastError());
    return false;
}

// One unit with the kit row locked first: NoKit when the row is gone, else the
// outcome `work` sets (it returns false, *e set, on a failure).
Result underKitLock(QSqlDatabase db, const QString &kit, const std::function<bool(QSqlError *, Result::Outcome *)> &work)
{
    Result r;
    // Starts as Failed, so a statement that breaks off the unit needs to set only the error.
    Result::Outcome outcome = Result::Failed;
    db::inTransaction(db, [&](QSqlError *e) {
        bool found = false;
        if (!registry::lockRow(db, QStringLiteral("kitferramentas"), QStringLiteral("Kit"), kit, &found, e))
            return false;
        if (!found)
            return outcome = Result::NoKit, false;
        return work(e, &outcome);
    }, &r.error);
    r.outcome = outcome;
    return r;
}

// The kit's name in its three line tables.
const char *const kLineTables[] = {"kit_epi", "kit_insumos", "descricaokit"};

// Expects six columns in this order: kit, code, name, quantity, group mark, unit value. The
// SELECTs in lines and allLines must keep to it. The total is worked out here, not in SQL: 3
// pieces at 12.50 give 37.50.
Line readLine(const QSqlQuery &q)
{
    Line l;
    db::readFields(q, l.nomeKit, l.codigo, l.nome, l.quantidade, l.grupo, l.valor);
    l.totalKit = l.valor * l.quantidade;
    return l;
}

} // namespace

QString word(Kind kind)
{
    return kind == Kind::Ferramenta ? QStringLiteral("Ferramenta") : kind == Kind::EPI ? QStringLiteral("EPI") : QStringLiteral("Insumo");
}

// The text form is read back by parse, so the two must change together. The code has to be eight
// characters long for the round trip to work.
QString Entry::text() const
{
    return codigo + QLatin1Char(' ') + nome + (grupo ? QStringLiteral(" (GRUPO)") : QString());
}

// Splits by position: "00001234 LUVA (GRUPO)" gives the code from the first 8 characters and the
// name from position 9. The chop of 8 removes the space and the seven characters of "(GRUPO)",
// which leaves "LUVA".
Entry Entry::parse(const QString &text)
{
    Entry e;
    e.codigo = text.left(8);
    e.grupo = text.endsWith(QLatin1String("(GRUPO)"));
    e.nome = text.mid(9);
    if (e.grupo)
        e.nome.chop(8);
    return e;
}

// An empty list can mean no kits or a failed read; only *error tells them apart.
QStringList Kits::names(QString *error)
{
    QStringList out;
    db::Query q(m_db);
    if (!read(q, QStringLiteral("SELECT Kit FROM kitferramentas ORDER BY Kit"), {}, error))
        return out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// A query that fails also answers false.
bool Kits::exists(const QString &kit)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM kitferramentas WHERE Kit = :k"), {{QStringLiteral("k"), kit}}) && q.next();
}

// Fills the two sides of the kit editor: on the left the catalogue entries that match the filter
// and are not in the kit yet, on the right what the kit holds. The filter does not narrow the
// right side.
Lists Kits::montaKit(Kind kind, const QString &kit, const QString &filter, QString *error)
{
    Lists out;
    const KindTables &t = tablesOf(kind);
    const QVariantMap b{{QStringLiteral("k"), kit}, {QStringLiteral("f"), pattern(filter)}};
    QString left, right;
    if (kind == Kind::EPI) {
        // Groups first, then single EPIs, each by name.
        left = QStringLiteral(
            "SELECT 0 AS g, codigo, grupo AS nome FROM grupoepi g WHERE UPPER(grupo) LIKE :f "
            "AND NOT EXISTS (SELECT 1 FROM kit_epi l WHERE l.NomeKit = :k AND l.EPI = g.codigo AND l.tipo = 'G') "
            "UNION ALL SELECT 1, Codigo, Nome FROM epi c WHERE UPPER(Nome) LIKE :f "
            "AND NOT EXISTS (SELECT 1 FROM kit_epi l WHERE l.NomeKit = :k AND l.EPI = c.Codigo AND l.tipo IS NULL) "
            "ORDER BY g, nome");
        // The inner joins drop lines whose item is no longer in its catalogue; allLines keeps
        // those.
        right = QStringLiteral(
            "SELECT 0 AS g, l.EPI, g.grupo AS nome FROM kit_epi l JOIN grupoepi g ON g.codigo = l.EPI "
            "WHERE l.NomeKit = :k AND l.tipo = 'G' UNION ALL "
            "SELECT 1, l.EPI, c.Nome FROM kit_epi l JOIN epi c ON c.Codigo = l.EPI "
            "WHERE l.NomeKit = :k AND l.tipo IS NULL ORDER BY g, nome");
    } else {
        // The constant 1 takes the place of the group column, so these entries come out with grupo
        // false.
        left = QStringLiteral("SELECT 1, Codigo, Nome FROM %1 c WHERE UPPER(Nome) LIKE :f AND NOT EXISTS "
                              "(SELECT 1 FROM %2 l WHERE l.NomeKit = :k AND l.%3 = c.Codigo) ORDER BY Nome")
                   .arg(QLatin1String(t.catalogue), QLatin1String(t.lines), QLatin1String(t.code));
        right = QStringLiteral("SELECT 1, l.%3, c.Nome FROM %2 l JOIN %1 c ON c.Codigo = l.%3 WHERE l.NomeKit = :k "
                               "ORDER BY l.NomeKit, c.Nome")
                    .arg(QLatin1String(t.catalogue), QLatin1String(t.lines), QLatin1String(t.code));
    }
    auto fill = [&](const QString &sql, QList<Entry> &list, const QVariantMap &binds) {
        db::Query q(m_db);
        q.setForwardOnly(true);
        if (!read(q, sql, binds, error))
            return false;
        while (q.next())
            list.push_back({q.value(1).toString(), q.value(2).toString(), q.value(0).toInt() == 0});
        return true;
    };
    // The right list is read only after the left one succeeded, so an error from the first read is
    // not followed by a second query. The right statement has no :f, hence its own binds.
    if (fill(left, out.left, b))
        fill(right, out.right, {{QStringLiteral("k"), kit}});
    return out;
}

// Returns -1 when the line does not exist or the query fails, which keeps 0 free as a stored
// quantity.
double Kits::quantity(Kind kind, const QString &kit, const Entry &entry)
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE %2").arg(QLatin1String(tablesOf(kind).lines), lineWhere(kind)),
              lineBinds(kind, kit, entry))
        && q.next())
        return q.value(0).toDouble();
    return -1;
}

// Sets the quantity of an item in a kit, inserting the line if needed. An existing quantity is
// replaced, not increased: a line with 5 that is added again with 2 ends up with 2. A blank kit is
// answered before the permission, and both before any transaction starts.
Result Kits::add(Kind kind, const QString &kit, const Entry &entry, double quantidade, bool allowed)
{
    Result r;
    if (kit.trimmed().isEmpty())
        return r.outcome = Result::NoKit, r;
    if (!allowed)
        return r.outcome = Result::NotAllowed, r;
    const KindTables &t = tablesOf(kind);
    return underKitLock(m_db, kit, [&](QSqlError *e, Result::Outcome *outcome) {
        QVariantMap b = lineBinds(kind, kit, entry);
        db::Query line(m_db);
        if (!step(line, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 FOR UPDATE").arg(QLatin1String(t.lines), lineWhere(kind)), b, e))
            return false;
        // COUNT(*) yields a row even when nothing matches, so a missing row can only be a read
        // error.
        if (!line.next()) {
            *e = line.lastError();
            return false;
        }
        // Added after the count, whose statement has no :q placeholder.
        b.insert(QStringLiteral("q"), quantidade);
        db::Query w(m_db);
        // The count decides between UPDATE and INSERT, not the number of rows the UPDATE touched:
        // by default MySQL reports 0 for a row whose quantity stays the same, and that would lead
        // to a second line. EPIs need their own INSERT because of tipo.
        const QString sql = line.value(0).toLongLong() > 0
            ? QStringLiteral("UPDATE %1 SET Quantidade = :q WHERE %2").arg(QLatin1String(t.lines), lineWhere(kind))
            : kind == Kind::EPI ? QStringLiteral("INSERT INTO kit_epi (NomeKit, EPI, Quantidade, tipo) VALUES (:k, :c, :q, :t)")
                                : QStringLiteral("INSERT INTO %1 (NomeKit, %2, Quantidade) VALUES (:k, :c, :q)")
                                      .arg(QLatin1String(t.lines), QLatin1String(t.code));
        if (!step(w, sql, b, e))
            return false;
        *outcome = Result::Done;
        return true;
    });
}

// Deletes only the line with the same code and, for EPIs, the same tipo. When nothing matched the
// outcome is NotFound, yet the unit still ends normally.
Result Kits::remove(Kind kind, const QString &kit, const Entry &entry, bool allowed)
{
    Result r;
    if (kit.trimmed().isEmpty())
        return r.outcome = Result::NoKit, r;
    if (!allowed)
        return r.outcome = Result::NotAllowed, r;
    return underKitLock(m_db, kit, [&](QSqlError *e, Result::Outcome *outcome) {
        db::Query d(m_db);
        if (!step(d, QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(tablesOf(kind).lines), lineWhere(kind)),
                  lineBinds(kind, kit, entry), e))
            return false;
        *outcome = d.numRowsAffected() > 0 ? Result::Done : Result::NotFound;
        return true;
    });
}

Result Kits::create(const QString &kit)
{
    Result r;
    // Names are stored trimmed and in upper case: " kit solda " becomes "KIT SOLDA".
    const QString name = kit.trimmed().toUpper();
    if (name.isEmpty())
        return r.outcome = Result::NoKit, r;
    db::Query q(m_db);
    if (q.run(QStringLiteral("INSERT INTO kitferramentas (Kit) VALUES (:k)"), {{QStringLiteral("k"), name}}))
        r.outcome = Result::Done;
    else if (db::errorCode(q.lastError()) == 1062)
        r.outcome = Result::Duplicate;
    else
        r.error = db::errorText(q.lastError());
    return r;
}

// Renames the kit and carries its lines along in one unit. `from` is used exactly as passed, while
// `to` is trimmed and put in upper case. If both are then equal the answer is Done without
// touching the database.
Result Kits::rename(const QString &from, const QString &to)
{
    Result r;
    const QString name = to.trimmed().toUpper();
    if (name.isEmpty() || from.isEmpty())
        return r.outcome = Result::NoKit, r;
    if (name == from)
        return r.outcome = Result::Done, r;
    const QVariantMap b{{QStringLiteral("n"), name}, {QStringLiteral("o"), from}};
    r = underKitLock(m_db, from, [&](QSqlError *e, Result::Outcome *outcome) {
        db::Query up(m_db);
        // Run directly instead of through step, so that a duplicate name can be told from other
        // failures. The kit row goes first: a taken name stops the unit before any line has been
        // moved.
        if (!up.run(QStringLiteral("UPDATE kitferramentas SET Kit = :n WHERE Kit = :o"), b)) {
            if (db::errorCode(up.lastError()) == 1062)
                return *outcome = Result::Duplicate, false;
            *e = up.lastError();
            return false;
        }
        for (const char *table : kLineTables) {
            db::Query q(m_db);
            if (!step(q, QStringLiteral("UPDATE %1 SET NomeKit = :n WHERE NomeKit = :o").arg(QLatin1String(table)), b, e))
                return false;
        }
        *outcome = Result::Done;
        return true;
    });
    // Duplicate is an answer of its own, so error text left by the broken-off unit is dropped.
    if (r.outcome == Result::Duplicate)
        r.error.clear();
    return r;
}

// Removes the lines in the three line tables and then the kit itself in one unit, so that no line
// is left naming a deleted kit. A table without lines for this kit is not an error.
Result Kits::removeKit(const QString &kit)
{
    const QVariantMap b{{QStringLiteral("k"), kit}};
    return underKitLock(m_db, kit, [&](QSqlError *e, Result::Outcome *outcome) {
        for (const char *table : kLineTables) {
            db::Query q(m_db);
            if (!step(q, QStringLiteral("DELETE FROM %1 WHERE NomeKit = :k").arg(QLatin1String(table)), b, e))
                return false;
        }
        db::Query d(m_db);
        if (!step(d, QStringLiteral("DELETE FROM kitferramentas WHERE Kit = :k"), b, e))
            return false;
        *outcome = Result::Done;
        return true;
    });
}

// Lists the priced lines of one kit, or of all kits when `kit` is empty. The sort is by kit first,
// then by name or by code. Lines without a catalogue entry are left out by the joins.
QList<Line> Kits::lines(Kind kind, const QString &kit, bool byName, QString *error)
{
    QList<Line> out;
    const KindTables &t = tablesOf(kind);
    const QString where = kit.isEmpty() ? QString() : QStringLiteral(" AND l.NomeKit = :k");
    QString sql;
    if (kind == Kind::EPI) {
        // A UNION is sorted by result column, hence the numbers: 1 is the kit, 2 the code, 3 the
        // name. %2 puts the kit condition into both halves. A group takes its price from
        // grupoepi.valor, a single EPI from unitValue.
        sql = QStringLiteral("SELECT l.NomeKit, l.EPI, c.Nome AS nome, l.Quantidade, 0, %1 FROM kit_epi l JOIN epi c "
                             "ON c.Codigo = l.EPI WHERE l.tipo IS NULL%2 UNION ALL "
                             "SELECT l.NomeKit, l.EPI, g.grupo, l.Quantidade, 1, COALESCE(g.valor, 0) FROM kit_epi l "
                             "JOIN grupoepi g ON g.codigo = l.EPI WHERE l.tipo = 'G'%2 ORDER BY 1, %3")
                  .arg(unitValue(t), where, byName ? QStringLiteral("3") : QStringLiteral("2"));
    } else {
        sql = QStringLiteral("SELECT l.NomeKit, l.%1, c.Nome, l.Quantidade, 0, %2 FROM %3 l JOIN %4 c ON c.Codigo = l.%1 "
                             "WHERE 1 = 1%5 ORDER BY l.NomeKit, %6")
                  .arg(QLatin1String(t.code), unitValue(t), QLatin1String(t.lines), QLatin1String(t.catalogue), where,
                       byName ? QStringLiteral("c.Nome") : QStringLiteral("l.") + QLatin1String(t.code));
    }
    db::Query q(m_db);
    q.setForwardOnly(true);
    QVariantMap b;
    // :k is bound only when the condition holding it was added above.
    if (!kit.isEmpty())
        b.insert(QStringLiteral("k"), kit);
    if (!read(q, sql, b, error))
        return out;
    while (q.next())
        out << readLine(q);
    return out;
}

// Unlike lines, this keeps lines whose item has left the catalogue: the LEFT JOINs give them an
// empty name and the value 0. The tipo tests stand in the ON clauses, so a group's code cannot
// pick up a single EPI with the same code. The order is by code.
QList<Line> Kits::allLines(Kind kind, const QString &kit, QString *error)
{
    QList<Line> out;
    const KindTables &t = tablesOf(kind);
    QString sql;
    if (kind == Kind::EPI)
        sql = QStringLiteral("SELECT l.NomeKit, l.EPI, CASE WHEN l.tipo = 'G' THEN g.grupo ELSE c.Nome END, l.Quantidade, "
                             "l.tipo = 'G', CASE WHEN l.tipo = 'G' THEN COALESCE(g.valor, 0) WHEN c.Codigo IS NULL THEN 0 "
                             "ELSE %1 END FROM kit_epi l LEFT JOIN epi c ON c.Codigo = l.EPI AND l.tipo IS NULL "
                             "LEFT JOIN grupoepi g ON g.codigo = l.EPI AND l.tipo = 'G' WHERE l.NomeKit = :k ORDER BY l.NomeKit, l.EPI")
                  .arg(unitValue(t));
    else
        sql = QStringLiteral("SELECT l.NomeKit, l.%1, c.Nome, l.Quantidade, 0, CASE WHEN c.Codigo IS NULL THEN 0 ELSE %2 END "
                             "FROM %3 l LEFT JOIN %4 c ON c.Codigo = l.%1 WHERE l.NomeKit = :k ORDER BY l.NomeKit, l.%1")
                  .arg(QLatin1String(t.code), unitValue(t), QLatin1String(t.lines), QLatin1String(t.catalogue));
    db::Query q(m_db);
    if (!read(q, sql, {{QStringLiteral("k"), kit}}, error))
        return out;
    while (q.next())
        out << readLine(q);
    return out;
}

} // namespace tav::kits
