/*
 * Answers how much text a column holds and whether a typed text fits it. A question goes through
 * textColumns(), which serves a table from a shared cache or reads the columns of the whole table
 * from information_schema and keeps them. textRefusal() turns the limit into a message, and an
 * unknown limit yields no refusal, so a failed schema read does not block a recording.
 */
#include "data/module/ColumnLimits.h"

#include "data/Db.h"

#include <QHash>
#include <QMutex>
#include <QVariant>

namespace tav::dm {

namespace {

using Columns = QHash<QString, TextLimit>; // lower-case column name

QMutex g_mutex;
QHash<QString, Columns> g_tables; // "connection|database|table" (lower case)

// The same table reached through another connection or database has its own entry, since its
// columns may differ there.
QString cacheKey(const QSqlDatabase &db, const QString &table)
{
    return db.connectionName() + QLatin1Char('|') + db.databaseName().toLower() + QLatin1Char('|') + table.toLower();
}

// An empty character set counts as accepting, so a column that reports none is not refused for an
// emoji.
bool takesFourByteChars(const QString &charset)
{
    return charset.isEmpty() || charset.startsWith(QLatin1String("utf8mb4")) || charset.startsWith(QLatin1String("utf16"))
        || charset.startsWith(QLatin1String("utf32"));
}

// The table's text columns, read from the server the first time only. A failed read
// is not kept, so a later call tries again.
bool textColumns(QSqlDatabase db, const QString &table, Columns *out)
{
    const QString key = cacheKey(db, table);
    {
        // The lock covers the cache look-up and, later, the insert, but not the query between
        // them. Two threads may both read the same table; the second insert then replaces the
        // first.
        QMutexLocker lock(&g_mutex);
        auto it = g_tables.constFind(key);
        if (it != g_tables.cend()) {
            *out = it.value();
            return true;
        }
    }
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT COLUMN_NAME, CHARACTER_MAXIMUM_LENGTH, CHARACTER_SET_NAME "
                              "FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = DATABASE() "
                              "AND LOWER(TABLE_NAME) = :t AND CHARACTER_MAXIMUM_LENGTH IS NOT NULL"),
               {{QStringLiteral("t"), table.toLower()}}))
        return false;
    Columns cols;
    while (q.next()) {
        TextLimit l;
        l.known = true;
        // The server reports up to 4294967295 for a LONGTEXT, which does not fit an int; the cap
        // keeps the value positive.
        l.maxLength = int(qMin<qint64>(q.value(1).toLongLong(), 1 << 30));
        l.fourByteChars = takesFourByteChars(q.value(2).toString().toLower());
        if (l.maxLength > 0)
            cols.insert(q.value(0).toString().toLower(), l);
    }
    QMutexLocker lock(&g_mutex);
    // A table without text columns is kept too, as an empty map, so it is not queried again.
    g_tables.insert(key, cols);
    *out = cols;
    return true;
}

// QString holds UTF-16, where a character above U+FFFF takes two surrogates; finding one is
// enough.
bool hasFourByteChar(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}

} // namespace

TextLimit textLimit(QSqlDatabase db, const QString &table, const QString &column)
{
    Columns cols;
    if (!textColumns(db, table, &cols))
        return {};
    return cols.value(column.toLower());
}

QString textRefusal(QSqlDatabase db, const QString &table, const QString &column, const QString &text,
                    const QString &label)
{
    if (text.isEmpty())
        return QString();
    const TextLimit l = textLimit(db, table, column);
    if (!l.known)
        return QString();
    const QString name = label.isEmpty() ? column : label;
    if (!l.fourByteChars && hasFourByteChar(text))
        return QStringLiteral("O campo \"%1\" tem um caractere que o banco de dados não aceita (como um emoji).").arg(name);
    // The server counts characters, a four-byte one as one.
    const qsizetype length = text.toUcs4().size();
    // Sixty emojis are 120 QChars but 60 code points, so they pass in a utf8mb4 column of 60.
    if (length > l.maxLength)
        return QStringLiteral("O campo \"%1\" aceita no máximo %2 caracteres (foram digitados %3).")
            .arg(name)
            .arg(l.maxLength)
            .arg(length);
    return QString();
}

QString textRefusal(QSqlDatabase db, const QString &table, const QList<FieldText> &fields)
{
    for (const FieldText &f : fields) {
        const QString r = textRefusal(db, table, f.column, f.text, f.label);
        if (!r.isEmpty())
            return r;
    }
    return QString();
}

void forgetColumnLimits()
{
    QMutexLocker lock(&g_mutex);
    g_tables.clear();
}

} // namespace tav::dm
