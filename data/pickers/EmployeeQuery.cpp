/*
 * Finds employees by part of one column and attaches the number of overdue items to each. There
 * are two routes: list asks the server for every search, while loadRoster reads all employees once
 * and filterRoster then searches that copy in memory. Both pass their rows through keep, which
 * fills in the count and applies the overdue filter. The counts come from loadOverdueCounts and
 * are shared by both routes; they are loaded on first need and stay until that method is called
 * again.
 */
#include "data/pickers/EmployeeQuery.h"

#include "data/Db.h"
#include "platform/Clock.h"

#include <QVariant>

namespace tav {

EmployeeQuery::EmployeeQuery(QSqlDatabase db) : m_db(std::move(db)) {}

// The order matters: filterRoster uses a column's position here as the index into RosterRow::keys,
// which loadRoster fills in the same order.
const QStringList &EmployeeQuery::sortColumns()
{
    static const QStringList cols = {QStringLiteral("matricula"), QStringLiteral("Nome"),
                                     QStringLiteral("Cargo"), QStringLiteral("Setor")};
    return cols;
}

// Returns the spelling held in sortColumns, whatever the case of the argument: "NOME" gives
// "Nome". The result is therefore always one of the four names, which lets list put it into the
// SQL text, where a column name cannot be a bound value.
QString EmployeeQuery::sortColumnFor(const QString &field)
{
    for (const QString &c : sortColumns()) {
        if (c.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    }
    return QStringLiteral("Nome");
}

QString EmployeeQuery::key(const QString &matricula)
{
    // The server groups numbers ignoring case and trailing blanks; so does the look-up.
    QString k = matricula.toUpper();
    while (k.endsWith(QLatin1Char(' ')))
        k.chop(1);
    return k;
}

bool EmployeeQuery::loadOverdueCounts(const QDate &today)
{
    struct Custody {
        const char *table;
        const char *returnDate;
        const char *life;
    };
    // Fixed names; the useful life ends at DATE_ADD(Data, life days), a real date even
    // across a month end. A life of 0 or none never ends.
    static const Custody tables[] = {
        {"envioepi", "Dtdevolver", "VidaUtil"},
        {"envioferramenta", "Dtdevolver", "VidaUtil"},
        {"saidainsumos", "DtDevolver", "vidautil"},
    };
    // Counts are gathered here and swapped in at the end, so counts from an earlier call are
    // replaced, not added to.
    QHash<QString, int> counts;
    bool allOk = true;
    for (const Custody &t : tables) {
        // One plain scan: a row meeting both conditions counts twice. No index: one on
        // Matricula would tempt the server into a row look-up per row for the grouping.
        const QString sql = QStringLiteral(
            "SELECT Matricula, SUM((CASE WHEN %2 <= :hoje THEN 1 ELSE 0 END) + "
            "(CASE WHEN %3 > 0 AND DATE_ADD(Data, INTERVAL %3 DAY) <= :hoje THEN 1 ELSE 0 END)) "
            "FROM %1 USE INDEX () "
            "WHERE %2 <= :hoje OR (%3 > 0 AND DATE_ADD(Data, INTERVAL %3 DAY) <= :hoje) GROUP BY Matricula")
                                .arg(QLatin1String(t.table), QLatin1String(t.returnDate), QLatin1String(t.life));
        db::Query q(m_db);
        if (!q.run(sql, {{QStringLiteral("hoje"), today}})) {
            allOk = false;
            continue;
        }
        while (q.next())
            counts[key(q.value(0).toString())] += q.value(1).toInt();
    }
    m_counts = std::move(counts);
    // Set even when a table failed, so the partial counts are used without a new attempt until the
    // next explicit call.
    m_loaded = true;
    return allOk;
}

int EmployeeQuery::overdueCount(const QString &matricula) const { return m_counts.value(key(matricula), 0); }

QList<EmployeeRow> EmployeeQuery::list(const EmployeeFilter &f)
{
    QList<EmployeeRow> rows;
    if (f.countOverdue && !m_loaded)
        loadOverdueCounts(tav::today());
    const QString col = sortColumnFor(f.sortColumn);
    QString sql = QStringLiteral("SELECT Matricula, Nome, Cargo, Setor FROM empregados WHERE %1 LIKE :vNome")
                      .arg(col);
    if (!f.showDismissed)
        sql += QStringLiteral(" AND Dt_Demissao IS NULL");
    // The NULL test is needed because NULL <> 'S' is not true in SQL; without it, employees with
    // no flag would vanish from the list.
    if (!f.showInactive)
        sql += QStringLiteral(" AND (Inativo IS NULL OR Inativo <> :vinativo)");
    sql += QStringLiteral(" ORDER BY %1, Matricula").arg(col);
    QVariantMap binds{{QStringLiteral("vNome"),
                       QString(QLatin1Char('%') + f.text.trimmed().toUpper() + QLatin1Char('%'))}};
    // Bound only when the placeholder is in the statement, under the same condition that added it
    // above.
    if (!f.showInactive)
        binds.insert(QStringLiteral("vinativo"), QStringLiteral("S"));
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return rows;
    while (q.next()) {
        EmployeeRow r;
        r.matricula = q.value(0).toString();
        r.nome = q.value(1).toString();
        r.cargo = q.value(2).toString();
        r.setor = q.value(3).toString();
        if (keep(f, r))
            rows.push_back(std::move(r));
    }
    return rows;
}

// Writes r.vencido before testing it. With the count off it is 0 for everyone, so OnlyOverdue
// rejects every row and OnlyNotOverdue accepts every row.
bool EmployeeQuery::keep(const EmployeeFilter &f, EmployeeRow &r) const
{
    r.vencido = f.countOverdue ? overdueCount(r.matricula) : 0;
    if (f.overdue == OverdueFilter::OnlyOverdue && r.vencido <= 0)
        return false;
    if (f.overdue == OverdueFilter::OnlyNotOverdue && r.vencido > 0)
        return false;
    return true;
}

QString EmployeeQuery::collationKey(const QString &text)
{
    // The tables' collation compares letters without accents, upper-cased.
    QString d = text.normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(d.size());
    for (QChar c : std::as_const(d)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out.append(c.toUpper());
    }
    return out;
}

bool EmployeeQuery::loadRoster()
{
    db::Query q(m_db);
    q.setForwardOnly(true);
    // The two flags arrive as 0 or 1. COALESCE turns the NULL from comparing an empty Inativo into
    // 0, meaning not inactive.
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Cargo, Setor, Dt_Demissao IS NOT NULL, "
                              "COALESCE(Inativo = :vinativo, 0) FROM empregados ORDER BY Nome, Matricula"),
               {{QStringLiteral("vinativo"), QStringLiteral("S")}}))
        return false;
    QVector<RosterRow> roster;
    while (q.next()) {
        RosterRow r;
        r.row.matricula = q.value(0).toString();
        r.row.nome = q.value(1).toString();
        r.row.cargo = q.value(2).toString();
        r.row.setor = q.value(3).toString();
        r.dismissed = q.value(4).toInt() != 0;
        r.inactive = q.value(5).toInt() != 0;
        // Computed once per load, so that a keystroke only compares ready-made keys.
        r.keys[0] = collationKey(r.row.matricula);
        r.keys[1] = collationKey(r.row.nome);
        r.keys[2] = collationKey(r.row.cargo);
        r.keys[3] = collationKey(r.row.setor);
        roster.push_back(std::move(r));
    }
    // Replaced only after a successful read; a failed one returns earlier and leaves the old
    // roster in use.
    m_roster = std::move(roster);
    m_rosterLoaded = true;
    return true;
}

