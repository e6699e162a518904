/*
 * Keeps a window of consecutive rows of one table in memory, pages it by the sort values of its
 * edge rows, and writes edits back by key. Opening needs just the schema and fixes fields, sort
 * and key positions; rows come with the first access that needs them, through ensureFetched().
 * Reading, moving and editing share the row window, the current index and the start/end flags, and
 * detail datasets and the grid model follow them through signals. An edit works on a copy of the
 * current row; post() sends the changed columns, reads the window again and looks for the written
 * row.
 */
#include "platform/Days.h"
#include "data/module/Dataset.h"

#include "data/Db.h"
#include "data/ErrorText.h"
#include "platform/spreadsheet/Export.h"

#include <QLocale>
#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QTime>

#include <memory>

namespace tav::dm {

namespace {
QString q(const QString &c) { return db::quoteIdentifier(c); }

// The blob test comes first, so a column it claims is not classed by its type name. Names matched
// by no test, such as varchar, end as Text.
FieldType typeOf(const ColumnInfo &c)
{
    const QString &t = c.dataType;
    if (c.isBlob())
        return FieldType::Blob;
    if (t == QLatin1String("int") || t == QLatin1String("bigint") || t == QLatin1String("smallint") ||
        t == QLatin1String("tinyint") || t == QLatin1String("mediumint"))
        return FieldType::Integer;
    if (t == QLatin1String("double") || t == QLatin1String("float") || t == QLatin1String("decimal"))
        return FieldType::Float;
    if (t == QLatin1String("date"))
        return FieldType::Date;
    if (t == QLatin1String("time"))
        return FieldType::Time;
    if (t == QLatin1String("datetime") || t == QLatin1String("timestamp"))
        return FieldType::DateTime;
    // The suffix catches text, tinytext, mediumtext and longtext alike.
    if (t.endsWith(QLatin1String("text")))
        return FieldType::Memo;
    return FieldType::Text;
}

// Two NULLs count as equal and a NULL differs from a value, as with the server's <=> operator. Two
// empty lists are equal too, which lets setCurrent() stay silent when it goes from no row to no
// row.
bool sameValues(const QVector<QVariant> &a, const QVector<QVariant> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].isNull() != b[i].isNull())
            return false;
        if (!a[i].isNull() && a[i] != b[i])
            return false;
    }
    return true;
}
} // namespace

Dataset::Dataset(QSqlDatabase db, const QString &name, const QString &table, QObject *parent)
    : QObject(parent), m_db(db), m_name(name), m_table(table)
{
    setObjectName(name);
}

// The field waits in m_pendingCalc because open() rebuilds m_fields from the schema and appends
// these afterwards. One added to an open dataset therefore appears at its next open().
void Dataset::addCalculated(const QString &field, FieldType type, int width, FieldKind kind)
{
    FieldDef f;
    f.name = field;
    f.kind = kind;
    f.type = type;
    f.width = width;
    m_pendingCalc << f;
}

void Dataset::setMaster(Dataset *master, const QStringList &detailColumns, const QStringList &masterColumns)
{
    // Drops the link to the former master, which would otherwise go on resetting this dataset when
    // its row changes.
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_detailCols = detailColumns;
    m_masterCols = masterColumns;
    if (master)
        connect(master, &Dataset::currentChanged, this, &Dataset::masterMoved);
}

// Loads the schema of this one table; the other overload serves a caller that already holds a
// catalogue.
bool Dataset::open(QString *error)
{
    SchemaCatalogue s;
    if (!s.load(m_db, {m_table}, error))
        return false;
    return open(s, error);
}

bool Dataset::open(const SchemaCatalogue &schema, QString *error)
{
    const TableInfo *ti = schema.table(m_table);
    auto fail = [&](const QString &msg) {
        if (error)
            *error = msg;
        m_lastErrorText = msg;
        return false;
    };
    if (!ti)
        return fail(QStringLiteral("A tabela %1 não existe no banco de dados.").arg(m_table));
    // Paging, updating and deleting all identify a row by its key, so a table without one is
    // refused here.
    if (ti->keyColumns.isEmpty())
        return fail(QStringLiteral("A tabela %1 não tem chave para localizar seus registros.").arg(m_table));
    m_info = *ti;
    // From here on the SQL uses the name as the catalogue spells it.
    m_table = ti->name;
    m_fields.clear();
    QStringList select;
    for (const ColumnInfo &c : m_info.columns) {
        // An invisible column is left out unless it belongs to the key, whose value is needed to
        // find the row again.
        const bool isKey = m_info.keyColumns.contains(c.name, Qt::CaseInsensitive);
        if (c.invisible && !isKey)
            continue;
        FieldDef f;
        f.name = c.name;
        f.type = typeOf(c);
        f.width = c.maxLength;
        f.blob = c.isBlob();
        if (f.type == FieldType::Date) {
            f.displayFormat = QStringLiteral("dd/MM/yyyy");
            f.editMask = QStringLiteral("!99/99/0000;1;_");
        } else if (f.type == FieldType::Time) {
            f.displayFormat = QStringLiteral("HH:mm");
            f.editMask = QStringLiteral("!90:00;1;_");
        }
        // Blobs stay out of the page query and are read one by one in blob(). selectIndex is the
        // position in the SELECT, not in m_fields: for id, a blob, nome the fields are 0, 1, 2 but
        // id and nome are selected as 0 and 1.
        if (!f.blob) {
            f.selectIndex = select.size();
            select << q(c.name);
        }
        m_fields << f;
    }
    for (const FieldDef &c : std::as_const(m_pendingCalc)) {
        if (fieldIndex(c.name) >= 0)
            continue; // a stored column of that name wins
        m_fields << c;
    }
    m_selectList = select.join(QStringLiteral(", "));

    // Must follow the building of m_fields, since the sort columns are resolved to field indexes.
    applyOrder();
    m_keyField.clear();
    for (const QString &k : std::as_const(m_info.keyColumns))
        m_keyField << fieldIndex(k);
    // An index of -1 is a sort or key column that is not among the fields; without its value
    // neither paging nor the key condition could be built.
    if (m_sortField.contains(-1) || m_keyField.contains(-1))
        return fail(QStringLiteral("A tabela %1 tem uma chave que não pode ser lida.").arg(m_table));

    // Open but unread: resetRows() clears m_fetched, so the first access to a row runs the query.
    m_state = State::Browse;
    resetRows();
    if (error)
        error->clear();
    return true;
}

