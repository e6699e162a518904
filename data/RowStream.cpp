/*
 * Runs a prepared statement through the MySQL client library on the handle of an open QSqlDatabase
 * and converts its rows one by one. run() rewrites the placeholders, prepares, binds the
 * parameters and one buffer per result column, then executes; fetch() fills those buffers, and
 * next() or the typed accessors read them. The result is not stored first, so the connection stays
 * busy until the rows end, a failure comes, run() is called again or the stream is destroyed.
 * These paths meet in Impl::finish(), which closes the statement and lifts the watch. forEachRow()
 * drives all this, with db::Query as the fallback.
 */
#include "data/RowStream.h"
#include "data/Db.h"
#include "data/ReadGuard.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QTime>

#include <mysql.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tav::db {

namespace detail {
void countStatement(const QString &connection); // Db.cpp
}

namespace {

// Gives the driver's own connection pointer, or null when the connection is closed or belongs to
// another driver. available() and the constructor rest on this test.
MYSQL *handleOf(const QSqlDatabase &db)
{
    const QSqlDriver *drv = db.driver();
    if (!drv || !db.isOpen())
        return nullptr;
    const QVariant h = drv->handle();
    // The QVariant holds an untyped copy of the pointer, so its type name must match before the
    // cast below; both spellings of the same type are accepted.
    if (!h.isValid() || (qstrcmp(h.typeName(), "MYSQL*") != 0 && qstrcmp(h.typeName(), "st_mysql*") != 0))
        return nullptr;
    // constData() points at the stored pointer, not at the connection, hence the extra
    // dereference.
    return *static_cast<MYSQL *const *>(h.constData());
}

// The column types as the driver decodes them.
QMetaType::Type decodedType(enum_field_types t, unsigned flags)
{
    const bool uns = flags & UNSIGNED_FLAG;
    switch (t) {
    case MYSQL_TYPE_TINY:
        return uns ? QMetaType::UChar : QMetaType::Char;
    case MYSQL_TYPE_SHORT:
        return uns ? QMetaType::UShort : QMetaType::Short;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return uns ? QMetaType::UInt : QMetaType::Int;
    case MYSQL_TYPE_YEAR:
        return QMetaType::Int;
    case MYSQL_TYPE_LONGLONG:
        return uns ? QMetaType::ULongLong : QMetaType::LongLong;
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
    // Decimals count as doubles here, but their buffer holds text, so value() can still hand out
    // the exact digits under QSql::HighPrecision.
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return QMetaType::Double;
    case MYSQL_TYPE_DATE:
        return QMetaType::QDate;
    case MYSQL_TYPE_TIME:
        return QMetaType::QString; // it reaches past 24 hours
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return QMetaType::QDateTime;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_GEOMETRY:
    case MYSQL_TYPE_JSON:
        // Text and binary columns share these type codes; the binary flag alone decides between
        // QString and QByteArray.
        return (flags & BINARY_FLAG) ? QMetaType::QByteArray : QMetaType::QString;
    default:
        return QMetaType::QString;
    }
}

// Columns whose declared length says little about the real size: run() starts them with a small
// buffer and fetch() enlarges it on demand.
bool isBlob(enum_field_types t)
{
    return t == MYSQL_TYPE_TINY_BLOB || t == MYSQL_TYPE_BLOB || t == MYSQL_TYPE_MEDIUM_BLOB
           || t == MYSQL_TYPE_LONG_BLOB || t == MYSQL_TYPE_JSON;
}

// Read into a MYSQL_TIME. Not TIME: the driver reads it as text (its range passes a
// day), so it comes as a QString like "07:05:03" or "-838:59:59".
bool isTimeOrDate(enum_field_types t)
{
    return t == MYSQL_TYPE_DATE || t == MYSQL_TYPE_DATETIME || t == MYSQL_TYPE_TIMESTAMP;
}

// These types arrive in the buffer as binary numbers, not as text, so value() and integer() read
// them straight from memory.
bool isInteger(QMetaType::Type t)
{
    return t == QMetaType::Char || t == QMetaType::UChar || t == QMetaType::Short || t == QMetaType::UShort
           || t == QMetaType::Int || t == QMetaType::UInt || t == QMetaType::LongLong || t == QMetaType::ULongLong;
}

// A bound value is NULL as the driver sees it: a null or invalid date and time too.
bool boundNull(const QVariant &v)
{
    if (v.isNull())
        return true;
    // In Qt 6 QVariant::isNull() does not look into the value held, so a null QString or an
    // invalid date must be asked itself. An empty but not null QString passes as empty text, not
    // as NULL.
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime *>(v.constData())->isValid();
    default:
        return false;
    }
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// ":name" placeholders to "?" as the driver does it (never inside quotes), with the
// name of each position.
QString positional(const QString &sql, QStringList *names)
{
    // One pass over the text; `closing` is the character that ends the current quoted part, null
    // outside of one. "a = :id AND b = ':x'" becomes "a = ? AND b = ':x'" with the single name
    // "id". A name used twice is listed twice, so it gets two positions and is bound twice.
    QString out;
    out.reserve(sql.size());
    QChar closing;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar ch = sql.at(i);
        if (!closing.isNull()) {
            if (ch == closing) {
                // "]]" inside brackets stands for one "]" of the name: both are copied and the
                // part stays open. A doubled quote needs no such case, as the second one opens a
                // new quoted part at once.
                if (closing == QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == closing) {
                    ++i;
                    out += ch;
                } else {
                    closing = QChar();
                }
            }
            out += ch;
            ++i;
            continue;
        }
        // Neither colon of "::" starts a placeholder: the first has no name character after it,
        // the second has a colon before it. A lone colon followed by a space is copied as it is.
        if (ch == QLatin1Char(':') && (i == 0 || sql.at(i - 1) != QLatin1Char(':')) && i + 1 < n
            && isNameChar(sql.at(i + 1))) {
            qsizetype end = i + 2;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            names->append(sql.mid(i + 1, end - i - 1));
            out += QLatin1Char('?');
            i = end;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
            closing = ch;
        else if (ch == QLatin1Char('['))
            closing = QLatin1Char(']');
        out += ch;
        ++i;
    }
    return out;
}

// The buffer of one result column and what is needed to decode it. The client library writes
// through pointers to buf, length, isNull and truncated, so a Column must not move while a result
// is bound.
struct Column {
    QMetaType::Type type = QMetaType::QString;
    enum_field_types fieldType = MYSQL_TYPE_STRING;
    std::vector<char> buf;
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool truncated = 0;
    bool binaryTime = false;   // a TIME read into a MYSQL_TIME, its text made here
    unsigned decimals = 0;     // of a TIME: the digits of its fraction
    bool shareable = false;    // a text: may share the copy of the row above
    std::vector<char> prevBytes; // the text of the row before, while sharing
    bool prevValid = false;
};

// One bound input value, kept alive until execution.
struct Input {
    QByteArray bytes;
    MYSQL_TIME time{};
    qint64 number = 0;
    int small = 0;
    bool flag = false;
    double real = 0;
    my_bool isNull = 0;
};

} // namespace

