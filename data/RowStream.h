#pragma once
// Reads the rows of one statement as the server sends them, for builds that keep a
// whole result in memory. QSqlQuery on this driver first copies the whole result
// into the client library and converts it afterwards; here each row is converted
// while the next ones are still on their way, so server and client work overlap.
// Every value comes out as QSqlQuery::value gives it for the same column (the same
// QMetaType, the same text, NULL as a null of the column's type, numbers by the
// connection's precision policy), so a caller can switch without a change of output.
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QByteArrayView>
#include <QHashFunctions>
#include <QDate>
#include <QTime>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tav::db {

class RowStream {
public:
    explicit RowStream(const QSqlDatabase &db);
    ~RowStream();
    RowStream(const RowStream &) = delete;
    RowStream &operator=(const RowStream &) = delete;

    // False when the connection is not one this reader can stream from (then use
    // db::Query).
    static bool available(const QSqlDatabase &db);

    // Prepares sql, binds the name/value pairs (as db::Query::run does) and executes.
    // Counted and watched like a db::Query statement. False with lastError() set when
    // the statement is refused.
    bool run(const QString &sql, const QVariantMap &binds = {});
    const QStringList &fieldNames() const;
    // The next row into *row (resized to the columns). With `above` (the row this
    // stream gave just before), a text equal to the one above shares its copy.
    // False at the end of the rows, or on a failure: lastError() tells which.
    bool next(QVector<QVariant> *row, const QVector<QVariant> *above = nullptr);
    QSqlError lastError() const;

    // Reads of many rows without a QVariant per value: fetch() moves to the next row
    // (false at the end or on a failure, as next()), then the accessors read its
    // columns. value(i) is what next() gives; the others equal value(i).toString(),
    // toLongLong(), toDate(), toTime() and isNull(); bytes(i) is the raw text of a
    // text column (empty for NULL and for numbers and dates).
    bool fetch();
    int columnCount() const;
    QVariant value(int column) const;
    bool isNull(int column) const;
    QByteArrayView bytes(int column) const;
    bool isText(int column) const; // a text or binary column: bytes(i) holds its value
    QString text(int column) const;
    qint64 integer(int column) const;
    QDate date(int column) const;
    QTime time(int column) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Numbers by a text's UTF-8 bytes, in one flat table: a row read from a stream finds
// what an earlier row of the same text gave in a probe or two, with no text made.
class TextIndex {
public:
    // A key given again keeps the later number (>= 0).
    void insert(std::string_view key, int unit)
    {
        if ((m_count + 1) * 2 > qsizetype(m_slots.size()))
            grow();
        const quint32 h = hashOf(key);
        Slot *s = probe(key, h);
        if (s->unit < 0) {
            s->hash = h;
            s->offset = quint32(m_keys.size());
            s->length = quint32(key.size());
            m_keys.append(key);
            ++m_count;
        }
        s->unit = unit;
    }
    // -1 when the key was never given.
    int find(std::string_view key) const
    {
        if (m_slots.empty())
            return -1;
        return const_cast<TextIndex *>(this)->probe(key, hashOf(key))->unit;
    }

private:
    struct Slot {
        quint32 hash = 0;
        quint32 offset = 0;
        quint32 length = 0;
        int unit = -1;
    };
    static quint32 hashOf(std::string_view key) { return quint32(qHash(QByteArrayView(key.data(), qsizetype(key.size())))); }
    Slot *probe(std::string_view key, quint32 h)
    {
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            Slot &s = m_slots[i];
            if (s.unit < 0)
                return &s;
            if (s.hash == h && s.length == key.size() && std::memcmp(m_keys.data() + s.offset, key.data(), key.size()) == 0)
                return &s;
        }
    }
    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<size_t>(1024, old.size() * 2), Slot{});
        const size_t mask = m_slots.size() - 1;
        for (const Slot &o : old) {
            if (o.unit < 0)
                continue;
            size_t i = o.hash & mask;
            while (m_slots[i].unit >= 0)
                i = (i + 1) & mask;
            m_slots[i] = o;
        }
    }

    std::vector<Slot> m_slots;
    std::string m_keys;
    qsizetype m_count = 0;
};


// Runs sql (bound as db::Query::run binds) and hands each row to f as it comes:
// streamed where the connection allows it, through a forward-only db::Query
// otherwise. The values are those QSqlQuery::value gives. While rows come the
// connection is busy: f must not run statements on it. False with *error set when
// the statement or the reading of a row failed (the rows handed so far stay handed).
bool forEachRow(const QSqlDatabase &db, const QString &sql, const QVariantMap &binds,
                const std::function<void(const QVector<QVariant> &row)> &f, QSqlError *error = nullptr);

} // namespace tav::db
