/*
 * Answers who a term number or a receipt belongs to by building a fixed set of blank rows, one per
 * kind and direction, and running one query of at most one record for each. Both searches choose
 * the SQL for a row and pass it to the same reader, which takes the columns by position. A row
 * without a match keeps its blank texts, so "not found" stays distinct from a database error,
 * which ends the search. The register listing is a free function that the class method calls
 * without an ordering.
 */
#include "terms/returnterms/core/TermLookup.h"

#include "data/Db.h"
#include "platform/Days.h"

namespace tav::terms {

namespace {
const Kind kOrder[3] = {Kind::Tools, Kind::Epi, Kind::Misc};

QVector<LookupRow> emptyRows()
{
    QVector<LookupRow> rows;
    for (Kind k : kOrder)
        for (bool d : {false, true}) {
            LookupRow r;
            r.kind = k;
            r.devolucao = d;
            rows.push_back(r);
        }
    return rows;
}
} // namespace

// The text is trimmed and must then parse whole: " 42 " gives 42, while "12a", an empty text or a
// number too large for int gives 1. Zero and negative numbers pass through unchanged.
int TermLookup::numeroDigitado(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 1;
}

// Columns are read by position, so each SELECT handed in must yield date, registration, name and
// term in that order. Finding no record still returns true and leaves the row as it was.
bool TermLookup::fill(const QString &sql, const QVariantMap &binds, LookupRow *row, QString *error)
{
    db::Query q(m_db);
    if (!q.run(sql, binds)) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    if (q.next()) {
        row->data = shownDate(q.value(0).toDate());
        row->matricula = q.value(1).toString();
        row->empregado = q.value(2).toString();
        row->termo = q.value(3).isNull() ? QString() : q.value(3).toString();
    }
    return true;
}

bool TermLookup::filtrar(int numero, QVector<LookupRow> *rows, QString *error)
{
    *rows = emptyRows();
    for (LookupRow &r : *rows) {
        // The literal NULL supplies the fourth column that fill reads, so termo stays empty here.
        // The LEFT JOIN keeps a register row whose employee record is gone, with an empty name.
        const QString sql = QStringLiteral("SELECT r.Data, r.Matricula, e.Nome, NULL FROM %1 r LEFT JOIN empregados e ON "
                                           "e.Matricula = r.Matricula WHERE r.Tipo = :t AND r.Numero = :n LIMIT 1")
                                .arg(termKind(r.kind).registerTable);
        if (!fill(sql, {{QStringLiteral("t"), r.devolucao ? QStringLiteral("D") : QStringLiteral("R")},
                        {QStringLiteral("n"), numero}},
                  &r, error))
            return false;
    }
    return true;
}

bool TermLookup::filtrar2(const QString &recibo, QVector<LookupRow> *rows, QString *error)
{
    *rows = emptyRows();
    for (LookupRow &r : *rows) {
        QString sql;
        QVariantMap b{{QStringLiteral("r"), recibo}};
        if (!r.devolucao) {
            sql = QStringLiteral("SELECT h.Data, h.Matricula, e.Nome, h.NumeroTermo FROM historicoenvios h LEFT JOIN "
                                 "empregados e ON e.Matricula = h.Matricula WHERE h.Recibo = :r AND h.Tipo = :t LIMIT 1");
            // Deliveries of the three kinds share one table, so the kind's letter has to filter
            // them. Returns have a table per kind, which is why :t is bound in this branch alone.
            b.insert(QStringLiteral("t"), QString(termKind(r.kind).letter));
        } else {
            const QString table = r.kind == Kind::Tools ? QStringLiteral("devolucao")
                                  : r.kind == Kind::Epi ? QStringLiteral("devolveepi")
                                                        : QStringLiteral("devolveinsumos");
            const QString number = r.kind == Kind::Misc ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroDevol");
            sql = QStringLiteral("SELECT p.Data, p.Matricula, e.Nome, p.%1 FROM %2 p LEFT JOIN empregados e ON "
                                 "e.Matricula = p.Matricula WHERE p.Recibo = :r LIMIT 1")
                      .arg(number, table);
        }
        if (!fill(sql, b, &r, error))
            return false;
    }
    return true;
}

// A failed query and an employee without terms both give an empty list; only ok tells them apart.
// The ordering clause is glued directly after ":m", so without its leading space it would run into
// the placeholder's name.
QVector<RegisterEntry> registerEntries(QSqlDatabase db, Kind kind, const QString &tipo, const QString &matricula,
                                       const QString &orderBy, bool *ok)
{
    QVector<RegisterEntry> out;
    db::Query q(db);
    const bool ran = q.run(QStringLiteral("SELECT Numero, Data FROM %1 WHERE Tipo = :t AND Matricula = :m")
                                   .arg(termKind(kind).registerTable)
                               + orderBy,
                           {{QStringLiteral("t"), tipo}, {QStringLiteral("m"), matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toDate()});
    return out;
}

QVector<RegisterEntry> TermLookup::registros(Kind kind, const QString &tipo, const QString &matricula, bool *ok)
{
    return registerEntries(m_db, kind, tipo, matricula, QString(), ok);
}

} // namespace tav::terms