void Dataset::close()
{
    resetRows();
    m_state = State::Inactive;
    emit reset();
    emit stateChanged();
}

// A unique key allows several rows with NULL in a nullable column, so one key value could match
// more than one row. post() and remove() then work in a transaction and commit when exactly one
// row was affected.
bool Dataset::keyMayRepeat() const
{
    if (m_info.keyIsRid)
        return false;
    for (const QString &k : m_info.keyColumns)
        if (const ColumnInfo *c = m_info.column(k); c && c->nullable)
            return true;
    return false;
}

// Ignores case and returns -1 for an unknown name; value() turns that index into a null value.
int Dataset::fieldIndex(const QString &n) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer leads into m_fields and is valid until open() rebuilds that list.
FieldDef *Dataset::field(const QString &n)
{
    const int i = fieldIndex(n);
    return i < 0 ? nullptr : &m_fields[i];
}

// Leaves the dataset unread, with m_atStart set because the next read begins at the first row. It
// emits nothing; close(), first() and masterMoved() send reset right after it.
void Dataset::resetRows()
{
    m_rows.clear();
    m_fetched = false;
    m_atStart = true;
    m_atEnd = false;
    m_current = -1;
    m_bof = m_eof = true;
}

// ---- reading -----------------------------------------------------------------

QVector<QVariant> Dataset::linkValues() const
{
    // Asking the master for a value can make it run its own first read. While the master is being
    // edited, these are the values in its buffer.
    QVector<QVariant> out;
    if (!m_master)
        return out;
    for (const QString &c : m_masterCols)
        out << m_master->value(c);
    return out;
}

// Builds the condition shared by page reads and searches: the master link plus the row filter. It
// uses the link values saved in m_link, not the master's present ones, so that further pages
// belong to the same master row as those already loaded.
Dataset::Bound Dataset::baseWhere() const
{
    Bound b;
    QStringList parts;
    if (m_master) {
        for (int i = 0; i < m_detailCols.size(); ++i) {
            const QVariant v = i < m_link.size() ? m_link[i] : QVariant();
            if (v.isNull() || !v.isValid())
                return {QStringLiteral("1 = 0"), {}}; // no master row: no detail rows
            const ColumnInfo *c = m_info.column(m_detailCols[i]);
            const QString name = c ? c->name : m_detailCols[i];
            parts << QStringLiteral("%1 = :m%2").arg(q(name)).arg(i);
            b.binds.insert(QStringLiteral("m%1").arg(i), v);
        }
    }
    if (m_rowFilter) {
        const RowCondition f = m_rowFilter();
        if (!f.sql.isEmpty()) {
            // The parentheses keep an OR inside the filter from escaping the AND with the master
            // link.
            parts << QLatin1Char('(') + f.sql + QLatin1Char(')');
            // These names share one map with the binds made here and by the callers (m0, s0, l0,
            // k0 and so on), so a filter must use other names.
            b.binds.insert(f.binds);
        }
    }
    b.sql = parts.join(QStringLiteral(" AND "));
    return b;
}

Dataset::Bound Dataset::keysetWhere(const QVector<QVariant> &v, bool after, bool inclusive) const
{
    // (c1, c2, ...) after (v1, v2, ...) in the server's order, where NULL sorts first:
    // OR over i of (c1 <=> v1 AND ... AND c(i-1) <=> v(i-1) AND ci beyond vi).
    Bound b;
    // The bind number is the position in m_sort. For the order nome, id and the values 'Ana', 7,
    // reading after them gives (nome > 'Ana') OR (nome <=> 'Ana' AND id > 7), preceded by nome >=
    // 'Ana'.
    for (int i = 0; i < v.size(); ++i)
        b.binds.insert(QStringLiteral("s%1").arg(i), v[i]);
    QStringList ors;
    const int n = v.size();
    for (int i = 0; i < n; ++i) {
        QString beyond;
        const QString c = q(m_sort[i]);
        if (after)
            beyond = v[i].isNull() ? QStringLiteral("%1 IS NOT NULL").arg(c) : QStringLiteral("%1 > :s%2").arg(c).arg(i);
        else if (!v[i].isNull())
            beyond = QStringLiteral("(%1 < :s%2 OR %1 IS NULL)").arg(c).arg(i);
        // Reading backwards from a NULL, nothing sorts before it in this column, so the term is
        // dropped and later columns decide.
        if (beyond.isEmpty())
            continue;
        QStringList ands;
        for (int j = 0; j < i; ++j)
            ands << QStringLiteral("%1 <=> :s%2").arg(q(m_sort[j])).arg(j);
        ands << beyond;
        ors << QStringLiteral("(%1)").arg(ands.join(QStringLiteral(" AND ")));
    }
    // Adds the row equal in all sort columns, for anchorAt() and refresh(), whose window has to
    // begin with that row itself.
    if (inclusive) {
        QStringList ands;
        for (int j = 0; j < n; ++j)
            ands << QStringLiteral("%1 <=> :s%2").arg(q(m_sort[j])).arg(j);
        ors << QStringLiteral("(%1)").arg(ands.join(QStringLiteral(" AND ")));
    }
    // Happens when reading backwards from values that are all NULL: no row comes before them, so
    // the query must return none.
    if (ors.isEmpty()) {
        b.sql = QStringLiteral("1 = 0");
        return b;
    }
    b.sql = QStringLiteral("(%1)").arg(ors.join(QStringLiteral(" OR ")));
    // A plain range on the first column lets the server use the order's index.
    if (after && !v[0].isNull())
        b.sql = QStringLiteral("%1 >= :s0 AND %2").arg(q(m_sort[0]), b.sql);
    else if (!after && !v[0].isNull())
        b.sql = QStringLiteral("(%1 <= :s0 OR %1 IS NULL) AND %2").arg(q(m_sort[0]), b.sql);
    return b;
}

