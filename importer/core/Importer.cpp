/*
 * Turns the rows of a sheet into records of one table, or of the unit tables, and completes the
 * look-up tables those records name. Rows are first read as texts by field until the data ends,
 * then turned into keys and bound values, and refused rows are set aside before the transaction
 * starts. Inside it the look-ups come first, then the rows in table and key order, in batches that
 * fall back to single rows when refused. One Plan fixes the column order for both the SQL text and
 * the bound values, so the two must change together.
 */
#include "importer/core/Importer.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/module/Calculated.h"
#include "importer/core/CellText.h"

#include <QHash>
#include <QSet>
#include <memory>
#include <unordered_map>
#include <algorithm>

namespace tav::importer {

namespace {

// MySQL's error number for a duplicate entry on a unique key.
constexpr int kDuplicateKey = 1062;
// Kept below the server's limit; the Writer divides it by the bound columns of a row, so 30
// columns allow at most 2000 rows in a statement.
constexpr int kMaxPlaceholders = 60000; // the server takes 65535 per statement

// Fills on the left only and never shortens: "123" at width 8 gives "00000123", and a width of 0
// returns the key as it came.
QString padded(const QString &key, int width)
{
    return key.size() < width ? QString(width - key.size(), u'0') + key : key;
}

// The first character's length: two units for a character beyond U+FFFF, never half of it.
int firstCharSize(const QString &text)
{
    // Gives 0 for an empty text, so callers can pass the result to left() and mid() without a test
    // of their own.
    return text.size() >= 2 && text.at(0).isHighSurrogate() && text.at(1).isLowSurrogate() ? 2 : qMin(1, int(text.size()));
}

QString cut(const QString &text, int width)
{
    // Width 0 means no limit, as in the field tables.
    return width > 0 && text.size() > width ? text.left(width) : text;
}

// An empty text bound as a text, not as NULL.
QVariant textValue(const QString &s)
{
    return s.isNull() ? QVariant(QString(QStringLiteral(""))) : QVariant(s);
}

// A NULL that still carries the text type. In an upsert it makes COALESCE keep what the column
// already holds.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

// Units differ in two ways: their key has two columns, and their table is chosen row by row from
// the kind letter.
bool isUnits(const TableLayout &layout) { return layout.choice == Choice::Patrimonio; }

// The sheet holds only the checked fields, side by side in list order. With one key field and
// fields 2 and 3 checked out of 0 to 3, the result is 0, -1, 0+1, 2: unchecking a field moves all
// later ones a column to the left.
QVector<int> checkedColumns(const TableLayout &layout, const QVector<bool> &checked)
{
    // Field index -> sheet column (from 0), -1 when unchecked; key fields always count.
    QVector<int> col(layout.fields.size(), -1);
    int next = 0;
    for (int i = 0; i < layout.fields.size(); ++i)
        if (i < layout.keyFields || checked.value(i))
            col[i] = next++;
    return col;
}

// ---- what a row writes ------------------------------------------------------------

enum class Mode { Always, Coalesce, InsertOnly };

// With field >= 0 the column takes one placeholder per row; with -1 it takes none and its fixed
// value goes into the SQL text.
struct Column {
    QString name;
    Mode mode = Mode::Always;
    int field = -1;   // the field giving the value; -1: the fixed value
    QVariant fixed;
};

// Made once per import and shared by all rows. The order of columns decides the order of
// placeholders, so a Prepared's values must follow it, leaving out the fixed columns.
struct Plan {
    QString table;            // empty for units
    QStringList keyColumns;
    QVector<Column> columns;  // key columns first
};

Plan planFor(const TableLayout &layout, const QVector<bool> &checked)
{
    Plan p;
    p.table = layout.table;
    // Field 0 of the units is the kind letter. It picks the table and is not stored, so the key
    // columns come from fields 1 and 2.
    if (isUnits(layout)) {
        p.keyColumns = {QStringLiteral("Codigo"), QStringLiteral("Patrimonio")};
        p.columns.append({QStringLiteral("Codigo"), Mode::Always, 1, {}});
        p.columns.append({QStringLiteral("Patrimonio"), Mode::Always, 2, {}});
    } else {
        p.keyColumns = {layout.fields.at(0).column};
        p.columns.append({layout.fields.at(0).column, Mode::Always, 0, {}});
    }
    // Starts after the key fields, whose columns are already in the plan; naming a column twice
    // would make the INSERT invalid.
    for (int i = layout.keyFields; i < layout.fields.size(); ++i) {
        const Field &f = layout.fields.at(i);
        // A field dropped here is still read from the sheet if checked, so a look-up or the
        // description can use its text.
        if (!checked.value(i) || f.column.isEmpty() || f.rule == Rule::None)
            continue;
        // These rules make a value out of any cell, even an empty one, and so overwrite the
        // column. The others can give NULL and get Coalesce, which leaves an existing record's
        // value alone when the cell has nothing usable.
        const bool always = f.rule == Rule::Always || f.rule == Rule::Flag || f.rule == Rule::FirstChar
            || f.rule == Rule::SupplierCode;
        p.columns.append({f.column, always ? Mode::Always : Mode::Coalesce, i, {}});
    }
    if (layout.choice == Choice::Empregados) {
        // The flags every written employee gets; Autorizador keeps the cell when checked.
        for (const char *c : {"Inativo", "EnviaEmail", "egerente", "eencarregado", "esupervisor"})
            p.columns.append({QString::fromLatin1(c), Mode::Always, -1, QStringLiteral("N")});
        // Both columns may already have come from a checked field; the fixed value is added only
        // when they have not, so that no column appears twice.
        bool autorizador = false, empresa = false;
        for (const Column &c : std::as_const(p.columns)) {
            autorizador = autorizador || c.name == u"Autorizador";
            empresa = empresa || c.name == u"Empresa";
        }
        if (!autorizador)
            p.columns.append({QStringLiteral("Autorizador"), Mode::Always, -1, QStringLiteral("N")});
        if (!empresa) // required of a new employee; an existing one keeps its own
            p.columns.append({QStringLiteral("Empresa"), Mode::InsertOnly, -1, textValue(QString())});
    }
    return p;
}

// Gives the value to bind for one cell. A NULL of the column's type stands for "nothing usable
// here": an existing record keeps its value through COALESCE, while a new one is inserted with
// NULL.
QVariant valueOf(const Field &f, const QString &text)
{
    switch (f.rule) {
    case Rule::Key:
    case Rule::UnitKind:
    case Rule::Always:
        return textValue(cut(text, f.width));
    case Rule::NotEmpty:
    case Rule::Picture:
        return text.isEmpty() ? nullText() : QVariant(cut(text, f.width));
    case Rule::Date: {
        const auto d = toDate(text);
        return d ? QVariant(*d) : QVariant(QMetaType::fromType<QDate>());
    }
    case Rule::Whole: {
        const auto v = toWhole(text);
        return v ? QVariant(*v) : QVariant(QMetaType::fromType<int>());
    }
    case Rule::Real: {
        const auto v = toReal(text);
        return v ? QVariant(*v) : QVariant(QMetaType::fromType<double>());
    }
    case Rule::Flag:
        return text == u"S" ? QStringLiteral("S") : QStringLiteral("N");
    case Rule::FirstChar:
        return textValue(text.left(firstCharSize(text)));
    case Rule::SupplierCode:
        // Cut first, then padded: "12" gives "00012" and "1234567" gives "12345".
        return padded(text.left(5), 5);
    case Rule::None:
        break;
    }
    return {};
}

// Why a converted number or date cannot be stored (empty: it can). A text that did not
// convert leaves its column as it is and is not refused here.
QString refusedValue(const Field &f, const QVariant &v)
{
    // NULL covers both an empty cell and a text that did not convert; neither refuses the row.
    if (v.isNull())
        return QString();
    bool ok = true;
    QString why;
    if (f.rule == Rule::Date) {
        ok = values::isDate(v.toDate());
        why = values::invalidDate();
    } else if (f.rule == Rule::Real || f.rule == Rule::Whole) {
        // Money columns take values; the others count or measure.
        const bool money = f.column.compare(u"UnitBase", Qt::CaseInsensitive) == 0
            || f.column.compare(u"Salario", Qt::CaseInsensitive) == 0;
        // Money and other numbers have different accepted ranges, both decided by the shared value
        // checks rather than here.
        ok = money ? values::isValue(v.toDouble()) : values::isQuantityOrZero(v.toDouble());
        why = values::invalidValue();
    }
    return ok ? QString() : f.caption + QStringLiteral(": ") + why;
}

// A row ready to write.
struct Prepared {
    int sheetRow = 0;
    QString table;            // the unit table by the kind letter
    QString kind;             // units: "E", "F", "I"
    QVector<QVariant> keys;   // the key columns' values
    QString foldedKey;
    QString shownKey;         // Registro / the key named in messages
    QString descricao;
    QVector<QVariant> values; // by the plan's columns
};

// Units are named as code/asset, other records by their single key. Unlike foldedKey, this is the
// text as stored, for the lists handed back to the caller.
QString keyText(const Prepared &p)
{
    return p.keys.size() == 2 ? p.keys.at(0).toString() + u'/' + p.keys.at(1).toString() : p.keys.at(0).toString();
}

// ---- statements ---------------------------------------------------------------------

QString q(const QString &name) { return db::quoteIdentifier(name); }

struct Fail {
    QSqlError error;
    bool retryable() const { return db::isRetryable(error); }
};

// Prepared statements of one run, kept by their text: the batches of a table share
// one statement, prepared once.
class Statements {
public:
    explicit Statements(QSqlDatabase db) : m_db(db) {}

