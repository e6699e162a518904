/*
 * Generates asset numbers and checks them against the three unit tables, which share one number
 * space. A number is an optional prefix from the item code, an optional hyphen and a zero-padded
 * counter or random value; the same compose rule is used backwards to tell which values are
 * already taken. Generating reserves nothing: the number is free just at the moment of the check,
 * so the caller has to check again and insert inside withAssetLock. Functions that return false
 * for both "taken" and "failed" tell them apart by whether the error text is empty.
 */
#include "registries/core/AssetNumbers.h"

#include "data/Db.h"
#include "data/NamedLock.h"
#include "shell/helpers/Helpers.h"

#include <QRandomGenerator>
#include <algorithm>
#include <QSet>
#include <QVariantMap>

namespace tav::assets {
namespace {

// The names go straight into the SQL text, and each check covers all of them, whatever the kind of
// item.
const char *const kUnitTables[] = {"indiepi", "indifer", "indiidi"};

// Puts a backslash before the LIKE wildcards and before the backslash itself, so a prefix "A_1"
// becomes "A\_1" and does not match "AB1".
QString likeEscaped(const QString &s)
{
    QString out;
    for (QChar ch : s) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('%') || ch == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// Every asset number of the three tables that starts with `head`, as one statement.
bool numbersStartingWith(QSqlDatabase db, const QString &head, QStringList *out, QString *error)
{
    QStringList parts;
    // An empty head gives the pattern "%", which reads all the non-null numbers of the three
    // tables.
    for (const char *t : kUnitTables)
        parts << QStringLiteral("SELECT Patrimonio FROM %1 WHERE Patrimonio LIKE :h").arg(QLatin1String(t));
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(parts.join(QStringLiteral(" UNION ")), {{QStringLiteral("h"), likeEscaped(head) + QLatin1Char('%')}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    while (q.next())
        out->push_back(q.value(0).toString());
    return true;
}

// The numbers n whose composed form is among `taken`.
QSet<qint64> takenNumbers(const QStringList &taken, const QString &head, int width)
{
    QSet<qint64> set;
    for (const QString &p : taken) {
        // The tables compare without case and trailing blanks; so do we.
        const QString t = p.trimmed();
        if (!t.startsWith(head, Qt::CaseInsensitive))
            continue;
        // With head "678-" and width 4, "678-0007" yields 7. "678-7" is skipped, because 7 would
        // be composed as "678-0007" and does not collide with it.
        const QString rest = t.mid(head.size());
        // Eighteen digits always fit a qint64; nineteen may not.
        if (rest.isEmpty() || rest.size() > 18)
            continue;
        bool ok = false;
        const qint64 n = rest.toLongLong(&ok);
        if (!ok || n < 0)
            continue;
        // Composing the value again also rejects forms the parser accepts but compose never makes,
        // such as "+7".
        if (QString::number(n).rightJustified(width, QLatin1Char('0')) == rest)
            set.insert(n);
    }
    return set;
}

// Callers pass at most 18: 10^18 fits a qint64 and 10^19 does not.
qint64 tenPower(int w)
{
    qint64 v = 1;
    for (int i = 0; i < w; ++i)
        v *= 10;
    return v;
}

} // namespace

QString widthMessage()
{
    return QStringLiteral("Tamanho do patrimônio inválido: informe de 1 a 18 dígitos nos parâmetros!");
}
QString exhaustedMessage()
{
    return QStringLiteral("Não há número de patrimônio livre com o tamanho configurado!");
}
QString takenMessage() { return QStringLiteral("Patrimônio já cadastrado!"); }

std::optional<Parameters> readParameters(QSqlDatabase db, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT tipogera, pattamanho, patcodigo, pcodigo, hifen FROM numeros "
                              "ORDER BY registro LIMIT 1"))) {
        if (error)
            *error = db::errorText(q.lastError());
        return std::nullopt;
    }
    if (!q.next()) {
        if (error)
            *error = QStringLiteral("Parâmetros não encontrados!");
        return std::nullopt;
    }
    Parameters p;
    p.tipogera = q.value(0).toString();
    p.pattamanho = q.value(1).toInt();
    p.patcodigo = q.value(2).toString();
    p.pcodigo = q.value(3).toInt();
    p.hifen = q.value(4).toString();
    return p;
}

QString prefixOf(const QString &codigo, int pcodigo)
{
    if (pcodigo <= 0)
        return QString();
    if (pcodigo >= 8)
        return codigo;
    // Positions 9 - pcodigo .. 8 (1-based) of the code.
    return codigo.mid(8 - pcodigo, pcodigo);
}

// Prefix "678" with a hyphen, number 42 and width 5 gives "678-00042". takenNumbers repeats this
// padding and must change together with it.
QString compose(const QString &prefix, bool withPrefix, bool hyphen, qint64 number, int width)
{
    const QString n = QString::number(number).rightJustified(width, QLatin1Char('0'));
    if (!withPrefix)
        return n;
    return hyphen ? prefix + QLatin1Char('-') + n : prefix + n;
}

bool isFreeEverywhere(QSqlDatabase db, const QString &patrimonio, QString *error)
{
    // Cleared first because callers reuse one error string and read an empty one after false as
    // "taken".
    if (error)
        error->clear();
    QStringList parts;
    for (const char *t : kUnitTables)
        parts << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE Patrimonio = :p)").arg(QLatin1String(t));
    db::Query q(db);
    if (!q.run(QStringLiteral("SELECT ") + parts.join(QStringLiteral(" OR ")), {{QStringLiteral("p"), patrimonio}})
        || !q.next()) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return q.value(0).toInt() == 0;
}