// The values stand in the order of m_sort, as keysetWhere() expects them.
QVector<QVariant> Dataset::sortValuesOf(const Row &r) const
{
    QVector<QVariant> out;
    for (int f : m_sortField)
        out << r.values.value(f);
    return out;
}

// Blob and calculated fields stay null here; blob() and recalc() fill them later.
Row Dataset::readRow(QSqlQuery &qq) const
{
    Row r;
    r.values.resize(m_fields.size());
    r.blobLoaded.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].selectIndex >= 0)
            r.values[i] = qq.value(m_fields[i].selectIndex);
    // The key is kept apart from the values, so that an edit which changes a key column still
    // finds the row by the key it was read with.
    for (int f : m_keyField)
        r.key << r.values[f];
    return r;
}

// Returns up to limit rows in ascending order in both directions. Without a starting point it
// reads from the first row, or from the last one when after is false.
QVector<Row> Dataset::readPage(const QVector<QVariant> *from, bool after, bool inclusive, int limit, bool *ok)
{
    QVector<Row> rows;
    QStringList where;
    QVariantMap binds;
    const Bound base = baseWhere();
    if (!base.sql.isEmpty()) {
        where << base.sql;
        binds.insert(base.binds);
    }
    if (from) {
        const Bound ks = keysetWhere(*from, after, inclusive);
        where << ks.sql;
        binds.insert(ks.binds);
    }
    QStringList order;
    // Backwards, the sort is descending so that LIMIT keeps the rows nearest the starting point.
    // With ids 1 to 10, three rows before 8 arrive as 7, 6, 5 and are reversed below to 5, 6, 7.
    for (const QString &s : std::as_const(m_sort))
        order << q(s) + (after ? QString() : QStringLiteral(" DESC"));
    const QString sql = QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4 LIMIT %5")
                            .arg(m_selectList, q(m_table),
                                 where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")),
                                 order.join(QStringLiteral(", ")))
                            .arg(limit);
    db::Query qq(m_db);
    qq.setForwardOnly(true);
    if (!qq.run(sql, binds)) {
        setError(qq.lastError());
        *ok = false;
        return rows;
    }
    while (qq.next())
        rows << readRow(qq);
    m_rowsFetched += rows.size();
    if (!after)
        std::reverse(rows.begin(), rows.end());
    *ok = true;
    return rows;
}

// Runs the first read on demand; methods that need a current row call it first. An inactive
// dataset has nothing to read and counts as success.
bool Dataset::ensureFetched()
{
    if (m_fetched || m_state == State::Inactive)
        return true;
    // The link is taken once, at the first read, and holds for the pages that follow.
    if (m_master)
        m_link = linkValues();
    bool ok = false;
    m_rows = readPage(nullptr, true, false, m_pageSize, &ok);
    // Set before any signal goes out, so that a listener asking for a row does not start a second
    // read. It is set after a failed query too: later accesses find an empty dataset, and
    // refresh() tries again.
    m_fetched = true;
    m_atStart = true;
    // A short page proves the end. A full one does not: with a page size of 100 and exactly 100
    // rows, the flag stays false until the next read returns nothing.
    m_atEnd = !ok || m_rows.size() < m_pageSize;
    if (!m_rows.isEmpty()) {
        // Calculated fields are filled before the signal, since listeners may read the new rows at
        // once.
        recalc(0, m_rows.size() - 1);
        emit rowsAppended(0, m_rows.size() - 1);
    }
    // Forced, because details must hear of the read even when there is no row and the key stays
    // empty.
    setCurrent(m_rows.isEmpty() ? -1 : 0, true);
    return ok;
}

// Does not start a read, so a model can be built on an unread dataset without a query.
int Dataset::loadedCount() { return m_rows.size(); }

// An unread dataset reports more rows, which leads a view to call fetchMore() and so start the
// first read.
bool Dataset::canFetchMore() const { return m_state != State::Inactive && (!m_fetched || !m_atEnd); }

bool Dataset::fetchMore()
{
    if (!m_fetched)
        return ensureFetched();
    if (m_atEnd || m_rows.isEmpty())
        return true;
    // Continues from the last row's values, not from a row count, so rows added or deleted before
    // it by others do not shift the page.
    const QVector<QVariant> last = sortValuesOf(m_rows.last());
    bool ok = false;
    const QVector<Row> more = readPage(&last, true, false, m_pageSize, &ok);
    // The window and m_atEnd stay as they were, so a later call asks for the same page again.
    if (!ok)
        return false;
    m_atEnd = more.size() < m_pageSize;
    if (more.isEmpty())
        return true;
    const int first = m_rows.size();
    m_rows += more;
    recalc(first, m_rows.size() - 1);
    emit rowsAppended(first, m_rows.size() - 1);
    return true;
}

// Extends the window upwards. There is something to read once last() or anchorAt() has placed the
// window away from the first row.
bool Dataset::fetchBefore()
{
    if (!m_fetched || m_atStart || m_rows.isEmpty())
        return true;
    const QVector<QVariant> firstValues = sortValuesOf(m_rows.first());
    bool ok = false;
    const QVector<Row> more = readPage(&firstValues, false, false, m_pageSize, &ok);
    if (!ok)
        return false;
    m_atStart = more.size() < m_pageSize;
    if (more.isEmpty())
        return true;
    m_rows = more + m_rows;
    // The current row keeps its identity while its index moves: at index 3, with 50 rows put in
    // front, it becomes 53. No currentChanged is sent, as the row is the same.
    if (m_current >= 0)
        m_current += more.size();
    recalc(0, more.size() - 1);
    emit rowsPrepended(more.size());
    return true;
}