// State of one stream. finish() drops the statement but leaves fields, cols and error alone, so
// names, column count and the last failure can still be asked after the rows ended.
struct RowStream::Impl {
    QSqlDatabase db;
    QString connection;
    MYSQL *mysql = nullptr;
    MYSQL_STMT *stmt = nullptr;
    QSql::NumericalPrecisionPolicy policy = QSql::LowPrecisionDouble;
    QStringList fields;
    std::vector<Column> cols;
    std::vector<MYSQL_BIND> binds;
    std::unique_ptr<detail::Watched> watched;
    QSqlError error;
    bool reading = false;

    // The message and number come from the statement itself, so this has to be called before
    // finish() closes it. In fail(stmtError(...)) that holds, as the argument is built first.
    QSqlError stmtError(const QString &what, QSqlError::ErrorType type = QSqlError::StatementError) const
    {
        return QSqlError(QStringLiteral("QMYSQL3: ") + what, QString::fromUtf8(mysql_stmt_error(stmt)), type,
                         QString::number(mysql_stmt_errno(stmt)));
    }

    // Can be called repeatedly and at any stage, also when no statement was made.
    void finish()
    {
        reading = false;
        if (stmt) {
            // Rows not yet read are taken off the connection here, which can wait for the server.
            // That is why the watch is lifted only at the end.
            mysql_stmt_free_result(stmt);
            mysql_stmt_close(stmt);
            stmt = nullptr;
        }
        watched.reset();
    }