bool takenEverywhere(QSqlDatabase db, const QStringList &patrimonios, QStringList *taken, QString *error)
{
    if (error)
        error->clear();
    // Bounds the size of one statement: 2500 numbers go out as 1000, 1000 and 500. An empty list
    // runs no statement and returns true.
    constexpr int kChunk = 1000;
    for (int from = 0; from < patrimonios.size(); from += kChunk) {
        QStringList ph;
        QVariantMap binds;
        for (int i = from; i < std::min<int>(patrimonios.size(), from + kChunk); ++i) {
            // The placeholders restart at p0 in each chunk, and the three SELECTs share one set of
            // bound values.
            ph << QStringLiteral(":p%1").arg(i - from);
            binds.insert(QStringLiteral("p%1").arg(i - from), patrimonios[i]);
        }
        QStringList parts;
        for (const char *t : kUnitTables)
            parts << QStringLiteral("SELECT Patrimonio FROM %1 WHERE Patrimonio IN (%2)")
                         .arg(QLatin1String(t), ph.join(QLatin1Char(',')));
        db::Query q(db);
        q.setForwardOnly(true);
        if (!q.run(parts.join(QStringLiteral(" UNION ")), binds)) {
            if (error)
                *error = db::errorText(q.lastError());
            return false;
        }
        // Results are appended, so after a failure in a later chunk the list still holds what
        // earlier chunks found. UNION removes repeats only within one chunk.
        while (q.next())
            taken->push_back(q.value(0).toString());
    }
    return true;
}

Generated GeraPatrimonio(QSqlDatabase db, const ItemKind &kind, const QString &codigo, QRandomGenerator *gen)
{
    QString err;
    const std::optional<Parameters> p = readParameters(db, &err);
    if (!p)
        return {false, {}, err};
    return GeraPatrimonio(db, kind, codigo, *p, gen);
}