// Looks at the loaded window without reading more. The pointer is good until m_rows changes.
const Row *Dataset::rowAt(int i) { return i >= 0 && i < m_rows.size() ? &m_rows[i] : nullptr; }

// Gives the row as loaded, not the edit buffer, so a grid shows the old values until the post. A
// row or field out of range gives a null value.
QVariant Dataset::valueAt(int row, int f)
{
    const Row *r = rowAt(row);
    return r && f >= 0 && f < r->values.size() ? r->values[f] : QVariant();
}

// Refuses stored fields, so a calculator cannot alter what came from the table.
void Dataset::setCalc(int row, int f, const QVariant &v)
{
    if (row >= 0 && row < m_rows.size() && f >= 0 && f < m_fields.size() && m_fields[f].kind != FieldKind::Stored)
        m_rows[row].values[f] = v;
}

// Each calculator is called once for the whole range, so it can look up what it needs for many
// rows together.
void Dataset::recalc(int first, int last)
{
    if (m_calculators.empty() || first > last)
        return;
    // Cleared first, so that a row a calculator passes over shows nothing instead of an earlier
    // result.
    for (int r = first; r <= last; ++r)
        for (int f = 0; f < m_fields.size(); ++f)
            if (m_fields[f].kind != FieldKind::Stored)
                m_rows[r].values[f] = QVariant();
    for (const Calculator &c : m_calculators)
        c(*this, first, last);
}

// ---- current row -------------------------------------------------------------

void Dataset::setCurrent(int i, bool force)
{
    // The old key is read from m_rows as it is now. A caller that has replaced the rows must
    // therefore set m_current to -1 first, or the key of an unrelated row would be compared.
    const QVector<QVariant> oldKey = (m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].key : QVector<QVariant>();
    m_current = i;
    // Both flags are true just for an empty window here; first() and last() set theirs after this
    // call because it clears them.
    m_bof = m_eof = m_rows.isEmpty();
    const QVector<QVariant> newKey = (i >= 0 && i < m_rows.size()) ? m_rows[i].key : QVector<QVariant>();
    // Compares keys, not indexes, so details are not read again for the same row. Callers pass
    // force when the row's values may have changed.
    if (force || !sameValues(oldKey, newKey)) {
        emit currentChanged();
        for (const auto &h : afterScroll)
            h(*this);
    }
}

int Dataset::currentIndex()
{
    ensureFetched();
    return m_current;
}

bool Dataset::isEmpty()
{
    ensureFetched();
    return m_rows.isEmpty();
}

bool Dataset::first()
{
    // Moving to either end discards an edit that was not posted.
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    ensureFetched();
    // The window begins somewhere inside the table, so it is dropped and read again from the first
    // row.
    if (!m_atStart) {
        resetRows();
        emit reset();
        ensureFetched();
    }
    if (m_rows.isEmpty())
        return false;
    setCurrent(0);
    m_bof = true;
    m_eof = false;
    return true;
}

bool Dataset::last()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    ensureFetched();
    if (!m_atEnd) {
        bool ok = false;
        // Reads the last page directly from the end, without loading the rows in between. It
        // replaces the window, which must stay free of gaps for paging.
        QVector<Row> rows = readPage(nullptr, false, false, m_pageSize, &ok);
        if (!ok)
            return false;
        m_rows = rows;
        m_atStart = rows.size() < m_pageSize;
        m_atEnd = true;
        // The old index means nothing in the new rows.
        m_current = -1;
        if (!m_rows.isEmpty())
            recalc(0, m_rows.size() - 1);
        emit reset();
    }
    if (m_rows.isEmpty())
        return false;
    setCurrent(m_rows.size() - 1);
    m_bof = false;
    m_eof = true;
    return true;
}

bool Dataset::next()
{
    ensureFetched();
    // Loads the next page just when the step would leave the window.
    if (m_current + 1 >= m_rows.size() && !m_atEnd)
        fetchMore();
    if (m_current + 1 >= m_rows.size()) {
        // Reaching the last row leaves m_eof false; the attempt to go past it sets the flag. A
        // loop that runs until m_eof therefore still handles the last row.
        m_eof = true;
        return false;
    }
    setCurrent(m_current + 1);
    m_bof = false;
    m_eof = false;
    return true;
}

bool Dataset::prior()
{
    ensureFetched();
    // fetchBefore() shifts m_current, so the test below is made afresh: at index 0 with 50 rows
    // put in front, it becomes 50 and the step goes to 49.
    if (m_current <= 0 && !m_atStart)
        fetchBefore();
    if (m_current <= 0) {
        m_bof = true;
        return false;
    }
    setCurrent(m_current - 1);
    m_bof = false;
    m_eof = false;
    return true;
}

// The index counts within the loaded window; no further page is read to reach it.
bool Dataset::moveTo(int i)
{
    ensureFetched();
    if (i < 0 || i >= m_rows.size())
        return false;
    setCurrent(i);
    m_bof = m_eof = false;
    return true;
}

// Searches the loaded rows alone, so -1 does not mean the row is missing from the table.
int Dataset::findByKey(const QVector<QVariant> &key) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (sameValues(m_rows[i].key, key))
            return i;
    return -1;
}

// Uses <=> because = would not match a NULL key part. The prefix keeps the key binds apart from
// others in the same statement: two key columns with prefix k give :k0 and :k1, beside the :v
// binds of an UPDATE.
QString Dataset::keyWhere(const QVector<QVariant> &key, QVariantMap &binds, const QString &prefix) const
{
    QStringList parts;
    for (int i = 0; i < m_info.keyColumns.size(); ++i) {
        parts << QStringLiteral("%1 <=> :%2%3").arg(q(m_info.keyColumns[i]), prefix).arg(i);
        binds.insert(prefix + QString::number(i), key.value(i));
    }
    return parts.join(QStringLiteral(" AND "));
}