    // Keeps the error, releases the statement and returns false, so a caller can write `return
    // fail(...)`. As reading is off afterwards, later fetches return false and the error stays.
    bool fail(const QSqlError &e)
    {
        error = e;
        finish();
        return false;
    }

    QVariant value(Column &c) const;
};

// The text the client library gives for a TIME read as text: "-" when negative, the
// hours (days included) in two digits at least, minutes, seconds and the column's
// digits of the fraction.
static QString timeText(const Column &c)
{
    // MYSQL_TIME may carry whole days apart from the hours: 34 days and 22 hours give 34 * 24 + 22
    // = 838 hours.
    const auto *t = reinterpret_cast<const MYSQL_TIME *>(c.buf.data());
    char out[48];
    int n = std::snprintf(out, sizeof out, "%s%02lu:%02u:%02u", t->neg ? "-" : "",
                          static_cast<unsigned long>(t->hour) + static_cast<unsigned long>(t->day) * 24, t->minute,
                          t->second);
    // second_part is in microseconds. With 120000 and two decimals, ".120000" is cut after index 2
    // and leaves ".12".
    if (c.decimals > 0 && c.decimals <= 6 && n > 0) {
        char ms[16];
        std::snprintf(ms, sizeof ms, ".%06lu", static_cast<unsigned long>(t->second_part));
        ms[c.decimals + 1] = 0;
        n += std::snprintf(out + n, sizeof out - size_t(n), "%s", ms);
    }
    return QString::fromLatin1(out, n);
}

QVariant RowStream::Impl::value(Column &c) const
{
    // Must come first: for a NULL the buffer was not filled for this row and may still hold the
    // value of an earlier one.
    if (c.isNull)
        return QVariant(QMetaType(c.type));
    if (c.binaryTime)
        return timeText(c);
    const char *p = c.buf.data();
    if (isInteger(c.type)) {
        QVariant v(QMetaType(c.type), p);
        // Never a char value, as the driver gives them.
        if (c.type == QMetaType::UChar)
            return v.toUInt();
        if (c.type == QMetaType::Char)
            return v.toInt();
        return v;
    }
    // The buffer holds a MYSQL_TIME only when the length says so; otherwise the code goes on to
    // the text cases below. Microseconds are cut to milliseconds, so 123456 becomes 123. A zero
    // date gives an invalid QDate.
    if (isTimeOrDate(c.fieldType) && c.length == sizeof(MYSQL_TIME)) {
        const auto *t = reinterpret_cast<const MYSQL_TIME *>(p);
        QDate date;
        QTime time;
        if (c.type != QMetaType::QTime)
            date = QDate(int(t->year), int(t->month), int(t->day));
        if (c.type != QMetaType::QDate)
            time = QTime(int(t->hour), int(t->minute), int(t->second), int(t->second_part / 1000));
        if (c.type == QMetaType::QDateTime)
            return QDateTime(date, time);
        if (c.type == QMetaType::QDate)
            return date;
        return time;
    }
    const qsizetype len = qsizetype(c.length);
    switch (c.type) {
    case QMetaType::QByteArray:
        return QByteArray(p, len);
    case QMetaType::Double: {
        // Under this policy the digits are returned as the server sent them, so "12.50" keeps its
        // last zero.
        if (policy == QSql::HighPrecision)
            return QString::fromUtf8(p, len);
        double d = 0;
        // from_chars does not depend on the locale and makes no QString. The number counts only if
        // the whole text was consumed; a rest after it leads to the slower reading below, and text
        // that is no number there either gives an invalid QVariant.
        const auto r = std::from_chars(p, p + len, d);
        if (r.ec != std::errc() || r.ptr != p + len) {
            // Anything unusual is read the driver's way.
            bool ok = false;
            d = QString::fromUtf8(p, len).toDouble(&ok);
            if (!ok)
                return QVariant();
        }
        if (policy == QSql::LowPrecisionInt32)
            return QVariant(d).toInt();
        if (policy == QSql::LowPrecisionInt64)
            return QVariant(d).toLongLong();
        return QVariant(d);
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromUtf8(p, len), Qt::ISODate);
    case QMetaType::QDateTime:
        return QDateTime::fromString(QString::fromUtf8(p, len), Qt::ISODate);
    default:
        return QString::fromUtf8(p, len);
    }
}