    // Returns a query owned by the cache, or null with *err set. The pointer holds only until the
    // next call, which may empty the cache, so finish reading one statement's rows before asking
    // for another.
    db::Query *prepared(const QString &sql, QSqlError *err)
    {
        auto it = m_cache.find(sql);
        if (it != m_cache.end())
            return it->second.get();
        auto query = std::make_unique<db::Query>(m_db);
        if (!query->prepare(sql)) {
            *err = query->lastError();
            return nullptr;
        }
        // Emptied before the new query is added, so the one being returned is not destroyed with
        // the rest.
        if (m_cache.size() > 16) // batch sizes are few; the look-ups' remainders vary
            m_cache.clear();
        return m_cache.emplace(sql, std::move(query)).first->second.get();
    }

    QSqlDatabase db() const { return m_db; }

private:
    QSqlDatabase m_db;
    std::unordered_map<QString, std::unique_ptr<db::Query>> m_cache;
};

// Runs sql with values bound by position (the placeholders are named :v0, :v1, ...).
bool runBound(Statements &st, const QString &sql, const std::function<void(db::Query &)> &bind, QSqlError *err,
              db::Query **out = nullptr)
{
    // The text is the cache key: calls share a prepared query only if their SQL matches to the
    // character, including the number of placeholders.
    db::Query *query = st.prepared(sql, err);
    if (!query)
        return false;
    bind(*query);
    if (!query->exec()) {
        *err = query->lastError();
        return false;
    }
    // The caller that asks for the query reads its rows and calls finish(), since the same query
    // will be run again from the cache.
    if (out)
        *out = query;
    return true;
}

// refusalHandled: the caller reads a refusal of this statement itself (a look-up value
// the server cannot compare or hold) and goes on, so the unit stays whole.
bool runBound(Statements &st, const QString &sql, const QVector<QVariant> &values, QSqlError *err,
              db::Query **out = nullptr, bool refusalHandled = false)
{
    return runBound(st, sql, [&values, refusalHandled](db::Query &q) {
        // Set on each run, true or false, so a query taken from the cache does not depend on how
        // it was last used.
        q.setRefusalHandled(refusalHandled);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
    }, err, out);
}

// Numbers continue from first, so several lists can stand in one statement: first 2 and count 3
// give "(:v2,:v3,:v4)". The count must be at least 1, because "()" is not a valid IN list.
QString placeholders(int first, int count)
{
    QString s;
    s.reserve(count * 6 + 2);
    s += u'(';
    for (int i = 0; i < count; ++i) {
        if (i)
            s += u',';
        s += QStringLiteral(":v") + QString::number(first + i);
    }
    s += u')';
    return s;
}

// The keys of rows that exist in table, folded. Keys are searched in lists, one list
// per key column (a list of pairs makes the server slow); the pairs are matched here.
bool existingKeys(Statements &st, const QString &table, const QStringList &keyColumns,
                  const QVector<const Prepared *> &rows, QSet<QString> *found, QSqlError *err)
{
    // Rows searched per statement. Units bind up to two lists of this length, far below the
    // placeholder limit.
    const int per = 1000;
    QStringList cols;
    for (const QString &k : keyColumns)
        cols << q(k);
    for (int start = 0; start < rows.size(); start += per) {
        const int n = qMin(per, int(rows.size() - start));
        QVector<QVector<QVariant>> lists(keyColumns.size());
        QVector<QSet<QString>> seen(keyColumns.size());
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < keyColumns.size(); ++c) {
                const QVariant &k = rows.at(start + i)->keys.at(c);
                // Values that fold alike are searched once. Each column has its own list and its
                // own set, so the lists can differ in length.
                const QString f = dm::calc::fold(k);
                if (!seen[c].contains(f)) {
                    seen[c].insert(f);
                    lists[c].append(k);
                }
            }
        QString sql = QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM ") + q(table)
            + QStringLiteral(" WHERE ");
        QVector<QVariant> values;
        for (int c = 0; c < keyColumns.size(); ++c) {
            if (c)
                sql += QStringLiteral(" AND ");
            sql += cols.at(c) + QStringLiteral(" IN ") + placeholders(values.size(), lists.at(c).size());
            values += lists.at(c);
        }
        db::Query *query = nullptr;
        if (!runBound(st, sql, values, err, &query))
            return false;
        // Two separate lists also find pairs nobody asked for: rows (1,A), (1,B) and (2,A) search
        // 1,2 and A,B, which returns (2,B) too if it exists. That does no harm, as callers look up
        // the whole folded pair of each row.
        while (query->next()) {
            QStringList parts;
            for (int c = 0; c < keyColumns.size(); ++c)
                parts << dm::calc::fold(query->value(c));
            // Must be joined exactly as importRows builds foldedKey, with the same separator and
            // column order, or existing records would not be recognised.
            found->insert(parts.join(QChar(0x1f)));
        }
        query->finish();
    }
    return true;
}

// A fixed value of the plan (our own constants, never a cell) as SQL text.
QString fixedLiteral(const QVariant &v)
{
    // This text goes into the SQL unescaped, so a new fixed value in planFor must also be handled
    // here; anything but "" would otherwise be written as 'N'.
    const QString t = v.toString();
    Q_ASSERT(t.isEmpty() || t == u"N");
    return t.isEmpty() ? QStringLiteral("''") : QStringLiteral("'N'");
}

// Columns taking a bound value per row.
int boundColumns(const Plan &plan)
{
    // Counts placeholders per row, the divisor for the batch size.
    int n = 0;
    for (const Column &c : plan.columns)
        n += c.field >= 0;
    return n;
}

// Builds one INSERT for several rows, numbering the placeholders straight through. Two bound
// columns and one fixed give, for two rows, "(:v0,:v1,'N'),(:v2,:v3,'N')". With upsert, rows whose
// key exists are updated instead of refused.
QString insertSql(const QString &table, const Plan &plan, int rows, bool upsert)
{
    QStringList cols;
    for (const Column &c : plan.columns)
        cols << q(c.name);
    QString sql = QStringLiteral("INSERT INTO ") + q(table) + QStringLiteral(" (") + cols.join(u',')
        + QStringLiteral(") VALUES ");
    sql.reserve(sql.size() + rows * plan.columns.size() * 8);
    int next = 0;
    for (int r = 0; r < rows; ++r) {
        sql += r ? QStringLiteral(",(") : QStringLiteral("(");
        for (int i = 0; i < plan.columns.size(); ++i) {
            if (i)
                sql += u',';
            const Column &c = plan.columns.at(i);
            if (c.field < 0)
                sql += fixedLiteral(c.fixed);
            else
                sql += QStringLiteral(":v") + QString::number(next++);
        }
        sql += u')';
    }
    if (upsert) {
        QStringList sets;
        for (const Column &c : plan.columns) {
            // Key columns identify the row, and InsertOnly values are meant for new records only,
            // so neither is touched in an existing one.
            if (plan.keyColumns.contains(c.name) || c.mode == Mode::InsertOnly)
                continue;
            const QString n = q(c.name);
            sets << (c.mode == Mode::Always ? n + QStringLiteral(" = VALUES(") + n + u')'
                                            : n + QStringLiteral(" = COALESCE(VALUES(") + n + QStringLiteral("), ") + n + u')');
        }
        // ON DUPLICATE KEY UPDATE needs at least one assignment; setting the key to itself changes
        // nothing.
        if (sets.isEmpty()) // only the key: keep the row as it is
            sets << q(plan.keyColumns.at(0)) + QStringLiteral(" = ") + q(plan.keyColumns.at(0));
        sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + sets.join(u',');
    }
    return sql;
}

// Writes the prepared rows and records each one's fate in the Result: written, listed as already
// there, or left out with a reason. It keeps references to the statements, layout, plan and
// options, which must outlive it.
class Writer {
public:
    Writer(Statements &st, const TableLayout &layout, const Plan &plan, const Options &o, Result *r)
        : m_st(st), m_db(st.db()), m_layout(layout), m_plan(plan), m_options(o), m_result(r)
    {
        // The smaller of the wanted batch and what the placeholder limit allows, but at least one
        // row, so that the loop in write() always moves on.
        m_batch = qMax(1, qMin(o.batchRows, kMaxPlaceholders / qMax(1, boundColumns(plan))));
    }