// Returns the sort values of the first match in the dataset's order, which anchorAt() turns into a
// position. found stays false both when no row matches and when the query fails; the latter also
// sets the error.
QVector<QVariant> Dataset::readSortValuesWhere(const QString &where, const QVariantMap &binds, bool *found)
{
    QStringList cols, order;
    for (const QString &s : std::as_const(m_sort)) {
        cols << q(s);
        order << q(s);
    }
    QStringList w;
    QVariantMap b = binds;
    // The search keeps to the master link and row filter, so it does not lead to a row this
    // dataset would not show.
    const Bound base = baseWhere();
    if (!base.sql.isEmpty()) {
        w << base.sql;
        b.insert(base.binds);
    }
    w << where;
    db::Query qq(m_db);
    *found = false;
    if (!qq.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                    .arg(cols.join(QStringLiteral(", ")), q(m_table), w.join(QStringLiteral(" AND ")),
                         order.join(QStringLiteral(", "))),
                b)) {
        setError(qq.lastError());
        return {};
    }
    if (!qq.next())
        return {};
    QVector<QVariant> out;
    for (int i = 0; i < m_sort.size(); ++i)
        out << qq.value(i);
    *found = true;
    return out;
}

bool Dataset::anchorAt(const QVector<QVariant> &sortValues)
{
    // The key can be picked out of the sort values because applyOrder() puts every key column into
    // m_sort.
    QVector<QVariant> key;
    for (const QString &k : std::as_const(m_info.keyColumns))
        key << sortValues.value(m_sort.indexOf(k));
    ensureFetched();
    int i = findByKey(key);
    if (i >= 0) {
        setCurrent(i);
        m_bof = m_eof = false;
        return true;
    }
    // Not loaded: the loaded window starts at that row.
    bool ok = false;
    QVector<Row> rows = readPage(&sortValues, true, true, m_pageSize, &ok);
    if (!ok || rows.isEmpty())
        return false;
    m_rows = rows;
    // The row might be the table's first, but that is not known here; fetchBefore() finds out and
    // sets the flag when a short page comes back.
    m_atStart = false;
    m_atEnd = rows.size() < m_pageSize;
    m_current = -1;
    recalc(0, m_rows.size() - 1);
    emit reset();
    setCurrent(0);
    m_bof = m_eof = false;
    return true;
}

// Works in two steps: the server finds the first match in sort order, then anchorAt() stands on
// it, loading a new window when the row is not in the present one. An unknown column name gives
// false without a query.
bool Dataset::locate(const QStringList &names, const QVariantList &values)
{
    if (m_state == State::Inactive)
        return false;
    QStringList parts;
    QVariantMap binds;
    for (int i = 0; i < names.size(); ++i) {
        const ColumnInfo *c = m_info.column(names[i]);
        if (!c)
            return false;
        const QVariant v = values.value(i);
        // A comparison with = NULL matches no row, so a null value is asked for with IS NULL and
        // needs no bind.
        if (v.isNull() || !v.isValid()) {
            parts << QStringLiteral("%1 IS NULL").arg(q(c->name));
        } else {
            parts << QStringLiteral("%1 = :l%2").arg(q(c->name)).arg(i);
            binds.insert(QStringLiteral("l%1").arg(i), v);
        }
    }
    bool found = false;
    const QVector<QVariant> sv = readSortValuesWhere(parts.join(QStringLiteral(" AND ")), binds, &found);
    return found && anchorAt(sv);
}

QVariant Dataset::value(int f)
{
    // During an edit the answer comes from the buffer, so rules run by post() see the values about
    // to be written.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.values.value(f);
    ensureFetched();
    return valueAt(m_current, f);
}

QVariant Dataset::value(const QString &f) { return value(fieldIndex(f)); }

QByteArray Dataset::blob(const QString &name)
{
    const int f = fieldIndex(name);
    if (f < 0 || !m_fields[f].blob)
        return {};
    // A blob set in this edit is in the buffer; m_changed tells it from one that was merely not
    // loaded.
    if ((m_state == State::Edit || m_state == State::Insert) && m_changed.testBit(f))
        return m_buffer.values[f].toByteArray();
    ensureFetched();
    if (m_current < 0)
        return {};
    Row &r = m_rows[m_current];
    if (!r.blobLoaded.testBit(f)) {
        QVariantMap binds;
        const QString where = keyWhere(r.key, binds, QStringLiteral("k"));
        db::Query qq(m_db);
        if (qq.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(q(m_fields[f].name), q(m_table), where), binds) &&
            qq.next())
            r.values[f] = qq.value(0);
        // Marks the blob as loaded so that a second request needs no query, even when the stored
        // value is NULL.
        r.blobLoaded.setBit(f);
    }
    return r.values[f].toByteArray();
}

// ---- editing -----------------------------------------------------------------

bool Dataset::edit()
{
    if (m_state == State::Edit || m_state == State::Insert)
        return true;
    ensureFetched();
    // Also refuses an inactive dataset and one without rows.
    if (m_state != State::Browse || m_current < 0)
        return false;
    // The copy takes the row's key along, which post() uses to find the record. With m_changed
    // cleared, an UPDATE names the columns set from here on and no others.
    m_buffer = m_rows[m_current];
    m_changed = QBitArray(m_fields.size());
    m_state = State::Edit;
    emit stateChanged();
    return true;
}

bool Dataset::insert()
{
    if (m_state == State::Inactive)
        return false;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    ensureFetched();
    m_buffer = Row();
    m_buffer.values.resize(m_fields.size());
    m_buffer.blobLoaded.resize(m_fields.size());
    m_changed = QBitArray(m_fields.size());
    m_state = State::Insert;
    // A new detail row starts with its master's link values, detail column i taking master column
    // i. They are marked as changed so that the INSERT includes them.
    if (m_master) {
        for (int i = 0; i < m_detailCols.size(); ++i) {
            const int f = fieldIndex(m_detailCols[i]);
            if (f >= 0) {
                m_buffer.values[f] = m_master->value(m_masterCols.value(i));
                m_changed.setBit(f);
            }
        }
    }
    emit stateChanged();
    return true;
}

