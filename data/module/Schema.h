#pragma once
// What the server says about the tables: columns, types, the key by which a row is
// found. Read once for the whole database (two statements), so opening a dataset
// costs no statement of its own.
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav::dm {

struct ColumnInfo {
    QString name;
    QString dataType;  // information_schema DATA_TYPE: varchar, int, double, date, ...
    int maxLength = 0; // characters, for text
    bool nullable = true;
    bool autoIncrement = false;
    bool invisible = false;
    bool isBlob() const;
    bool isText() const;
};

struct TableInfo {
    QString name;
    QVector<ColumnInfo> columns;
    // Columns that identify a row: the primary key, else the invisible `rid`, else the
    // first unique key.
    QStringList keyColumns;
    bool keyIsRid = false;
    int indexOf(const QString &column) const; // case-insensitive, -1 when absent
    const ColumnInfo *column(const QString &name) const;
};

class SchemaCatalogue {
public:
    // Reads every table of the connection's database (or only `tables` when given).
    bool load(QSqlDatabase db, const QStringList &tables = {}, QString *error = nullptr);
    const TableInfo *table(const QString &name) const; // case-insensitive
    int tableCount() const { return m_tables.size(); }

private:
    QHash<QString, TableInfo> m_tables; // lower-case name
};

} // namespace tav::dm