    // Writes rows (one table, ascending keys); false on an error that ends the run.
    bool write(const QString &table, const QVector<const Prepared *> &rows, QSqlError *err)
    {
        QVector<const Prepared *> todo;
        // With protect, existing records stay untouched and their rows are listed. Without it all
        // rows go to the upsert, and a later row with the same key updates what the earlier one
        // wrote.
        if (m_options.protect) {
            QSet<QString> found;
            if (!existingKeys(m_st, table, m_plan.keyColumns, rows, &found, err))
                return false;
            // Catches a key that occurs twice in the sheet itself: the first row is written and
            // the later ones are listed, though the table held no such record before.
            QSet<QString> seen;
            for (const Prepared *p : rows) {
                if (found.contains(p->foldedKey) || seen.contains(p->foldedKey))
                    list(*p);
                else {
                    seen.insert(p->foldedKey);
                    todo.append(p);
                }
            }
        } else {
            todo = rows;
        }
        for (int start = 0; start < todo.size(); start += m_batch) {
            const QVector<const Prepared *> batch = todo.mid(start, m_batch);
            if (!writeBatch(table, batch, err))
                return false;
        }
        return true;
    }

private:
    void list(const Prepared &p)
    {
        // The description is cut to 60 characters here, whatever width the field has.
        m_result->listed.append({p.shownKey, m_layout.kindWord, cut(p.descricao, 60)});
        m_result->listedKeys.append(keyText(p));
    }

