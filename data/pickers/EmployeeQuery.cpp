#include "data/pickers/EmployeeQuery.h"

#include "data/Db.h"
#include "platform/Clock.h"

#include <QVariant>

namespace tav {

EmployeeQuery::EmployeeQuery(QSqlDatabase db) : m_db(std::move(db)) {}

const QStringList &EmployeeQuery::sortColumns()
{
    static const QStringList cols = {QStringLiteral("matricula"), QStringLiteral("Nome"),
                                     QStringLiteral("Cargo"), QStringLiteral("Setor")};
    return cols;
}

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
    QHash<QString, int> counts;
    bool allOk = true;
    for (const Custody &t : tables) {
        const QString sql = QStringLiteral(
            "SELECT Matricula, "
            "SUM(CASE WHEN %2 IS NOT NULL AND %2 <= :hoje THEN 1 ELSE 0 END) + "
            "SUM(CASE WHEN %3 > 0 AND DATE_ADD(Data, INTERVAL %3 DAY) <= :hoje THEN 1 ELSE 0 END) "
            "FROM %1 WHERE Matricula IS NOT NULL "
            "AND ((%2 IS NOT NULL AND %2 <= :hoje) OR (%3 > 0 AND DATE_ADD(Data, INTERVAL %3 DAY) <= :hoje)) "
            "GROUP BY Matricula")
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
    if (!f.showInactive)
        sql += QStringLiteral(" AND (Inativo IS NULL OR Inativo <> :vinativo)");
    sql += QStringLiteral(" ORDER BY %1, Matricula").arg(col);
    QVariantMap binds{{QStringLiteral("vNome"),
                       QString(QLatin1Char('%') + f.text.trimmed().toUpper() + QLatin1Char('%'))}};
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
        if (f.countOverdue)
            r.vencido = overdueCount(r.matricula);
        if (f.overdue == OverdueFilter::OnlyOverdue && r.vencido <= 0)
            continue;
        if (f.overdue == OverdueFilter::OnlyNotOverdue && r.vencido > 0)
            continue;
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace tav
