#pragma once
// What the report benchmarks share (they link the report windows; this file only
// names them): timed steps that count their failures, a build in its snapshot as the
// windows run it, a report written to PDF, values written into a client statement.
#include "bench/generator/BenchCommon.h"
#include "bench/generator/BenchMain.h"
#include "platform/report/Renderer.h"
#include "shell/reporting/ReportBuild.h"

#include <QColor>
#include <QDate>
#include <QImage>
#include <QProcess>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace tav::bench::reports {

using bench::ms;
using bench::print;

// Runs per figure outside --smoke: --runs, never fewer than five.
inline int reportRuns(const ProgramArgs &app) { return std::max(5, app.intValue(QStringLiteral("--runs"), 5)); }

// Every failing step of the run; the program fails when it is not 0.
inline int g_failures = 0;

// Median of runs of f (one warm-up first); f returns false on failure.
inline double timed(int runs, const std::function<bool()> &f) { return timedMedian(runs, f, &g_failures); }

// One build in its snapshot; its error printed.
inline bool build(QSqlDatabase db, const std::function<bool(reporting::ReportBuild &)> &f)
{
    reporting::ReportBuild b(db);
    const bool ok = f(b) && b.termina();
    if (!ok)
        std::fprintf(stderr, "build: %s\n", qPrintable(b.erro()));
    return ok;
}

inline bool pdf(report::Report r, const QString &path, int *pages = nullptr)
{
    report::PreparedReport prep(std::move(r));
    QString err;
    const bool ok = report::savePdf(prep, path, &err, pages);
    if (!ok)
        std::fprintf(stderr, "pdf: %s\n", qPrintable(err));
    return ok;
}

// The coded header of the long reports the benchmarks lay out: the benchmark company,
// the title, code and revision, one period line and a logo.
inline void benchHeader(report::Report &r, const QString &name, const QString &title, const QString &code)
{
    r.name = name;
    r.header.companyName = QStringLiteral("Empresa de Benchmark Ltda");
    r.header.title = title;
    r.header.code = code;
    r.header.revision = QStringLiteral("0");
    r.header.lines << QStringLiteral("Período: 01/01/2024 a 31/12/2025");
    QImage logo(250, 100, QImage::Format_RGB32);
    logo.fill(QColor(20, 80, 150));
    r.header.logo = logo;
    r.header.logoSizeMm = QSizeF(35, 14);
}
// Their group totals: the rows counted under the quantity column, the day values summed.
inline report::Total countTotal()
{
    report::Total c;
    c.op = report::Total::Count;
    c.format = report::Format::Integer;
    c.xMm = 121;
    c.widthMm = 18;
    c.label = QStringLiteral("Qtos itens:");
    return c;
}
inline report::Total moneyTotal()
{
    report::Total v;
    v.field = QStringLiteral("valordia");
    v.format = report::Format::Money;
    v.xMm = 140;
    v.widthMm = 22;
    return v;
}

// Outside --smoke, with the server's socket: the same statements (sql(), made only
// then) through the mariadb client, "<name>_client_ms", and "<name>_client_ratio" of
// ourMs to it.
inline void clientFigures(const ProgramArgs &app, const char *name, int runs, const db::Params &p, const QString &socket,
                          const std::function<QString()> &sql, double ourMs)
{
    if (app.smoke || socket.isEmpty())
        return;
    const QString statements = sql();
    const double clientMs = timed(runs, [&] {
        return runMariadb(p, socket, {QStringLiteral("-N"), QStringLiteral("-B"), p.database, QStringLiteral("-e"), statements}).ok();
    });
    print(qPrintable(QString::fromLatin1(name) + QStringLiteral("_client_ms")), clientMs, "ms");
    print(qPrintable(QString::fromLatin1(name) + QStringLiteral("_client_ratio")), clientMs > 0 ? ourMs / clientMs : 0.0, "");
}

// One run in a process of its own (program with args, usually this program): the
// words of its output; empty, its errors printed, when it failed.
inline QStringList runChild(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
        return {};
    }
    return QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
}

// A value as the client reads it: quoted, a date as yyyy-mm-dd (the benchmark's own
// dates and words only).
inline QString literal(const QVariant &v)
{
    const QString text = v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}
// The statement with its values written in, longer names first.
inline QString literalSql(QString sql, const QVariantMap &binds)
{
    QStringList names = binds.keys();
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &n : names)
        sql.replace(QLatin1Char(':') + n, literal(binds.value(n)));
    return sql;
}

} // namespace tav::bench::reports
