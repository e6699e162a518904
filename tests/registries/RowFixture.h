#pragma once
// Inserts a row into any table with the given columns, filling its other required
// columns with made-up values (numbers, dates, texts), so a test can seed every table
// of a list without knowing each one's shape.
#include "data/Db.h"

#include <QDate>
#include <QDebug>
#include <QHash>
#include <QPair>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariantMap>

namespace tav::test {

inline bool insertRow(QSqlDatabase db, const QString &table, const QVariantMap &values)
{
    static int serial = 1000;
    // The required columns of each table, read once; information_schema may ask to be
    // prepared again while other tests create databases, so the read is retried.
    static QHash<QString, QList<QPair<QString, QString>>> required;
    const QString cacheKey = db.databaseName() + QLatin1Char('.') + table;
    if (!required.contains(cacheKey)) {
        QList<QPair<QString, QString>> list;
        bool read = false;
        for (int attempt = 0; attempt < 5 && !read; ++attempt) {
            db::Query cols(db);
            read = cols.run(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                           "WHERE table_schema = DATABASE() AND table_name = :t AND is_nullable = 'NO' "
                                           "AND column_default IS NULL AND extra NOT LIKE '%auto_increment%'"),
                            {{QStringLiteral("t"), table}});
            if (!read) {
                qWarning() << "columns of" << table << cols.lastError().text();
                continue;
            }
            while (cols.next())
                list << qMakePair(cols.value(0).toString(), cols.value(1).toString());
        }
        if (!read)
            return false;
        required.insert(cacheKey, list);
    }
    QStringList names, marks;
    QVariantMap binds;
    int i = 0;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString m = QStringLiteral("f%1").arg(i++);
        names << db::quoteIdentifier(it.key());
        marks << QLatin1Char(':') + m;
        binds.insert(m, it.value());
    }
    for (const auto &column : required.value(cacheKey)) {
        const QString col = column.first;
        bool given = false;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            given = given || it.key().compare(col, Qt::CaseInsensitive) == 0;
        if (given)
            continue;
        const QString type = column.second;
        const QString m = QStringLiteral("f%1").arg(i++);
        names << db::quoteIdentifier(col);
        marks << QLatin1Char(':') + m;
        ++serial;
        if (type.contains(QLatin1String("int")) || type == QLatin1String("double"))
            binds.insert(m, serial);
        else if (type == QLatin1String("date") || type == QLatin1String("datetime"))
            binds.insert(m, QDate(2020, 1, 1).addDays(serial % 3000));
        else if (type == QLatin1String("time"))
            binds.insert(m, QStringLiteral("10:%1:00").arg(serial % 60, 2, 10, QLatin1Char('0')));
        else
            binds.insert(m, QString::number(serial));
    }
    db::Query ins(db);
    const bool ok = ins.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(db::quoteIdentifier(table), names.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                            binds);
    if (!ok)
        qWarning() << table << ins.lastError().text();
    return ok;
}

} // namespace tav::test