    void written(const QVector<const Prepared *> &rows)
    {
        // Counts rows, not records: two rows upserting the same key add 2 and put the key in the
        // list twice.
        m_result->written += rows.size();
        for (const Prepared *p : rows)
            m_result->writtenKeys.append(keyText(*p));
    }

    bool insert(const QString &table, const QVector<const Prepared *> &rows, QSqlError *err)
    {
        // The batches of a table share their statement: its text is made once per size.
        const QString key = table + u'/' + QString::number(rows.size());
        auto it = m_sql.find(key);
        if (it == m_sql.end())
            it = m_sql.insert(key, insertSql(table, m_plan, rows.size(), !m_options.protect));
        return runBound(m_st, it.value(), [&rows](db::Query &q) {
            // A row the table refuses is left out (or listed) and the import goes on.
            q.setRefusalHandled(true);
            // Runs on across the rows, matching the numbering in insertSql; the values already
            // leave out the fixed columns.
            int i = 0;
            for (const Prepared *p : rows)
                for (const QVariant &v : p->values)
                    q.bindValue(i++, v);
        }, err);
    }

    // Tries the batch as one statement, then without the keys found meanwhile, then row by row. It
    // returns false only for errors that must end the attempt; a row the table refuses is recorded
    // and the method still returns true.
    bool writeBatch(const QString &table, QVector<const Prepared *> batch, QSqlError *err)
    {
        QSqlError e;
        if (insert(table, batch, &e)) {
            written(batch);
            return true;
        }
        // Passed up untouched so that the transaction as a whole can deal with it; trying single
        // rows would be pointless here.
        if (db::isRetryable(e) || !m_db.isOpen()) {
            *err = e;
            return false;
        }
        // Reached only with protect, because the upsert turns a clash of keys into an update.
        if (m_options.protect && db::errorCode(e) == kDuplicateKey) {
            // Another workstation added some of these meanwhile: they count as found.
            QSet<QString> found;
            if (!existingKeys(m_st, table, m_plan.keyColumns, batch, &found, err))
                return false;
            QVector<const Prepared *> rest;
            for (const Prepared *p : batch)
                (found.contains(p->foldedKey) ? list(*p) : rest.append(p));
            // From here on only the remaining rows count; those found are already listed and must
            // not be listed again below.
            batch = rest;
            if (batch.isEmpty())
                return true;
            if (insert(table, batch, &e)) {
                written(batch);
                return true;
            }
            if (db::isRetryable(e)) {
                *err = e;
                return false;
            }
        }
        // Row by row, to find the rows that cannot be written.
        for (const Prepared *p : batch) {
            // A batch of one, through the same insert(), so its statement is also prepared once
            // and reused for the rows that follow.
            if (insert(table, {p}, &e)) {
                written({p});
                continue;
            }
            // Without the ping, a connection lost midway would have each remaining row reported as
            // refused by the table, and the run would seem to have succeeded.
            if (db::isRetryable(e) || !connectionAlive()) {
                *err = e;
                return false;
            }
            // A key that clashes even now is treated like one found before: listed, not reported
            // as an error.
            if (m_options.protect && db::errorCode(e) == kDuplicateKey)
                list(*p);
            else
                m_result->leftOut.append({p->sheetRow, p->shownKey, db::errorText(e)});
        }
        return true;
    }