bool Dataset::setValue(const QString &name, const QVariant &v)
{
    const int f = fieldIndex(name);
    if (f < 0)
        return false;
    // Setting a stored field while browsing begins an edit by itself; a calculated one goes
    // straight into the loaded row.
    if (m_state == State::Browse && m_fields[f].kind == FieldKind::Stored && !edit())
        return false;
    if (m_state == State::Browse) { // a calculated field of the current row
        setCalc(m_current, f, v);
        return true;
    }
    if (m_state != State::Edit && m_state != State::Insert)
        return false;
    m_buffer.values[f] = v;
    // Calculated fields are not marked, as they have no column to be written to.
    if (m_fields[f].kind == FieldKind::Stored)
        m_changed.setBit(f);
    return true;
}

void Dataset::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    m_state = State::Browse;
    // The loaded row was not touched by the edit, so dropping the buffer is enough to undo it.
    m_buffer = Row();
    emit stateChanged();
}

// A given text takes the place of the one derived from the error. Messages of the program itself
// come with a default QSqlError, for which lastServerText() returns an empty string.
void Dataset::setError(const QSqlError &e, const QString &text)
{
    m_lastError = e;
    m_lastErrorText = text.isEmpty() ? db::errorText(e) : text;
}

QString Dataset::lastServerText() const
{
    return m_lastError.type() == QSqlError::NoError ? QString() : db::serverText(m_lastError);
}

// Checks, writes, reads the window again, stands on the row and then runs the afterPost handlers.
// When the statement fails or affects the wrong number of rows, the dataset stays in Edit or
// Insert with its buffer, so the values can be corrected and posted again.
PostResult Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert) {
        setError(QSqlError(), QStringLiteral("%1 não está em edição.").arg(m_name));
        return PostResult::Failed;
    }
    if (beforePost) {
        const PostGuard g = beforePost(*this);
        if (g != PostGuard::Continue) {
            // A refused post drops the edit as well; the result tells a cancellation from an
            // abort.
            cancel();
            return g == PostGuard::Cancel ? PostResult::Cancelled : PostResult::Aborted;
        }
    }
    const bool inserting = m_state == State::Insert;
    QStringList cols, vals;
    QVariantMap binds;
    for (int f = 0; f < m_fields.size(); ++f) {
        if (m_fields[f].kind != FieldKind::Stored || !m_changed.testBit(f))
            continue;
        // Named after the field index, so field 3 binds as :v3 and names cannot clash.
        const QString p = QStringLiteral("v%1").arg(f);
        if (inserting) {
            cols << q(m_fields[f].name);
            vals << QLatin1Char(':') + p;
        } else {
            cols << QStringLiteral("%1 = :%2").arg(q(m_fields[f].name), p);
        }
        binds.insert(p, m_buffer.values[f]);
    }
    QVector<QVariant> newKey;
    db::Query qq(m_db);
    bool ok = true;
    if (inserting) {
        ok = qq.run(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(q(m_table), cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))),
                    binds);
    } else if (!cols.isEmpty()) {
        // This is the key as it was read, so an edit may change key columns and still reach its
        // record.
        QVariantMap kb;
        const QString where = keyWhere(m_buffer.key, kb, QStringLiteral("k"));
        binds.insert(kb);
        // A key that may hold NULLs could match more than one row: then nothing stays changed.
        std::unique_ptr<db::Transaction> tx;
        if (keyMayRepeat())
            tx = std::make_unique<db::Transaction>(m_db);
        ok = qq.run(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(q(m_table), cols.join(QStringLiteral(", ")), where), binds);
        if (tx && ok && qq.numRowsAffected() == 1)
            tx->commit();
    }
    // An edit in which no stored field was set ran no statement, so there is no row count to
    // check.
    if (ok && (inserting || !cols.isEmpty()) && qq.numRowsAffected() != 1) {
        setError(QSqlError(), qq.numRowsAffected() == 0
                                  ? QStringLiteral("O registro não foi encontrado no banco de dados (outra estação pode tê-lo alterado ou excluído).")
                                  : QStringLiteral("Mais de um registro corresponde a este; nada foi gravado."));
        if (postError)
            postError(*this, m_lastError);
        return PostResult::Failed;
    }
    if (!ok) {
        setError(qq.lastError());
        if (postError)
            postError(*this, m_lastError);
        return PostResult::Failed;
    }
    // The new key must be collected before the buffer is cleared, since refresh() may leave the
    // written row outside the window.
    for (int i = 0; i < m_info.keyColumns.size(); ++i) {
        const int f = m_keyField[i];
        QVariant v = m_buffer.values[f];
        const ColumnInfo *c = m_info.column(m_info.keyColumns[i]);
        // The server's number counts when the caller left the key column unset; a value given
        // explicitly is kept.
        if (inserting && c && c->autoIncrement && !m_changed.testBit(f))
            v = qq.lastInsertId();
        newKey << v;
    }
    // Set before refresh(), which would otherwise treat the finished edit as open and cancel it.
    m_state = State::Browse;
    m_buffer = Row();
    emit stateChanged();
    // Refresh what is shown and stand on the row just written.
    refresh();
    const int at = findByKey(newKey);
    if (at >= 0) {
        setCurrent(at);
        m_bof = m_eof = false;
    } else {
        // The row may sort outside the window just read, so its position is asked for and a window
        // is loaded there. If the filter or master link excludes it, the current row stays where
        // refresh() put it.
        QVariantMap kb;
        bool found = false;
        const QVector<QVariant> sv = readSortValuesWhere(keyWhere(newKey, kb, QStringLiteral("k")), kb, &found);
        if (found)
            anchorAt(sv);
    }
    // Runs in order until a handler returns false. That skips the rest but does not undo the post.
    for (const auto &h : afterPost)
        if (!h(*this))
            break;
    return PostResult::Posted;
}