// The handle is taken once, here. After the connection was closed or opened again, for example by
// reopenEnded(), a new RowStream is needed, since the old handle went with the old connection.
RowStream::RowStream(const QSqlDatabase &db) : d(std::make_unique<Impl>())
{
    d->db = db;
    d->connection = db.connectionName();
    d->mysql = handleOf(db);
    d->policy = db.numericalPrecisionPolicy();
}

RowStream::~RowStream()
{
    d->finish();
}

bool RowStream::available(const QSqlDatabase &db)
{
    return handleOf(db) != nullptr;
}

const QStringList &RowStream::fieldNames() const
{
    return d->fields;
}

QSqlError RowStream::lastError() const
{
    return d->error;
}

bool RowStream::run(const QString &sql, const QVariantMap &values)
{
    // An earlier result that was not read to its end would block the connection for the new
    // statement, so it is dropped first. With that, one stream can run several statements in turn.
    d->finish();
    d->error = QSqlError();
    d->fields.clear();
    d->cols.clear();
    d->binds.clear();
    if (!d->mysql)
        return d->fail(QSqlError(QStringLiteral("QMYSQL3: Unable to prepare statement"), QStringLiteral("Driver not loaded"),
                                 QSqlError::ConnectionError));
    // Counted before it is prepared, so a statement the server refuses counts as well.
    detail::countStatement(d->connection);
    // Set before the first call that waits for the server, so preparing is watched too; finish()
    // ends it on success and on failure alike.
    d->watched = std::make_unique<detail::Watched>(d->connection, d->db.driver());

    QStringList names;
    const QByteArray text = positional(sql, &names).toUtf8();
    d->stmt = mysql_stmt_init(d->mysql);
    if (!d->stmt) {
        const QSqlError e(QStringLiteral("QMYSQL3: Unable to prepare statement"),
                          QString::fromUtf8(mysql_error(d->mysql)), QSqlError::StatementError,
                          QString::number(mysql_errno(d->mysql)));
        return d->fail(e);
    }
    if (mysql_stmt_prepare(d->stmt, text.constData(), text.size()) != 0)
        return d->fail(d->stmtError(QStringLiteral("Unable to prepare statement")));

    MYSQL_RES *meta = mysql_stmt_result_metadata(d->stmt);
    // The columns as the statement was prepared, as the driver takes them (a bound
    // value's column keeps the type it had before the value was known).
    const unsigned n = meta ? mysql_num_fields(meta) : 0;
    // Both vectors get their final size before any address is taken. The binds point into the
    // Column objects, and a later resize would leave them pointing at freed memory.
    d->cols.resize(n);
    d->binds.resize(n);
    std::memset(d->binds.data(), 0, n * sizeof(MYSQL_BIND));
    for (unsigned i = 0; i < n; ++i) {
        const MYSQL_FIELD *f = mysql_fetch_field_direct(meta, i);
        d->fields << QString::fromUtf8(f->name, qsizetype(f->name_length));
        Column &c = d->cols[i];
        MYSQL_BIND &b = d->binds[i];
        c.fieldType = f->type;
        c.type = decodedType(f->type, f->flags);
        b.buffer_type = f->type;
        size_t room;
        if (isBlob(f->type)) {
            room = 256; // grown when a value does not fit
        } else if (isTimeOrDate(f->type)) {
            room = sizeof(MYSQL_TIME);
        } else if (f->type == MYSQL_TYPE_TIME) {
            // Read as a time, not as text the client library prints for each row.
            room = sizeof(MYSQL_TIME);
            c.binaryTime = true;
            c.decimals = f->decimals;
        } else if (isInteger(c.type)) {
            // Eight bytes hold the widest integer type, so one size serves all of them.
            room = 8;
        } else {
            // Everything else, decimals and floating point included, is asked for as text. The
            // buffer follows the declared length but stops at 4096 bytes per column; a longer
            // value is read again by fetch().
            b.buffer_type = MYSQL_TYPE_STRING;
            room = std::min<size_t>(size_t(f->length) + 1, 4096);
        }
        c.shareable = c.type == QMetaType::QString;
        // One zeroed byte more than the library is told about, so it never writes the last one.
        c.buf.assign(room + 1, 0);
        b.buffer = c.buf.data();
        b.buffer_length = room;
        b.length = &c.length;
        b.is_null = &c.isNull;
        b.error = &c.truncated;
        b.is_unsigned = (f->flags & UNSIGNED_FLAG) ? 1 : 0;
    }
    if (meta)
        mysql_free_result(meta);

    // Parameters, typed as the driver binds them.
    std::vector<Input> inputs(size_t(names.size()));
    std::vector<MYSQL_BIND> params(size_t(names.size()));
    // A bare "?" in the SQL has no name and makes the counts differ, so such a statement is
    // refused here instead of being run with a parameter left unbound.
    if (mysql_stmt_param_count(d->stmt) != unsigned(names.size()))
        return d->fail(QSqlError(QStringLiteral("QMYSQL3: Unable to bind value"),
                                 QStringLiteral("Parameter count mismatch"), QSqlError::StatementError));
    for (int i = 0; i < names.size(); ++i) {
        const QString &name = names.at(i);
        QVariant v = values.value(name);
        // A key may be given with or without its colon; the plain name wins when both exist. A
        // name found under neither leaves an invalid QVariant, which is bound as NULL.
        if (!values.contains(name))
            v = values.value(QLatin1Char(':') + name);
        Input &in = inputs[size_t(i)];
        MYSQL_BIND &b = params[size_t(i)];
        std::memset(&b, 0, sizeof b);
        in.isNull = boundNull(v);
        b.is_null = &in.isNull;
        switch (v.typeId()) {
        case QMetaType::QByteArray:
            in.bytes = v.toByteArray();
            b.buffer_type = MYSQL_TYPE_BLOB;
            b.buffer = in.bytes.data();
            b.buffer_length = in.bytes.size();
            break;
        case QMetaType::QTime:
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            const QDate date = v.toDate();
            const QTime time = v.toTime();
            MYSQL_TIME &t = in.time;
            if (v.typeId() != QMetaType::QTime) {
                t.year = unsigned(date.year());
                t.month = unsigned(date.month());
                t.day = unsigned(date.day());
            }
            if (v.typeId() != QMetaType::QDate) {
                t.hour = unsigned(time.hour());
                t.minute = unsigned(time.minute());
                t.second = unsigned(time.second());
                // Milliseconds to microseconds: 7 ms are stored as 7000.
                t.second_part = static_cast<unsigned long>(time.msec()) * 1000;
            }
            b.buffer_type = v.typeId() == QMetaType::QTime   ? MYSQL_TYPE_TIME
                            : v.typeId() == QMetaType::QDate ? MYSQL_TYPE_DATE
                                                             : MYSQL_TYPE_DATETIME;
            t.time_type = v.typeId() == QMetaType::QTime   ? MYSQL_TIMESTAMP_TIME
                          : v.typeId() == QMetaType::QDate ? MYSQL_TIMESTAMP_DATE
                                                           : MYSQL_TIMESTAMP_DATETIME;
            b.buffer = &t;
            b.buffer_length = sizeof(MYSQL_TIME);
            break;
        }
        case QMetaType::Int:
        case QMetaType::UInt:
            // An unsigned value keeps its bits in the signed member, and is_unsigned tells the
            // server how to read them: 4000000000 is stored as -294967296 and arrives as
            // 4000000000. The 64-bit case below works the same way.
            in.small = v.typeId() == QMetaType::Int ? v.toInt() : int(v.toUInt());
            b.buffer_type = MYSQL_TYPE_LONG;
            b.buffer = &in.small;
            b.buffer_length = sizeof(int);
            b.is_unsigned = v.typeId() != QMetaType::Int;
            break;
        case QMetaType::Bool:
            in.flag = v.toBool();
            b.buffer_type = MYSQL_TYPE_TINY;
            b.buffer = &in.flag;
            b.buffer_length = sizeof(bool);
            break;
        case QMetaType::Double:
            in.real = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &in.real;
            b.buffer_length = sizeof(double);
            break;
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            in.number = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &in.number;
            b.buffer_length = sizeof(qint64);
            b.is_unsigned = v.typeId() == QMetaType::ULongLong;
            break;
        default:
            // Any other type goes as its UTF-8 text, and the server converts it to the type of the
            // column.
            in.bytes = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = in.bytes.data();
            b.buffer_length = in.bytes.size();
            break;
        }
    }
    if (!params.empty() && mysql_stmt_bind_param(d->stmt, params.data()) != 0)
        return d->fail(d->stmtError(QStringLiteral("Unable to bind value")));
    if (mysql_stmt_execute(d->stmt) != 0)
        return d->fail(d->stmtError(QStringLiteral("Unable to execute statement")));

    if (n == 0) {
        // Releases the connection at once. A fetch() after it returns false with no error set,
        // like a result without rows.
        d->finish(); // a statement without rows
        return true;
    }
    // Binding comes after execute and without storing the result, so each fetch takes its row from
    // the connection as it arrives.
    if (mysql_stmt_bind_result(d->stmt, d->binds.data()) != 0)
        return d->fail(d->stmtError(QStringLiteral("Unable to bind outvalues")));
    d->reading = true;
    return true;
}

