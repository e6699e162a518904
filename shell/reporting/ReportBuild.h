#pragma once
// How every report build reads the database: the error-and-stop rule and one
// consistent view.
//
// A build runs its statements through one ReportBuild. All of them read inside one
// db::ReadSnapshot (read only, repeatable read), so a term registered on another
// workstation between two statements is counted once or not at all, never twice;
// their rows are kept in memory. The first statement that fails ends the build: no
// later statement runs, the snapshot ends, and the window shows the database's text
// instead of a preview, a print or a workbook. A report with a table silently
// missing is never printed as if whole.
//
// The snapshot has ended before the window shows any message, preview or workbook,
// and before the header rule writes `isorelato` (a write inside the read-only
// snapshot would fail). The build runs as long work: its statements get the longer
// read limit of db::LongWork.
#include "data/Db.h"
#include "platform/report/RowSource.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace tav::reporting {

// The rows of one statement, read into memory.
struct Linhas {
    QStringList campos;
    QVector<report::Values> linhas;

    int size() const { return int(linhas.size()); }
    bool isEmpty() const { return linhas.isEmpty(); }
    int coluna(const QString &campo) const; // -1 when the statement has no such column
    QVariant valor(int linha, const QString &campo) const;
    // A report section's source over a copy of the rows.
    std::shared_ptr<report::RowSource> fonte() const;
};

class ReportBuild {
public:
    explicit ReportBuild(QSqlDatabase db);
    ~ReportBuild();
    ReportBuild(const ReportBuild &) = delete;
    ReportBuild &operator=(const ReportBuild &) = delete;

    QSqlDatabase db() const { return m_db; }

    // Runs a statement and keeps all its rows. False when it failed, or an earlier
    // statement did: the build is over then (the snapshot has ended).
    bool le(const QString &sql, const QVariantMap &binds, Linhas *out);
    // For a build that walks its query itself, before termina(). False ends the build.
    bool executa(db::Query &q, const QString &sql, const QVariantMap &binds = {});
    // A shared routine that ran its own statement inside the build and reports its
    // error (the whole-kind UltimoValor): the build ends as if the statement were its own.
    bool falha(const QSqlError &e);

    // Ends the snapshot (the destructor does it too); true when every statement ran.
    bool termina();

    bool ok() const { return !m_failed; }
    QSqlError lastError() const { return m_error; }
    QString erro() const; // the database's text, for the error box

private:
    bool fail(const QSqlError &e);
    bool leQuery(const QString &sql, const QVariantMap &binds, Linhas *out); // through QSqlQuery

    QSqlDatabase m_db;
    std::unique_ptr<db::LongWork> m_longWork;
    std::unique_ptr<db::ReadSnapshot> m_snapshot;
    bool m_failed = false;
    QSqlError m_error;
};

} // namespace tav::reporting