bool Dataset::remove()
{
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    ensureFetched();
    if (m_current < 0) {
        setError(QSqlError(), QStringLiteral("Não há registro para excluir."));
        return false;
    }
    if (beforeDelete && !beforeDelete(*this))
        return false;
    // The handler has access to this dataset and may have moved or reread it, so the row is
    // checked again.
    if (m_current < 0)
        return false;
    QVariantMap binds;
    const QString where = keyWhere(m_rows[m_current].key, binds, QStringLiteral("k"));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(q(m_table), where);
    if (deleteCascade) {
        QString err;
        QSqlError dbErr;
        bool notFound = false;
        // The cascade and the row's own DELETE form one transaction, with the cascade first so
        // that dependent rows are gone before the row they refer to.
        const bool done = db::inTransaction(m_db, [&](QSqlError *e) {
            if (!deleteCascade(*this, e))
                return false;
            db::Query qq(m_db);
            if (!qq.run(sql, binds)) {
                *e = qq.lastError();
                return false;
            }
            // Remembered outside the lambda so that a record already gone gets its own message,
            // not that of a database error.
            notFound = qq.numRowsAffected() != 1;
            return !notFound;
        }, &err);
        if (!done) {
            if (notFound)
                setError(QSqlError(), QStringLiteral("O registro não foi encontrado no banco de dados (outra estação pode tê-lo excluído)."));
            else
                setError(QSqlError(QString(), err, QSqlError::StatementError), err);
            return false;
        }
    } else {
        std::unique_ptr<db::Transaction> tx;
        if (keyMayRepeat())
            tx = std::make_unique<db::Transaction>(m_db);
        db::Query qq(m_db);
        if (!qq.run(sql, binds)) {
            setError(qq.lastError());
            return false;
        }
        if (tx && qq.numRowsAffected() == 1)
            tx->commit();
        if (qq.numRowsAffected() != 1) {
            setError(QSqlError(), QStringLiteral("O registro não foi encontrado no banco de dados (outra estação pode tê-lo excluído)."));
            // The window still shows a row the server no longer matches, so it is read again.
            refresh();
            return false;
        }
    }
    // The row is taken out first so that the selection falls on its successor: deleting index 2 of
    // 5 leaves index 2, the former 3, and deleting index 4 leaves 3. refresh() then holds on to
    // that row by its key.
    const int at = m_current;
    m_rows.remove(at);
    emit reset();
    setCurrent(m_rows.isEmpty() ? -1 : qMin(at, int(m_rows.size()) - 1), true);
    refresh();
    for (const auto &h : afterDelete)
        if (!h(*this))
            break;
    return true;
}

// Before opening, the list is just kept for open(). On an open dataset the caller should go on
// with refresh(): the loaded rows are still in the old order, and a further page would be cut by
// the new one.
void Dataset::setOrder(const QStringList &columns)
{
    m_order = columns;
    // An open dataset pages by the new order from its next read.
    if (m_state != State::Inactive) {
        applyOrder();
        m_atStart = true; // the loaded window is read again from the first row
    }
}

// The key columns close the sort, so rows with equal order values still have a definite sequence:
// order nome with key id sorts by nome, id. Without them, paging could skip or repeat rows of the
// same nome.
void Dataset::applyOrder()
{
    m_sort.clear();
    for (const QString &o : std::as_const(m_order)) {
        const ColumnInfo *c = m_info.column(o.trimmed());
        // Unknown names and repeats are dropped. A blob is too, because page rows carry no value
        // of it to continue from.
        if (c && !c->isBlob() && !m_sort.contains(c->name, Qt::CaseInsensitive))
            m_sort << c->name;
    }
    for (const QString &k : std::as_const(m_info.keyColumns))
        if (!m_sort.contains(k, Qt::CaseInsensitive))
            m_sort << k;
    m_sortField.clear();
    for (const QString &s : std::as_const(m_sort))
        m_sortField << fieldIndex(s);
}

bool Dataset::refresh()
{
    if (m_state == State::Inactive)
        return false;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    // With nothing read yet there is nothing to replace; listeners are told and the read waits for
    // demand.
    if (!m_fetched) {
        emit reset();
        return true;
    }
    const QVector<QVariant> curKey = (m_current >= 0 && m_current < m_rows.size()) ? m_rows[m_current].key : QVector<QVariant>();
    const int oldCurrent = m_current;
    // Covers the rows already loaded and one more: with 120 loaded and a page size of 100 it asks
    // for 121. There is room for a row just inserted, and fewer than 121 coming back shows that
    // the end is reached.
    const int limit = qMax(int(m_rows.size()), m_pageSize) + 1;
    bool ok = false;
    QVector<Row> rows;
    if (m_atStart || m_rows.isEmpty()) {
        rows = readPage(nullptr, true, false, limit, &ok);
        m_atStart = true;
    } else {
        // Begins at the old first row's sort values. If that row has been deleted, the window
        // starts with the one after it.
        const QVector<QVariant> from = sortValuesOf(m_rows.first());
        rows = readPage(&from, true, true, limit, &ok);
    }
    if (!ok)
        return false;
    m_rows = rows;
    m_atEnd = rows.size() < limit;
    m_current = -1;
    if (!m_rows.isEmpty())
        recalc(0, m_rows.size() - 1);
    emit reset();
    // Stays on the same record when it is still there, otherwise near the same index: with 6 rows
    // left, a former index of 9 becomes 5.
    int i = curKey.isEmpty() ? -1 : findByKey(curKey);
    if (i < 0 && !m_rows.isEmpty())
        i = qBound(0, oldCurrent, int(m_rows.size()) - 1);
    // Values of the current row may have changed: details and windows look again.
    setCurrent(i, true);
    return true;
}