    bool connectionAlive()
    {
        // isOpen() tells only the client's side; a real round trip shows whether the server still
        // answers.
        db::Query ping(m_db);
        return ping.exec(QStringLiteral("SELECT 1"));
    }

    Statements &m_st;
    QSqlDatabase m_db;
    // SQL texts by table and row count; the prepared queries themselves are in Statements, found
    // by that text.
    QHash<QString, QString> m_sql;
    const TableLayout &m_layout;
    const Plan &m_plan;
    const Options &m_options;
    Result *m_result;
    int m_batch = 500;
};

// ---- look-ups -----------------------------------------------------------------------

struct LookupRow {
    QString key;
    QVariant extra; // a second column set on insertion
};

// Values a look-up table refuses (a character its column cannot hold, a collation the
// server cannot compare with): folded value -> the server's reason.
using Refused = QHash<QString, QString>;

// Finds which values the table already has, inserts the missing ones, and puts those the server
// refuses into *refused. Refused values still give true; false means an error that ends the
// attempt.
bool completeLookup(Statements &st, const QString &table, const QString &column, const QString &extraColumn,
                    const QVector<LookupRow> &values, Refused *refused, QSqlError *err)
{
    // Distinct values as the server tells them apart; the first row's extra wins. An
    // empty cell names no entry.
    QVector<LookupRow> distinct;
    QSet<QString> seen;
    for (const LookupRow &v : values) {
        if (v.key.trimmed().isEmpty())
            continue;
        const QString k = dm::calc::fold(v.key);
        if (!seen.contains(k)) {
            seen.insert(k);
            distinct.append(v);
        }
    }
    if (distinct.isEmpty())
        return true;
    // Holds folded values, so an entry that differs from the cell only in ways fold() evens out
    // counts as present and is not inserted again.
    QSet<QString> found;
    // Looks values [start, start + n) up; false with *e when the statement fails.
    auto select = [&](int start, int n, QSqlError *e) {
        QVector<QVariant> keys;
        for (int i = 0; i < n; ++i)
            keys.append(textValue(distinct.at(start + i).key));
        db::Query *query = nullptr;
        const QString sql = QStringLiteral("SELECT ") + q(column) + QStringLiteral(" FROM ") + q(table)
            + QStringLiteral(" WHERE ") + q(column) + QStringLiteral(" IN ") + placeholders(0, n);
        if (!runBound(st, sql, keys, e, &query, true))
            return false;
        while (query->next())
            found.insert(dm::calc::fold(query->value(0)));
        query->finish();
        return true;
    };
    // Searched 1000 at a time; a list that works needs no further look.
    for (int start = 0; start < distinct.size(); start += 1000) {
        const int n = qMin(1000, int(distinct.size() - start));
        QSqlError e;
        if (select(start, n, &e))
            continue;
        if (db::isRetryable(e) || !st.db().isOpen()) {
            *err = e;
            return false;
        }
        // One value the server cannot compare fails the list: each alone finds it.
        for (int i = 0; i < n; ++i) {
            if (select(start + i, 1, &e))
                continue;
            if (db::isRetryable(e)) {
                *err = e;
                return false;
            }
            refused->insert(dm::calc::fold(distinct.at(start + i).key), db::errorText(e));
        }
    }
    // Refused values are kept out as well as found ones: a value the server could not even compare
    // would only spoil the insert for its neighbours.
    QVector<LookupRow> missing;
    for (const LookupRow &v : distinct) {
        const QString k = dm::calc::fold(v.key);
        if (!found.contains(k) && !refused->contains(k))
            missing.append(v);
    }
    // Placeholders per row: the value alone, or the value with its extra column.
    const int per = extraColumn.isEmpty() ? 1 : 2;
    auto insert = [&](int start, int n, QSqlError *e) {
        QString sql = QStringLiteral("INSERT INTO ") + q(table) + QStringLiteral(" (") + q(column)
            + (per == 2 ? u',' + q(extraColumn) : QString()) + QStringLiteral(") VALUES ");
        QVector<QVariant> vals;
        for (int i = 0; i < n; ++i) {
            if (i)
                sql += u',';
            // The number of values bound so far is the next placeholder's number: with two per
            // row, the rows become (:v0,:v1),(:v2,:v3).
            sql += placeholders(vals.size(), per);
            vals.append(textValue(missing.at(start + i).key));
            if (per == 2)
                vals.append(missing.at(start + i).extra);
        }
        // An entry another workstation added since the search is left as it is, its extra column
        // included, instead of failing the statement.
        sql += QStringLiteral(" ON DUPLICATE KEY UPDATE ") + q(column) + QStringLiteral(" = ") + q(column);
        return runBound(st, sql, vals, e, nullptr, true);
    };
    for (int start = 0; start < missing.size(); start += 500) {
        const int n = qMin(500, int(missing.size() - start));
        QSqlError e;
        if (insert(start, n, &e))
            continue;
        if (db::isRetryable(e)) {
            *err = e;
            return false;
        }
        // A value the table refuses is left out, with the rows that name it.
        for (int i = 0; i < n; ++i) {
            // The group failed as a whole, so each value is tried alone: the good ones get in and
            // only the bad ones are noted.
            if (insert(start + i, 1, &e))
                continue;
            if (db::isRetryable(e)) {
                *err = e;
                return false;
            }
            refused->insert(dm::calc::fold(missing.at(start + i).key), db::errorText(e));
        }
    }
    return true;
}

// Completes the look-up tables; rows naming a value a table refused go into *refusedRows
// (sheet row -> reason), to be left out.
bool completeLookups(Statements &st, const TableLayout &layout, const QVector<bool> &checked,
                     const QVector<const SheetRow *> &rows, QHash<int, QString> *refusedRows, QSqlError *err)
{
    // The field giving the second column for "cargos"; it stays -1 when unchecked, and then only
    // the name is inserted.
    int cbo = -1;
    for (int i = 0; i < layout.fields.size(); ++i)
        if (layout.fields.at(i).caption == u"CBO" && checked.value(i))
            cbo = i;
    for (int fi : layout.lookupOrder) {
        if (!checked.value(fi))
            continue;
        const Field &f = layout.fields.at(fi);
        QString extraColumn;
        QVector<LookupRow> values;
        // Takes one entry per row, empty cells included, because the loop over the refused values
        // pairs values and rows by index.
        values.reserve(rows.size());
        for (const SheetRow *r : rows) {
            const QString text = r->texts.at(fi);
            if (f.lookupTable == u"turnos") {
                extraColumn = QStringLiteral("Descricao");
                // One cell carries both parts: "1Diurno" gives the key "1" and the description
                // "Diurno", cut to 20 characters.
                const int n = firstCharSize(text);
                values.append({text.left(n), textValue(cut(text.mid(n), 20))});
            } else if (f.lookupTable == u"cargos" && cbo >= 0) {
                extraColumn = QStringLiteral("CBO");
                values.append({cut(text, f.lookupWidth), textValue(cut(r->texts.at(cbo), 10))});
            } else {
                values.append({cut(text, f.lookupWidth), {}});
            }
        }
        Refused refused;
        if (!completeLookup(st, f.lookupTable, f.lookupColumn, extraColumn, values, &refused, err))
            return false;
        if (refused.isEmpty())
            continue;
        // Goes back from refused values to the rows naming them. Rows with an empty cell are not
        // hit, since empty values were never sent to the server.
        for (int i = 0; i < rows.size(); ++i) {
            const auto it = refused.constFind(dm::calc::fold(values.at(i).key));
            // A row refused through several look-ups keeps the first reason, so it is reported
            // once.
            if (it != refused.cend() && !refusedRows->contains(rows.at(i)->sheetRow))
                refusedRows->insert(rows.at(i)->sheetRow,
                                    QStringLiteral("%1 não aceito pelo banco de dados: %2").arg(f.caption, it.value()));
        }
    }
    return true;
}

} // namespace

