/*
 * Inserts test rows without the caller having to know a table's mandatory columns, and counts rows
 * by exact value. The insert asks information_schema which columns are NOT NULL without a default,
 * keeps the values given and makes up the others. Both helpers work on the connection of the
 * TestDatabase passed in.
 */
#pragma once
// Rows for the organisation tests: any table, the mandatory columns filled with
// made-up values, and exact counts whatever the collation says.
#include "data/Db.h"
#include "tests/support/TestDatabase.h"

#include <QDate>
#include <QSqlError>
#include <QVariantMap>
#include <QtDebug>

namespace tav::test {

inline bool insertRow(const TestDatabase &tdb, const QString &table, const QVariantMap &given)
{
    // One counter for the whole program, so made-up values keep changing from call to call and
    // from table to table.
    static int serial = 0;
    db::Query cols(tdb.db());
    if (!cols.run(QStringLiteral("SELECT column_name, data_type, character_maximum_length FROM information_schema.columns "
                                 "WHERE table_schema = DATABASE() AND table_name = :t AND is_nullable = 'NO' "
                                 "AND column_default IS NULL AND extra NOT LIKE '%auto_increment%' "
                                 "AND extra NOT LIKE '%INVISIBLE%'"),
                  {{QStringLiteral("t"), table}}))
        return false;
    QStringList names, marks;
    QVariantMap binds;
    int i = 0;
    // Each column gets the next number for both its mark and its bind, so the two must advance
    // together; the loop below carries on from the same i.
    for (auto it = given.cbegin(); it != given.cend(); ++it) {
        names << db::quoteIdentifier(it.key());
        marks << QStringLiteral(":g%1").arg(i);
        // An empty text is stored as empty, not as NULL.
        const QVariant v = it.value().typeId() == QMetaType::QString && it.value().toString().isEmpty()
            ? QVariant(QStringLiteral(""))
            : it.value();
        binds.insert(QStringLiteral("g%1").arg(i++), v);
    }
    while (cols.next()) {
        const QString col = cols.value(0).toString();
        bool there = false;
        // Column names ignore case in MySQL, so a given name in other capitals must not be added
        // twice.
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            there = there || it.key().compare(col, Qt::CaseInsensitive) == 0;
        if (there)
            continue;
        const QString type = cols.value(1).toString();
        const int width = cols.value(2).toInt();
        ++serial;
        names << db::quoteIdentifier(col);
        marks << QStringLiteral(":g%1").arg(i);
        // Text keeps the last digits that fit: serial 123 in a column of width 2 becomes 23.
        // Without a known width, 8 digits are kept.
        QVariant v;
        if (type.contains(QLatin1String("int")) || type == QLatin1String("double"))
            v = serial;
        else if (type.startsWith(QLatin1String("date")))
            v = QDate(2020, 1, 1);
        else
            v = QString::number(serial).right(width > 0 ? width : 8);
        binds.insert(QStringLiteral("g%1").arg(i++), v);
    }
    db::Query ins(tdb.db());
    const bool ok = ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(db::quoteIdentifier(table), names.join(','), marks.join(',')),
                            binds);
    if (!ok)
        qWarning() << table << ins.lastError().text();
    return ok;
}

// Rows whose column holds exactly value (BINARY: case and trailing blanks count).
inline qint64 holding(const TestDatabase &tdb, const QString &table, const QString &column, const QString &value)
{
    db::Query q(tdb.db());
    q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BINARY %2 = BINARY :v")
              .arg(db::quoteIdentifier(table), db::quoteIdentifier(column)),
          {{QStringLiteral("v"), value.isEmpty() ? QStringLiteral("") : value}});
    // -1 marks a query that gave no row, so a failure cannot pass for a count of zero.
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace tav::test