bool RowStream::next(QVector<QVariant> *row, const QVector<QVariant> *above)
{
    if (!fetch())
        return false;
    const int n = int(d->cols.size());
    row->resize(n);
    // Sharing needs a row of the same width; the first row, or an empty vector, turns it off.
    const bool share = above && above->size() == n;
    for (int i = 0; i < n; ++i) {
        Column &c = d->cols[size_t(i)];
        if (c.shareable) {
            // Sorted lists repeat a text down a column (the employee, the contract):
            // such a row shares the text of the row above instead of a copy of its own.
            // A NULL never equals an empty text.
            const bool same = share && !c.isNull && c.prevValid && c.prevBytes.size() == c.length
                              && std::memcmp(c.prevBytes.data(), c.buf.data(), c.length) == 0;
            if (same) {
                const QVariant &up = above->at(i);
                // The bytes compared are the stream's own copy, while `above` belongs to the
                // caller, so the cell is checked to still be a text before it is taken over.
                // Copying the QVariant shares the QString's data.
                if (up.typeId() == QMetaType::QString && !static_cast<const QString *>(up.constData())->isNull()) {
                    (*row)[i] = up;
                    continue;
                }
            }
            // Reached only when the text was not shared; a shared one equals prevBytes already, so
            // nothing has to be stored. After a NULL the next row starts with a copy of its own.
            c.prevValid = !c.isNull;
            if (c.prevValid)
                c.prevBytes.assign(c.buf.data(), c.buf.data() + c.length);
        }
        (*row)[i] = d->value(c);
    }
    return true;
}