// ---- reading ------------------------------------------------------------------------

namespace {

// Adds the row when its keys are there; false when the run ends at it.
bool takeRow(int index, const sheet::CellRow &cells, const TableLayout &layout, const QVector<int> &col,
             QVector<SheetRow> *rows)
{
    SheetRow row;
    // The index counts from 0 and sheet rows from 1, so the first row after the titles is row 2 in
    // messages.
    row.sheetRow = index + 1;
    row.texts.resize(layout.fields.size());
    for (int i = 0; i < layout.fields.size(); ++i) {
        // An unchecked field keeps a null text. importRows relies on this to tell it from a
        // checked but empty cell.
        if (col.at(i) < 0)
            continue;
        // Texts keep what the sheet shows; keys, numbers and dates read the value.
        const Rule rule = layout.fields.at(i).rule;
        const bool byValue = i < layout.keyFields || rule == Rule::Key || rule == Rule::Whole || rule == Rule::Real
            || rule == Rule::Date || rule == Rule::SupplierCode;
        QString t = byValue ? valueText(cells.value(col.at(i))) : displayedText(cells.value(col.at(i)));
        // A checked field must not stay null, as null is the mark of an unchecked one.
        if (t.isNull())
            t = QString(QStringLiteral(""));
        if (layout.trimCells)
            t = t.trimmed();
        row.texts[i] = t;
    }
    if (isUnits(layout)) {
        row.texts[0] = row.texts[0].trimmed();
        // A code holding a blank could never be typed or found: the key is trimmed.
        row.texts[1] = row.texts[1].trimmed().left(8);
        row.texts[2] = row.texts[2].trimmed();
        // All three parts are needed; the first row lacking one ends the data, and whatever
        // follows it is not read.
        if (row.texts[0].isEmpty() || row.texts[1].isEmpty() || row.texts[2].isEmpty())
            return false;
    } else {
        // Trimmed before the cut, so leading blanks do not use up its characters: with a cut of 5,
        // " 1234567" gives "12345".
        row.texts[0] = row.texts[0].trimmed();
        if (layout.keyCut > 0)
            row.texts[0] = row.texts[0].left(layout.keyCut);
        if (row.texts[0].isEmpty())
            return false;
    }
    rows->append(row);
    return true;
}

} // namespace