Generated GeraPatrimonio(QSqlDatabase db, const ItemKind &kind, const QString &codigo, const Parameters &p,
                         QRandomGenerator *gen)
{
    const int width = p.pattamanho;
    if (width < 1 || width > 18)
        return {false, {}, widthMessage()};
    const QString prefix = prefixOf(codigo, p.pcodigo);
    const bool hyphen = p.withHyphen();
    QString err;

    if (!p.random()) {
        const bool withPrefix = p.withPrefix();
        db::Query q(db);
        if (!q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Codigo = :c").arg(kind.unitsTable),
                   {{QStringLiteral("c"), codigo}})
            || !q.next())
            return {false, {}, db::errorText(q.lastError())};
        // The count falls behind the highest number once units are deleted: with 1, 2 and 3 stored
        // and 1 removed, the count is 2 and the candidate 3 is taken, so the search below goes on
        // to 4.
        const qint64 start = q.value(0).toLongLong() + 1;
        const QString first = compose(prefix, withPrefix, hyphen, start, width);
        if (isFreeEverywhere(db, first, &err))
            return {true, first, {}};
        if (!err.isEmpty())
            return {false, {}, err};
        // The candidate is taken: the first free number after it. Another workstation
        // may take that one meanwhile; a few rounds, then a message instead of a loop.
        const QString head = withPrefix ? (hyphen ? prefix + QLatin1Char('-') : prefix) : QString();
        for (int round = 0; round < 5; ++round) {
            QStringList taken;
            if (!numbersStartingWith(db, head, &taken, &err))
                return {false, {}, err};
            // The list is read again in each round, so numbers stored meanwhile by others are
            // skipped too. The walk starts at the first candidate, so gaps below it are not
            // filled.
            const QSet<qint64> used = takenNumbers(taken, head, width);
            qint64 n = start;
            while (used.contains(n))
                ++n;
            // takenNumbers recognizes at most 18 digits, so a 19-digit value could not be
            // compared.
            if (n >= tenPower(18))
                break;
            const QString candidate = compose(prefix, withPrefix, hyphen, n, width);
            if (isFreeEverywhere(db, candidate, &err))
                return {true, candidate, {}};
            if (!err.isEmpty())
                return {false, {}, err};
        }
        return {false, {}, exhaustedMessage()};
    }

    // Random: values 0 .. 10^width - 2, as GeraPatrimonioAleatorio draws them.
    QRandomGenerator &g = gen ? *gen : *QRandomGenerator::global();
    const bool withPrefix = p.withPrefix();
    const QString head = withPrefix ? (hyphen ? prefix + QLatin1Char('-') : prefix) : QString();
    const qint64 space = tenPower(width) - 1;
    // Widths up to 5 (99999 values) list what is taken and draw among the rest; from width 6 on,
    // single draws are tested one by one.
    if (space <= 100000) {
        QStringList taken;
        if (!numbersStartingWith(db, head, &taken, &err))
            return {false, {}, err};
        const QSet<qint64> used = takenNumbers(taken, head, width);
        qint64 freeCount = space;
        // Only values below space are subtracted: with width 3, a stored "999" lies outside the
        // drawn range 0 to 998.
        for (qint64 n : used)
            if (n < space)
                --freeCount;
        if (freeCount <= 0)
            return {false, {}, exhaustedMessage()};
        // pick is a position among the free values, which makes each equally likely. With width 1,
        // 0 and 2 taken and pick 2, the walk passes 1 and 3 and returns 4.
        qint64 pick = qint64(g.bounded(quint64(freeCount)));
        for (qint64 n = 0; n < space; ++n) {
            if (used.contains(n))
                continue;
            if (pick-- == 0)
                return {true, compose(prefix, withPrefix, hyphen, n, width), {}};
        }
        return {false, {}, exhaustedMessage()};
    }
    // After 64 taken draws in a row the width is reported as exhausted, without listing what is
    // left.
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString n = GeraPatrimonioAleatorio(width, &g);
        const QString candidate = withPrefix ? head + n : n;
        if (isFreeEverywhere(db, candidate, &err))
            return {true, candidate, {}};
        if (!err.isEmpty())
            return {false, {}, err};
    }
    return {false, {}, exhaustedMessage()};
}

bool withAssetLock(QSqlDatabase db, const std::function<bool(QString *error)> &work, QString *error)
{
    QString dummy;
    // Gives work a string to write to even when the caller passed none.
    QString *e = error ? error : &dummy;
    e->clear();
    db::Query lock(db);
    // Named after the database: companies on one server (and parallel test
    // databases) do not wait for each other's asset numbers.
    if (!lock.run(QStringLiteral("SELECT GET_LOCK(LEFT(CONCAT(DATABASE(), '.tavelmor_patrimonio'), 64), 10)"))
        || !lock.next()) {
        *e = db::errorText(lock.lastError());
        return false;
    }
    // GET_LOCK returns 0 when the wait times out and NULL on an error; toInt makes both 0, so they
    // share this message.
    if (lock.value(0).toInt() != 1) {
        *e = QStringLiteral("Outra estação está gravando patrimônios; tente novamente.");
        return false;
    }
    // work has to commit before it returns: the lock goes right afterwards, and another
    // workstation could not yet see an uncommitted number.
    const bool ok = work(e);
    // Not released, the session is closed so the server frees it (releaseLock).
    db::releaseLock(db, QStringLiteral("SELECT RELEASE_LOCK(LEFT(CONCAT(DATABASE(), '.tavelmor_patrimonio'), 64))"));
    return ok;
}

} // namespace tav::assets