bool RowStream::fetch()
{
    if (!d->reading)
        return false;
    const int rc = mysql_stmt_fetch(d->stmt);
    // The normal end: the error stays empty, which is how a caller tells it from a failure.
    if (rc == MYSQL_NO_DATA) {
        d->finish();
        return false;
    }
    if (rc == 1)
        return d->fail(d->stmtError(QStringLiteral("Unable to fetch data")));
    const int n = int(d->cols.size());
    if (rc == MYSQL_DATA_TRUNCATED) {
        // A long text: read that column again into room of its size, and keep the
        // room for the rows after it.
        for (int i = 0; i < n; ++i) {
            Column &c = d->cols[size_t(i)];
            MYSQL_BIND &b = d->binds[size_t(i)];
            // length is the full size of the value, buffer_length the room it had. Only a value
            // that did not fit is read again: 1000 bytes in a room of 256 get a buffer of 1001 and
            // a new room of 1000, and a later value of 300 bytes then fits at once.
            if (!c.truncated || c.length <= b.buffer_length)
                continue;
            const unsigned long need = c.length;
            c.buf.assign(size_t(need) + 1, 0);
            b.buffer = c.buf.data();
            b.buffer_length = need;
            if (mysql_stmt_fetch_column(d->stmt, &b, unsigned(i), 0) != 0)
                return d->fail(d->stmtError(QStringLiteral("Unable to fetch data")));
            c.length = need;
        }
        // The library works on its own copy of the binds. Without binding again, the next fetch
        // would write into the old buffers, which the assign above may have freed.
        if (mysql_stmt_bind_result(d->stmt, d->binds.data()) != 0)
            return d->fail(d->stmtError(QStringLiteral("Unable to bind outvalues")));
    }
    return true;
}