// For cells already in memory. The first row is taken as titles, and a blank row ends the data
// because its key is empty.
QVector<SheetRow> rowsFrom(const QVector<sheet::CellRow> &cells, const TableLayout &layout, const QVector<bool> &checked)
{
    QVector<SheetRow> rows;
    const QVector<int> col = checkedColumns(layout, checked);
    for (int i = 1; i < cells.size(); ++i)
        if (!takeRow(i, cells.at(i), layout, col, &rows))
            break;
    return rows;
}

// Reads the first sheet of the workbook row by row into *rows, which is emptied first. A missing
// path, an unreadable workbook or one without sheets gives false.
bool readRows(const QString &path, const TableLayout &layout, const QVector<bool> &checked, QVector<SheetRow> *rows,
              QString *error)
{
    rows->clear();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("Nenhuma planilha escolhida");
        return false;
    }
    sheet::ReaderLimits limits;
    limits.shownNumbers = true;
    auto reader = sheet::openWorkbook(path, error, limits);
    if (!reader)
        return false;
    if (reader->sheetNames().isEmpty()) {
        if (error)
            *error = QStringLiteral("Planilha inexistente");
        return false;
    }
    const QVector<int> col = checkedColumns(layout, checked);
    // The next index wanted, starting after the titles. A jump, say from 4 to 6, shows that row 5
    // came without cells.
    int expected = 1;
    return reader->readSheet(0, [&](int index, const sheet::CellRow &cells) {
        if (index == 0)
            return true; // the titles
        if (index != expected)
            return false; // a blank row ends the data
        ++expected;
        return takeRow(index, cells, layout, col, rows);
    }, error);
}

// ---- writing ------------------------------------------------------------------------

