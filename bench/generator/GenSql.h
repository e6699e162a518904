#pragma once
// What the generator's parts share to write their rows: values written in as literals
// (the generator's own values only, never outside input), a column read whole, and
// multi-row INSERTs of about 1 MB.
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::bench::gen {

// A quoted literal, quotes and backslashes escaped.
QString S(const QString &v);
// A date as such a literal, yyyy-mm-dd.
inline QString D(const QDate &d) { return S(d.toString(Qt::ISODate)); }
// The first column of every row of the statement; empty on failure.
QStringList column(QSqlDatabase db, const QString &sql);

// Rows gathered into one INSERT, sent when it reaches about 1 MB (and by flush). The
// first failure is kept: once one failed, add and flush answer false.
class Batch {
public:
    Batch(QSqlDatabase db, const QString &head) : m_db(db), m_head(head) {}
    bool add(const QStringList &vals);
    bool flush();
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_head, m_buf, m_error;
};

} // namespace tav::bench::gen
