/*
 * Reads and changes the shared `barrassai` queue and finds the name that goes on a label.
 * Candidates come from lookUp() for one code or from selectable() for a whole registry, and the
 * chosen ones go back in through addCopies() or addMany(). All inserts pass through one batching
 * helper that runs inside a caller's transaction. Failures are reported through the return value
 * or an optional error text.
 */
#include "registries/labels/LabelQueue.h"

#include "data/Db.h"

#include <algorithm>

namespace tav::labels {

QString queueTipo(LabelKind kind)
{
    switch (kind) {
    case LabelKind::Ferramenta: return QStringLiteral("F");
    case LabelKind::Epi: return QStringLiteral("E");
    case LabelKind::Diversos: return QStringLiteral("I");
    case LabelKind::Empregados: return QStringLiteral("P");
    case LabelKind::Avulsa: return QStringLiteral("A");
    }
    return {};
}

// Differs from queueTipo() for employees alone. Entries from selectable() carry this value and
// addMany() stores it unchanged, so an employee queued from the multiple list has "R" while one
// added singly has "P"; removeLabel() treats them as different labels.
QString listTipo(LabelKind kind)
{
    return kind == LabelKind::Empregados ? QStringLiteral("R") : queueTipo(kind);
}

namespace {
struct Source {
    const char *sql;
    const char *missing;
};

// The registry each kind names its labels from.
Source sourceOf(LabelKind kind)
{
    switch (kind) {
    case LabelKind::Ferramenta: return {"SELECT Nome FROM itens WHERE Codigo = :c", "Ferramenta não cadastrada!"};
    case LabelKind::Epi: return {"SELECT Nome FROM epi WHERE Codigo = :c", "EPI não cadastrado!"};
    case LabelKind::Diversos: return {"SELECT Nome FROM insumos WHERE Codigo = :c", "Item não cadastrado!"};
    case LabelKind::Empregados:
        return {"SELECT Nome FROM empregados WHERE Matricula = :c", "Empregado não cadastrado!"};
    case LabelKind::Avulsa: break;
    }
    return {nullptr, nullptr};
}

void fail(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = db::errorText(q.lastError());
}

// Multi-row inserts of at most this many labels per statement.
constexpr int kBatch = 500;

// Needs a non-null err and an open transaction: a later batch can fail after earlier ones went in.
// Label::numero is ignored, and no rows at all counts as success.
bool insertLabels(QSqlDatabase db, const QVector<Label> &rows, QSqlError *err)
{
    // 1200 rows go out as statements of 500, 500 and 200.
    for (int from = 0; from < rows.size(); from += kBatch) {
        const int n = std::min<int>(kBatch, rows.size() - from);
        QString sql = QStringLiteral("INSERT INTO barrassai (Codigo, Nome, Tipo) VALUES ");
        for (int i = 0; i < n; ++i)
            sql += i ? QStringLiteral(", (?, ?, ?)") : QStringLiteral("(?, ?, ?)");
        db::Query q(db);
        if (!q.prepare(sql)) {
            *err = q.lastError();
            return false;
        }
        // Placeholders are positional, so the values must be bound in the column order of the
        // INSERT, row by row.
        for (int i = from; i < from + n; ++i) {
            q.addBindValue(rows.at(i).codigo);
            q.addBindValue(rows.at(i).nome);
            q.addBindValue(rows.at(i).tipo);
        }
        if (!q.exec()) {
            *err = q.lastError();
            return false;
        }
    }
    return true;
}
} // namespace

Lookup lookUp(QSqlDatabase db, LabelKind kind, const QString &typed)
{
    Lookup r;
    // Free text has no registry behind it: sourceOf() returns a null statement for this kind, so
    // it has to leave before the query.
    if (kind == LabelKind::Avulsa) {
        r.found = true;
        r.code = typed;
        r.name = QStringLiteral(" ");
        return r;
    }
    // Pads on the left, "12" to "00000012", and leaves a longer code uncut. An empty text becomes
    // "00000000".
    r.code = kind == LabelKind::Empregados ? typed : typed.trimmed().rightJustified(8, QLatin1Char('0'));
    const Source s = sourceOf(kind);
    db::Query q(db);
    if (!q.run(QString::fromLatin1(s.sql), {{QStringLiteral("c"), r.code}})) {
        r.message = db::errorText(q.lastError());
        return r;
    }
    if (!q.next()) {
        r.message = QString::fromUtf8(s.missing);
        return r;
    }
    r.found = true;
    r.name = q.value(0).toString();
    return r;
}

QVector<Label> queue(QSqlDatabase db, QString *error)
{
    QVector<Label> out;
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT Numero, Tipo, Codigo, Nome FROM barrassai ORDER BY Numero"))) {
        fail(error, q);
        return out;
    }
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

// A count of zero or less reports success without touching the database.
bool addCopies(QSqlDatabase db, const Label &label, int copies, QString *error)
{
    if (copies <= 0)
        return true;
    const QVector<Label> rows(copies, label);
    return db::inTransaction(db, [&](QSqlError *err) { return insertLabels(db, rows, err); }, error);
}

// The entries get numero 0, as they are candidates and not yet rows of the queue. A failed read
// returns an empty list with the error set.
QVector<Label> selectable(QSqlDatabase db, LabelKind kind, QString *error)
{
    QVector<Label> out;
    const char *sql = nullptr;
    switch (kind) {
    case LabelKind::Empregados: sql = "SELECT Matricula, Nome FROM empregados ORDER BY Nome"; break;
    case LabelKind::Ferramenta: sql = "SELECT Codigo, Nome FROM itens ORDER BY Nome"; break;
    case LabelKind::Diversos: sql = "SELECT Codigo, Nome FROM insumos ORDER BY Nome"; break;
    case LabelKind::Epi: sql = "SELECT Codigo, Nome FROM epi ORDER BY Nome"; break;
    case LabelKind::Avulsa: return out;
    }
    db::Query q(db);
    q.setForwardOnly(true);
    if (!q.run(QString::fromLatin1(sql))) {
        fail(error, q);
        return out;
    }
    const QString tipo = listTipo(kind);
    while (q.next())
        out.push_back({0, tipo, q.value(0).toString(), q.value(1).toString()});
    return out;
}

// Copies of one entry stay together: A and B twice give A, A, B, B, and the rows are inserted in
// that order.
bool addMany(QSqlDatabase db, const QVector<Label> &chosen, int copies, QString *error)
{
    if (copies <= 0 || chosen.isEmpty())
        return true;
    QVector<Label> rows;
    rows.reserve(chosen.size() * copies);
    for (const Label &l : chosen)
        for (int i = 0; i < copies; ++i)
            rows.push_back(l);
    return db::inTransaction(db, [&](QSqlError *err) { return insertLabels(db, rows, err); }, error);
}

// Returns the number of rows deleted, or -1 when the statement fails. Zero is no failure: the
// label may already be gone from the shared queue.
int removeLabel(QSqlDatabase db, const QString &codigo, const QString &tipo, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("DELETE FROM barrassai WHERE Codigo = :c AND Tipo = :t"),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("t"), tipo}})) {
        fail(error, q);
        return -1;
    }
    return q.numRowsAffected();
}

bool clearQueue(QSqlDatabase db, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("DELETE FROM barrassai"))) {
        fail(error, q);
        return false;
    }
    return true;
}

bool replaceQueue(QSqlDatabase db, const QVector<Label> &rows, QString *error)
{
    return db::inTransaction(
        db,
        [&](QSqlError *err) {
            // The delete shares the transaction with the inserts, so returning false from either
            // step gives the old queue back.
            db::Query q(db);
            if (!q.run(QStringLiteral("DELETE FROM barrassai"))) {
                *err = q.lastError();
                return false;
            }
            return insertLabels(db, rows, err);
        },
        error);
}

} // namespace tav::labels
