/*
 * Times the computing of unit statuses and prints median figures to out. Each kind is timed on a
 * page of 50 units, then all units of all kinds are timed together. When a client is named, the
 * same statements also run through it, so that a ratio can be printed. The pages picked at the
 * start serve both the direct and the client timings, and the files the client reads live in one
 * temporary directory that goes when the run ends. A wrong result count or a failed client run
 * ends it with false.
 */
#include "bench/generator/BenchCommon.h"
#include "bench/status/UnitStatusBench.h"

#include "data/status/UnitStatus.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

namespace tav::bench {

using status::ItemKind;
using status::UnitKey;
using status::UnitStatusService;

namespace {

const char *unitTable(ItemKind k) { return k == ItemKind::Tool ? "indifer" : k == ItemKind::Epi ? "indiepi" : "indiidi"; }
const char *kindName(ItemKind k) { return k == ItemKind::Tool ? "tools" : k == ItemKind::Epi ? "epis" : "misc"; }

// Copies the values into the vector type that bench::median takes. The qualified name is needed,
// as it reaches that function and not this one again.
double median(const QVector<double> &v) { return bench::median(std::vector<double>(v.begin(), v.end())); }

// A page from the middle of the units in the order the registry lists them.
QVector<UnitKey> page(QSqlDatabase db, ItemKind kind, int size)
{
    QVector<UnitKey> keys;
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(unitTable(kind))));
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.prepare(QStringLiteral("SELECT Codigo, Patrimonio FROM %1 ORDER BY Codigo, Patrimonio LIMIT :n OFFSET :o")
                  .arg(QLatin1String(unitTable(kind))));
    q.bindValue(QStringLiteral(":n"), size);
    // With 1000 units and a size of 50 the page starts at 500 - 25 = 475. With 30 units the sum
    // gives 15 - 25 = -10, which the max turns into 0, so a small table yields a shorter page.
    q.bindValue(QStringLiteral(":o"), std::max<qint64>(0, n / 2 - size / 2));
    if (q.exec())
        while (q.next())
            keys.push_back({q.value(0).toString(), q.value(1).toString()});
    return keys;
}

// The page statements with the keys written in, for the client (benchmark only:
// the keys come from the database itself).
QString literal(const QString &v)
{
    // Backslashes are doubled first. In the other order the ones put before the quotes would be
    // doubled too, and the quote would end the literal early.
    QString s = v;
    s.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("'"), QLatin1String("\\'"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The client has no bound values, so the JSON list of keys goes in as one quoted literal. sql is a
// copy, and the caller's statement keeps its placeholder.
QString withKeys(QString sql, const QVector<UnitKey> &keys)
{
    return sql.replace(QLatin1String(":keys"), literal(UnitStatusService::keysJson(keys)));
}


} // namespace

bool runUnitStatusBench(QSqlDatabase db, const db::Params &params, const UnitStatusBenchOptions &o, std::FILE *out)
{
    const QVector<ItemKind> kinds = {ItemKind::Tool, ItemKind::Epi, ItemKind::Misc};
    // At least one run, so that the medians have a value even when runs arrives as 0, which toInt
    // gives for text that is no number.
    const int runs = std::max(1, o.runs);

    // One page of 50 per kind.
    QMap<ItemKind, QVector<UnitKey>> pages;
    for (ItemKind k : kinds)
        pages[k] = page(db, k, 50);
    for (ItemKind k : kinds) {
        QVector<double> ms;
        UnitStatusService::compute(db, k, pages[k]); // warm-up
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            const auto res = UnitStatusService::compute(db, k, pages[k]);
            ms << t.nsecsElapsed() / 1e6;
            // One result per key is expected; with a different count the time would not be that of
            // the whole page.
            if (res.size() != pages[k].size())
                return false;
        }
        std::fprintf(out, "unitstatus_page50_%s: %.1f ms\n", kindName(k), median(ms));
    }

    // The same statements through the mariadb client, when one is given.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString defaults = dir.filePath(QStringLiteral("client.cnf"));
    {
        QFile f(defaults);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // Access is narrowed to the owner before the password is written. The enclosing block then
        // closes the file, so its text is on disk before a client reads it.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        QString cnf = QStringLiteral("[client]\nuser=%1\npassword=\"%2\"\n").arg(params.user, params.password);
        if (!params.socket.isEmpty())
            cnf += QStringLiteral("socket=%1\n").arg(params.socket);
        else
            cnf += QStringLiteral("host=%1\nport=%2\nprotocol=tcp\n").arg(params.host).arg(params.port);
        f.write(cnf.toUtf8());
    }
    auto writeFile = [&](const QString &name, const QStringList &stmts) {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (const QString &s : stmts)
            f.write((s + QStringLiteral(";\n")).toUtf8());
        return path;
    };
    QStringList all;
    for (ItemKind k : kinds)
        all << UnitStatusService::statementsForAll(k);
    const QString allFile = writeFile(QStringLiteral("all.sql"), all);

    // Every unit of every kind, each run next to a client run of the same statements,
    // so a change of the machine's load meanwhile weighs on both alike.
    QVector<double> secs, cs;
    qint64 units = 0;
    QMap<QString, qint64> byStatus;
    const bool withClient = !o.client.isEmpty();
    for (int r = -1; r < runs; ++r) { // run -1: the warm-up
        QElapsedTimer t;
        t.start();
        qint64 n = 0;
        for (ItemKind k : kinds) {
            const auto rows = UnitStatusService::computeAll(db, k);
            n += rows.size();
            // Counted in one run only, since adding up each run would multiply the counts.
            if (r == 0)
                for (const auto &row : rows)
                    ++byStatus[row.result.status];
        }
        // Read before the client starts, so its time stays out of this figure.
        if (r >= 0)
            secs << t.nsecsElapsed() / 1e9;
        units = n;
        if (withClient) {
            const double c = clientFileRun(o.client, defaults, params.database, allFile);
            if (c < 0)
                return false;
            if (r >= 0)
                cs << c;
        }
    }
    std::fprintf(out, "unitstatus_all_units: %lld units\n", (long long)units);
    std::fprintf(out, "unitstatus_all: %.2f s\n", median(secs));
    for (auto it = byStatus.cbegin(); it != byStatus.cend(); ++it)
        std::fprintf(stderr, "  status %s: %lld\n", qPrintable(it.key()), (long long)it.value());
    if (!withClient)
        return true;
    const double client = median(cs);
    std::fprintf(out, "unitstatus_all_client: %.2f s\n", client);
    std::fprintf(out, "unitstatus_all_ratio: %.2f x\n", client > 0 ? median(secs) / client : 0.0);

    for (ItemKind k : kinds) {
        QStringList stmts;
        for (const QString &s : UnitStatusService::statementsFor(k))
            stmts << withKeys(s, pages[k]);
        const QString file = writeFile(QStringLiteral("page_%1.sql").arg(QLatin1String(kindName(k))), stmts);
        QVector<double> ps;
        for (int r = 0; r < runs; ++r) {
            const double s = clientFileRun(o.client, defaults, params.database, file);
            if (s < 0)
                return false;
            // Seconds become milliseconds, 0.012 giving 12.0, to match the direct page figures.
            ps << s * 1000;
        }
        std::fprintf(out, "unitstatus_page50_%s_client: %.1f ms\n", kindName(k), median(ps));
    }
    return true;
}

} // namespace tav::bench
