/*
 * Fills the catalogue from information_schema with two statements, then answers lookups by name
 * from memory. The first statement creates the table entries with their columns; the second
 * gathers the unique indexes, from which each entry gets its key. The order matters, because the
 * key choice also looks for a `rid` among the columns already read. Entries are filed under the
 * lower-case table name and keep the server's spelling inside.
 */
#include "data/module/Schema.h"

#include "data/Db.h"

#include <QMap>
#include <QSqlError>
#include <QVariant>

namespace tav::dm {

// The suffix test also takes in tinyblob, mediumblob and longblob. It is case-sensitive and relies
// on load() storing dataType in lower case.
bool ColumnInfo::isBlob() const { return dataType.endsWith(QLatin1String("blob")) || dataType == QLatin1String("binary") || dataType == QLatin1String("varbinary"); }

bool ColumnInfo::isText() const
{
    return dataType.endsWith(QLatin1String("char")) || dataType.endsWith(QLatin1String("text"));
}

int TableInfo::indexOf(const QString &c) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(c, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ColumnInfo *TableInfo::column(const QString &n) const
{
    const int i = indexOf(n);
    // Points into `columns`, so it holds only until that vector is changed.
    return i < 0 ? nullptr : &columns[i];
}

bool SchemaCatalogue::load(QSqlDatabase db, const QStringList &tables, QString *error)
{
    QString filter;
    QVariantMap binds;
    if (!tables.isEmpty()) {
        QStringList ph;
        for (int i = 0; i < tables.size(); ++i) {
            // Only placeholders enter the SQL, the names travel as binds: two tables give
            // ":t0,:t1". Both statements reuse this filter.
            ph << QStringLiteral(":t%1").arg(i);
            binds.insert(QStringLiteral("t%1").arg(i), tables[i].toLower());
        }
        filter = QStringLiteral(" AND LOWER(TABLE_NAME) IN (%1)").arg(ph.join(QLatin1Char(',')));
    }
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, "
                              "IS_NULLABLE, EXTRA FROM information_schema.COLUMNS "
                              "WHERE TABLE_SCHEMA = DATABASE()%1 ORDER BY TABLE_NAME, ORDINAL_POSITION")
                   .arg(filter),
               binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    while (q.next()) {
        const QString t = q.value(0).toString();
        TableInfo &ti = m_tables[t.toLower()];
        ti.name = t;
        ColumnInfo c;
        c.name = q.value(1).toString();
        c.dataType = q.value(2).toString().toLower();
        c.maxLength = q.value(3).toInt();
        c.nullable = q.value(4).toString() == QLatin1String("YES");
        const QString extra = q.value(5).toString().toLower();
        c.autoIncrement = extra.contains(QLatin1String("auto_increment"));
        c.invisible = extra.contains(QLatin1String("invisible"));
        ti.columns << c;
    }
    db::Query k(db);
    // The comparison with 'PRIMARY' yields 1 or 0, so DESC puts the primary key first;
    // SEQ_IN_INDEX keeps a composite key's columns in index order.
    if (!k.run(QStringLiteral("SELECT TABLE_NAME, INDEX_NAME, COLUMN_NAME FROM information_schema.STATISTICS "
                              "WHERE TABLE_SCHEMA = DATABASE() AND NON_UNIQUE = 0%1 "
                              "ORDER BY TABLE_NAME, INDEX_NAME = 'PRIMARY' DESC, INDEX_NAME, SEQ_IN_INDEX")
                   .arg(filter),
               binds)) {
        if (error)
            *error = db::errorText(k.lastError());
        return false;
    }
    // table -> ordered unique indexes (PRIMARY first)
    QHash<QString, QList<QPair<QString, QStringList>>> uniques;
    while (k.next()) {
        auto &list = uniques[k.value(0).toString().toLower()];
        const QString idx = k.value(1).toString();
        // Rows of one index arrive together, so a new name starts a new entry: (PRIMARY, a),
        // (PRIMARY, b), (u, c) become PRIMARY [a, b] and u [c].
        if (list.isEmpty() || list.last().first != idx)
            list.append({idx, {}});
        list.last().second << k.value(2).toString();
    }
    for (auto it = m_tables.begin(); it != m_tables.end(); ++it) {
        TableInfo &ti = it.value();
        const auto list = uniques.value(it.key());
        if (!list.isEmpty() && list.first().first == QLatin1String("PRIMARY")) {
            ti.keyColumns = list.first().second;
        } else if (ti.indexOf(QStringLiteral("rid")) >= 0) {
            ti.keyColumns = {ti.columns[ti.indexOf(QStringLiteral("rid"))].name};
            ti.keyIsRid = true;
        } else if (!list.isEmpty()) {
            // First by index name; a table without any of the three keeps keyColumns empty.
            ti.keyColumns = list.first().second;
        }
    }
    if (error)
        error->clear();
    return true;
}

const TableInfo *SchemaCatalogue::table(const QString &name) const
{
    auto it = m_tables.constFind(name.toLower());
    return it == m_tables.cend() ? nullptr : &it.value();
}

} // namespace tav::dm