void Dataset::masterMoved()
{
    if (m_state == State::Inactive)
        return;
    // A master not read yet has no row to compare: stay unread too (read on demand).
    const QVector<QVariant> link = m_master->m_fetched ? linkValues() : QVector<QVariant>();
    // The master stands on a row with the same link values, for instance after its own refresh, so
    // the loaded details remain valid.
    if (m_fetched && m_master->m_fetched && sameValues(link, m_link))
        return;
    if (!m_fetched && m_rows.isEmpty() && !m_master->m_fetched)
        return;
    if (m_state == State::Edit || m_state == State::Insert)
        cancel();
    m_link = link;
    // The rows are dropped but not read again here; the next access reads them for the new master
    // row.
    resetRows();
    emit reset();
    emit currentChanged(); // details of this detail follow at once
}

// ---- grid model --------------------------------------------------------------

DatasetModel::DatasetModel(Dataset *ds, QObject *parent) : QAbstractTableModel(parent), m_ds(ds)
{
    QStringList all;
    // Shows the fields other than blobs by default, and leaves out the key when it is a row id.
    for (const FieldDef &f : ds->fields())
        if (!f.blob && !(ds->tableInfo().keyIsRid && ds->tableInfo().keyColumns.contains(f.name)))
            all << f.name;
    setColumns(all);
    m_rows = ds->loadedCount();
    connect(ds, &Dataset::reset, this, &DatasetModel::resetFromDataset);
    connect(ds, &Dataset::rowsAppended, this, [this](int first, int last) {
        // New rows must join directly onto those the model has announced. If it holds 50 and is
        // told of rows 100 to 149, the counts have parted and a reset takes the new total.
        if (m_notifying || first != m_rows) { // out of step: start again
            resetFromDataset();
            return;
        }
        // Views may ask for more rows while being told of these; the flag makes canFetchMore() and
        // fetchMore() refuse until the insertion is complete.
        m_notifying = true;
        beginInsertRows({}, first, last);
        m_rows = last + 1;
        endInsertRows();
        m_notifying = false;
    });
    connect(ds, &Dataset::rowsPrepended, this, [this](int count) {
        if (m_notifying) {
            resetFromDataset();
            return;
        }
        m_notifying = true;
        beginInsertRows({}, 0, count - 1);
        m_rows += count;
        endInsertRows();
        m_notifying = false;
    });
    connect(ds, &Dataset::rowChanged, this, [this](int r) {
        emit dataChanged(index(r, 0), index(r, columnCount() - 1));
    });
}

// A reset that arrives while the loop runs is not nested, which Qt's begin/end pairs do not allow;
// it sets m_resetAgain and the loop runs once more with the latest count.
void DatasetModel::resetFromDataset()
{
    if (m_notifying) { // a listener fetched while we were telling: tell again afterwards
        m_resetAgain = true;
        return;
    }
    m_notifying = true;
    do {
        m_resetAgain = false;
        beginResetModel();
        m_rows = m_ds->loadedCount();
        endResetModel();
    } while (m_resetAgain);
    m_notifying = false;
}

// Unknown names are skipped, so the model may have fewer columns than were asked for. m_cols holds
// field indexes of the dataset in the order given.
void DatasetModel::setColumns(const QStringList &fields)
{
    beginResetModel();
    m_cols.clear();
    for (const QString &f : fields) {
        const int i = m_ds->fieldIndex(f);
        if (i >= 0)
            m_cols << i;
    }
    endResetModel();
}

// Returns the model's own count, not the dataset's, because Qt expects the count to change between
// the begin and end calls, while the dataset has its rows before it signals.
int DatasetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_rows; }
int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_cols.size(); }

QString DatasetModel::format(const FieldDef &f, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    switch (f.type) {
    case FieldType::Date:
        return shownDate(v.toDate());
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("HH:mm"));
    case FieldType::DateTime:
        return shownDateTime(v.toDateTime());
    case FieldType::Money:
        return QLocale::c().toString(v.toDouble(), 'f', 2); // "1,850.00", as every window writes money
    case FieldType::Float:
        // A field declared with two decimals shows 2.5 as 2.50.
        if (f.displayFormat == QLatin1String("0.00"))
            return QString::number(v.toDouble(), 'f', 2);
        // Fifteen significant digits hide binary rounding: the sum of 0.1 and 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    default:
        return v.toString();
    }
}

// What an exported cell holds: the field's type, whatever type the server sent.
QVariant DatasetModel::sheetValue(const FieldDef &f, const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return QVariant(QString());
    switch (f.type) {
    case FieldType::Date:
        // A date that is shown as blank is exported as blank, so the sheet agrees with the grid.
        return shownDate(v.toDate()).isEmpty() ? QVariant(QString()) : QVariant(v.toDate());
    case FieldType::Time: {
        // The time may arrive as text, which is parsed as ISO, such as 08:30:00. Text that is no
        // time of day, such as 25:00:00, gives an empty cell.
        const QTime t = v.typeId() == QMetaType::QTime ? v.toTime() : QTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? QVariant::fromValue(sheet::TimeValue{t}) : QVariant(QString());
    }
    case FieldType::Money:
        return QVariant::fromValue(sheet::MoneyValue{v.toDouble()});
    default:
        return v;
    }
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_cols.size())
        return {};
    const int f = m_cols[index.column()];
    // valueAt() looks at loaded rows alone, so painting a cell starts no query.
    const QVariant v = m_ds->valueAt(index.row(), f);
    if (role == Qt::DisplayRole)
        return format(m_ds->fields()[f], v);
    if (role == Qt::EditRole)
        return v;
    if (role == sheet::kSheetValueRole)
        return sheetValue(m_ds->fields()[f], v);
    return {};
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Numbers the rows of the loaded window from 1, so after last() the first number is not the
    // row's place in the table.
    if (o == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= m_cols.size())
        return {};
    const FieldDef &f = m_ds->fields()[m_cols[section]];
    return f.heading.isEmpty() ? f.name : f.heading;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_notifying && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // Not while listeners are being told of a change: the rows would arrive inside it.
    if (!parent.isValid() && !m_notifying)
        m_ds->fetchMore();
}

} // namespace tav::dm