// Does not read the roster itself: before loadRoster has succeeded, the result is empty.
QList<EmployeeRow> EmployeeQuery::filterRoster(const EmployeeFilter &f)
{
    if (f.countOverdue && !m_loaded)
        loadOverdueCounts(tav::today());
    const int col = int(sortColumns().indexOf(sortColumnFor(f.sortColumn)));
    const QString needle = collationKey(f.text.trimmed());
    // Pointers avoid copying rows that are only being sorted. They hold because m_roster is not
    // changed before the function returns.
    QVector<const RosterRow *> hits;
    hits.reserve(m_roster.size());
    for (const RosterRow &r : std::as_const(m_roster)) {
        if ((!f.showDismissed && r.dismissed) || (!f.showInactive && r.inactive))
            continue;
        if (!needle.isEmpty() && !r.keys[col].contains(needle))
            continue;
        hits.push_back(&r);
    }
    std::stable_sort(hits.begin(), hits.end(), [col](const RosterRow *a, const RosterRow *b) {
        const int c = a->keys[col].compare(b->keys[col]);
        // Equal values are ordered by number, compared as text, so "10" comes before "9".
        return c != 0 ? c < 0 : a->keys[0] < b->keys[0];
    });
    QList<EmployeeRow> rows;
    rows.reserve(hits.size());
    for (const RosterRow *r : std::as_const(hits)) {
        // Copied because keep writes the count into the row, and the roster must stay as loaded.
        EmployeeRow row = r->row;
        if (keep(f, row))
            rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tav