Result importRows(QSqlDatabase db, const TableLayout &layout, const QVector<bool> &checked, const QVector<SheetRow> &rows,
                  const Options &options)
{
    Result result;
    result.rowsRead = rows.size();
    const Plan plan = planFor(layout, checked);
    const bool units = isUnits(layout);

    // Every row checked before anything is written.
    QVector<Prepared> prepared;
    // Runs parallel to prepared but points into the caller's rows. Only these rows feed the
    // look-up tables, so a refused row or one with an unknown kind adds no entry there.
    QVector<const SheetRow *> accepted;
    QVector<LeftOut> refused;
    prepared.reserve(rows.size());
    for (const SheetRow &r : rows) {
        Prepared p;
        p.sheetRow = r.sheetRow;
        if (units) {
            p.kind = r.texts.at(0);
            p.table = unitTable(p.kind);
            if (p.table.isEmpty())
                continue; // another kind letter: nothing written, nothing listed
            // The code was cut to 8 characters on reading, so after padding it is exactly 8 long:
            // "123" becomes "00000123".
            const QString code = padded(r.texts.at(1), 8);
            const QString asset = r.texts.at(2);
            p.keys = {code, asset};
            p.shownKey = code;
            p.descricao = unitPrefix(p.kind) + asset;
            // A unit's width limit applies to the asset only, as the code's length is already
            // fixed.
            if (asset.size() > layout.keyWidth) {
                refused.append({r.sheetRow, code + u'/' + asset,
                                QStringLiteral("Patrimônio com mais de %1 caracteres").arg(layout.keyWidth)});
                continue;
            }
        } else {
            const QString key = padded(r.texts.at(0), layout.keyPad);
            p.table = layout.table;
            p.keys = {key};
            p.shownKey = key;
            // Null means the description field was not checked; the description then stays empty.
            if (layout.descriptionField >= 0 && !r.texts.at(layout.descriptionField).isNull())
                p.descricao = cut(r.texts.at(layout.descriptionField), layout.fields.at(layout.descriptionField).width);
            if (key.size() > layout.keyWidth) {
                // Cutting it could overwrite another record.
                refused.append({r.sheetRow, key, QStringLiteral("Chave com mais de %1 caracteres").arg(layout.keyWidth)});
                continue;
            }
        }
        // Folded parts are joined by a control character, so that "1" with "23" and "12" with "3"
        // stay different keys.
        QStringList folded;
        for (const QVariant &k : std::as_const(p.keys))
            folded << dm::calc::fold(k);
        p.foldedKey = folded.join(QChar(0x1f));
        p.values.reserve(plan.columns.size());
        QString bad;
        for (const Column &c : plan.columns) {
            if (c.field < 0)
                continue; // written as constants
            // Keys come from p.keys, not from the cell, because the padded form is what the table
            // stores. Unit fields 1 and 2 are keys 0 and 1.
            if (units && c.field <= 2)
                p.values.append(p.keys.at(c.field - 1));
            else if (c.field == 0)
                p.values.append(p.keys.at(0));
            else
                p.values.append(valueOf(layout.fields.at(c.field), r.texts.at(c.field)));
            // Only the first bad value is named, but the loop goes on so that values stay complete
            // by column.
            if (bad.isEmpty())
                bad = refusedValue(layout.fields.at(c.field), p.values.last());
        }
        if (!bad.isEmpty()) {
            refused.append({r.sheetRow, p.shownKey, bad});
            continue;
        }
        prepared.append(std::move(p));
        accepted.append(&r);
    }

    // Ascending key order (rows sharing a key in sheet order): the lock order.
    QVector<const Prepared *> order;
    // Pointers are taken only now that prepared is complete; adding to it afterwards could move
    // its elements and leave them dangling.
    order.reserve(prepared.size());
    for (const Prepared &p : prepared)
        order.append(&p);
    // Stability matters for repeated keys. If rows 5 and 9 share one, 5 comes first: with protect
    // it is the one written, without it 9 has the last word. Sorting by table first also puts each
    // unit table's rows in one stretch.
    std::stable_sort(order.begin(), order.end(), [](const Prepared *a, const Prepared *b) {
        if (a->table != b->table)
            return a->table < b->table;
        return a->foldedKey < b->foldedKey;
    });

    QString error;
    const bool ok = db::inTransaction(db, [&](QSqlError *err) {
        // The function may be run again after a retryable error, so everything an earlier attempt
        // put into the result is reset here; only the attempts keep adding up.
        ++result.attempts;
        result.written = 0;
        result.listed.clear();
        // Starts again from the rows refused before the transaction, dropping those an earlier
        // attempt added.
        result.leftOut = refused;
        result.writtenKeys.clear();
        result.listedKeys.clear();
        Statements statements(db);
        QHash<int, QString> refusedRows;
        // Before the records, so that the entries they name exist by then, and so that rows naming
        // a refused value can be held back.
        if (!completeLookups(statements, layout, checked, accepted, &refusedRows, err))
            return false;
        QVector<const Prepared *> toWrite;
        toWrite.reserve(order.size());
        for (const Prepared *p : std::as_const(order)) {
            const auto it = refusedRows.constFind(p->sheetRow);
            if (it == refusedRows.cend())
                toWrite.append(p);
            else
                result.leftOut.append({p->sheetRow, p->shownKey, it.value()});
        }
        Writer writer(statements, layout, plan, options, &result);
        // Takes one stretch of equal tables at a time. Only the units can have more than one, up
        // to one per kind letter.
        for (int start = 0; start < toWrite.size();) {
            int end = start;
            while (end < toWrite.size() && toWrite.at(end)->table == toWrite.at(start)->table)
                ++end;
            if (!writer.write(toWrite.at(start)->table, toWrite.mid(start, end - start), err))
                return false;
            start = end;
        }
        return true;
    }, &error);
    // Nothing was stored, so the count and the key lists filled by the last attempt are cleared
    // and cannot pass for results.
    if (!ok) {
        result.ok = false;
        result.error = error.isEmpty() ? QStringLiteral("A importação não foi gravada") : error;
        result.written = 0;
        result.listed.clear();
        result.writtenKeys.clear();
        result.listedKeys.clear();
        return result;
    }
    result.ok = true;
    // Entries come from three stages: checks, look-ups and writing. Sorting brings them into sheet
    // order; a row is reported by one stage only.
    std::sort(result.leftOut.begin(), result.leftOut.end(),
              [](const LeftOut &a, const LeftOut &b) { return a.sheetRow < b.sheetRow; });
    // Only listed is sorted; listedKeys stays in writing order, so the two cannot be paired by
    // index.
    std::stable_sort(result.listed.begin(), result.listed.end(),
                     [](const Listed &a, const Listed &b) { return a.registro < b.registro; });
    return result;
}

Result importWorkbook(QSqlDatabase db, const QString &path, const TableLayout &layout, const QVector<bool> &checked,
                      const Options &options)
{
    QVector<SheetRow> rows;
    QString error;
    // A reading error is returned with its text before the database is touched.
    if (!readRows(path, layout, checked, &rows, &error)) {
        Result r;
        r.error = error;
        return r;
    }
    return importRows(db, layout, checked, rows, options);
}

QString finishedMessage(const Result &r)
{
    QString text = QStringLiteral("Importação finalizada");
    if (r.leftOut.isEmpty())
        return text;
    text += QStringLiteral("\n\n%1 linha(s) não gravada(s):").arg(r.leftOut.size());
    // Shows at most 20 rows to keep the message readable: with 23 left out, 20 are named and the
    // last line says 3 more.
    const int shown = qMin(20, int(r.leftOut.size()));
    for (int i = 0; i < shown; ++i) {
        const LeftOut &l = r.leftOut.at(i);
        // Key and reason go in through one arg() call, so a "%1" inside the cell's text is not
        // taken for a place marker.
        text += QStringLiteral("\nLinha %1 (%2): %3").arg(l.sheetRow).arg(l.key, l.reason);
    }
    if (r.leftOut.size() > shown)
        text += QStringLiteral("\n... e mais %1").arg(r.leftOut.size() - shown);
    return text;
}

} // namespace tav::importer
