/*
 * Writes generated rows as literal SQL: S quotes the values, Batch joins them into one growing
 * multi-row INSERT and sends it once it is large, and column reads back lists of keys to pick
 * from. A caller ends with flush, since rows still buffered go nowhere otherwise.
 */
#include "bench/generator/GenSql.h"

#include <QSqlError>
#include <QSqlQuery>

namespace tav::bench::gen {

QString S(const QString &v)
{
    QString out;
    out.reserve(v.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : v) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QStringList column(QSqlDatabase db, const QString &sql)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool Batch::add(const QStringList &vals)
{
    m_buf += (m_buf.isEmpty() ? m_head : QStringLiteral(",")) + QLatin1Char('(') + vals.join(QLatin1Char(',')) + QLatin1Char(')');
    return m_buf.size() < (1 << 20) || flush();
}

bool Batch::flush()
{
    if (m_buf.isEmpty())
        return m_error.isEmpty();
    QSqlQuery q(m_db);
    if (!q.exec(m_buf) && m_error.isEmpty())
        m_error = q.lastError().text();
    // Cleared after a failure too, so a refused batch is not sent again.
    m_buf.clear();
    return m_error.isEmpty();
}

} // namespace tav::bench::gen