int RowStream::columnCount() const
{
    return int(d->cols.size());
}

// Reads the current row, so a fetch() must have succeeded before; an index out of range gives an
// invalid QVariant.
QVariant RowStream::value(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return {};
    return d->value(d->cols[size_t(column)]);
}

bool RowStream::isNull(int column) const
{
    return column >= 0 && column < int(d->cols.size()) && d->cols[size_t(column)].isNull;
}

// The view points into the column's buffer without a copy: the next fetch() or run() overwrites or
// frees it, so keep a copy of what is needed longer.
QByteArrayView RowStream::bytes(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return {};
    const Column &c = d->cols[size_t(column)];
    if (c.isNull || c.binaryTime || isInteger(c.type) || (isTimeOrDate(c.fieldType) && c.length == sizeof(MYSQL_TIME)))
        return {};
    return QByteArrayView(c.buf.data(), qsizetype(c.length));
}

bool RowStream::isText(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return false;
    const Column &c = d->cols[size_t(column)];
    return !c.binaryTime && (c.type == QMetaType::QString || c.type == QMetaType::QByteArray);
}

QString RowStream::text(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return {};
    const Column &c = d->cols[size_t(column)];
    if (c.isNull)
        return QVariant(QMetaType(c.type)).toString(); // "0" for a number, as the driver's value
    // Text is decoded straight from the buffer; numbers, dates and times take the way through
    // value().
    if (!c.binaryTime && (c.type == QMetaType::QString || c.type == QMetaType::QByteArray))
        return QString::fromUtf8(c.buf.data(), qsizetype(c.length));
    return d->value(const_cast<Column &>(c)).toString();
}

qint64 RowStream::integer(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return 0;
    const Column &c = d->cols[size_t(column)];
    if (c.isNull)
        return 0;
    if (!isInteger(c.type))
        return d->value(const_cast<Column &>(c)).toLongLong();
    const char *p = c.buf.data();
    switch (c.type) {
    // Read as signed explicitly, since the sign of a plain char depends on the platform: the byte
    // 0xFF must give -1.
    case QMetaType::Char: return *reinterpret_cast<const signed char *>(p);
    case QMetaType::UChar: return *reinterpret_cast<const unsigned char *>(p);
    case QMetaType::Short: return *reinterpret_cast<const qint16 *>(p);
    case QMetaType::UShort: return *reinterpret_cast<const quint16 *>(p);
    case QMetaType::Int: return *reinterpret_cast<const qint32 *>(p);
    case QMetaType::UInt: return *reinterpret_cast<const quint32 *>(p);
    // An unsigned 64-bit value above the largest qint64 comes out negative, because its bits are
    // kept.
    default: return *reinterpret_cast<const qint64 *>(p);
    }
}

QDate RowStream::date(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return {};
    const Column &c = d->cols[size_t(column)];
    if (c.isNull)
        return {};
    // The date part is taken directly, for a column with a time as well; only a value not held as
    // MYSQL_TIME goes through a QVariant.
    if (isTimeOrDate(c.fieldType) && c.length == sizeof(MYSQL_TIME)) {
        const auto *t = reinterpret_cast<const MYSQL_TIME *>(c.buf.data());
        return QDate(int(t->year), int(t->month), int(t->day));
    }
    return d->value(const_cast<Column &>(c)).toDate();
}

QTime RowStream::time(int column) const
{
    if (column < 0 || column >= int(d->cols.size()))
        return {};
    const Column &c = d->cols[size_t(column)];
    if (c.isNull)
        return {};
    if (c.binaryTime) {
        // A time of day without a fraction, the common case, without a text in between.
        const auto *t = reinterpret_cast<const MYSQL_TIME *>(c.buf.data());
        // Negative times, 24 hours or more and fractions go through the text instead. One like
        // "25:10:00" is no time of day and ends as an invalid QTime.
        if (!t->neg && t->day == 0 && t->hour < 24 && t->second_part == 0)
            return QTime(int(t->hour), int(t->minute), int(t->second));
    }
    return d->value(const_cast<Column &>(c)).toTime();
}

bool forEachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds,
                const std::function<void(const QVector<QVariant> &row)> &f, QSqlError *error)
{
    auto failed = [error](const QSqlError &e) {
        if (error)
            *error = e;
        return false;
    };
    if (RowStream::available(db)) {
        RowStream s(db);
        if (!s.run(sql, binds))
            return failed(s.lastError());
        // Two rows take turns so the row above survives while the next is filled: row 0 goes to
        // rows[0], row 1 to rows[1] with rows[0] above, row 2 to rows[0] again. The reference f
        // receives is therefore reused, and f must copy what it wants to keep.
        QVector<QVariant> rows[2];
        int cur = 0;
        bool first = true;
        while (s.next(&rows[cur], first ? nullptr : &rows[cur ^ 1])) {
            f(rows[cur]);
            first = false;
            cur ^= 1;
        }
        // A connection lost while the rows came is a failure, not fewer rows.
        if (s.lastError().isValid())
            return failed(s.lastError());
        return true;
    }
    Query q(db);
    // Has to be set before the statement runs; it spares QSqlQuery the support for going back to
    // earlier rows.
    q.setForwardOnly(true);
    if (!q.run(sql, binds))
        return failed(q.lastError());
    const int n = q.record().count();
    QVector<QVariant> row(n);
    while (q.next()) {
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        f(row);
    }
    // next() returns false at the end and on a failure alike, so the error decides here too.
    if (q.lastError().isValid())
        return failed(q.lastError());
    return true;
}

} // namespace tav::db
