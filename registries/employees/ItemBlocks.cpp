/*
 * Lists, adds and removes the rows of bloqueio for one employee. A block is identified by item
 * code, kind letter and employee number together, because the same code can occur in more than one
 * catalogue. record() passes the typed code through findItem(), so what gets stored is the padded
 * code of an item that exists, while remove() expects the values as list() returned them.
 */
#include "registries/employees/ItemBlocks.h"

#include "data/Db.h"
#include "platform/Clock.h"

namespace tav::employees {

// Each catalogue is joined only for its own letter, so code "00000010" of kind E takes its name
// from epi even if itens has that code too. The left joins keep a block whose item is gone from
// the catalogue, with an empty descricao.
QList<Block> ItemBlocks::list(const QString &matricula, bool *ok)
{
    QList<Block> out;
    db::Query q(m_db);
    const bool read = q.run(QStringLiteral(
        "SELECT b.Codigo, b.Tipo, b.Matricula, b.Data, b.Hora, b.Motivo, "
        "CASE b.Tipo WHEN 'F' THEN f.Nome WHEN 'E' THEN e.Nome WHEN 'I' THEN i.Nome END "
        "FROM bloqueio b "
        "LEFT JOIN itens f ON b.Tipo = 'F' AND f.Codigo = b.Codigo "
        "LEFT JOIN epi e ON b.Tipo = 'E' AND e.Codigo = b.Codigo "
        "LEFT JOIN insumos i ON b.Tipo = 'I' AND i.Codigo = b.Codigo "
        "WHERE b.Matricula = :m ORDER BY b.Codigo, b.Tipo"),
        {{QStringLiteral("m"), matricula}});
    // Set before the early return, so a caller can tell an employee without blocks from a failed
    // read; the list is empty in both cases.
    if (ok)
        *ok = read;
    if (!read)
        return out;
    while (q.next()) {
        Block b;
        b.codigo = q.value(0).toString();
        b.tipo = q.value(1).toString();
        b.matricula = q.value(2).toString();
        b.data = q.value(3).toDate();
        b.hora = q.value(4).toTime();
        b.motivo = q.value(5).toString();
        b.descricao = q.value(6).toString();
        out << b;
    }
    return out;
}

ItemFound ItemBlocks::findItem(const ItemKind &kind, const QString &typed)
{
    ItemFound r;
    if (typed.trimmed().isEmpty())
        return r;
    // "123" becomes "00000123". The padded code is returned even when no item has it.
    r.codigo = typed.trimmed().rightJustified(8, QLatin1Char('0'));
    db::Query q(m_db);
    // Table and column names cannot be bound as parameters; they come from kind, while the typed
    // code is bound.
    const QString sql = QStringLiteral("SELECT Nome, %1 FROM %2 WHERE Codigo = :c").arg(kind.lifeColumn, kind.catalogue);
    if (q.run(sql, {{QStringLiteral("c"), r.codigo}}) && q.next()) {
        r.found = true;
        r.nome = q.value(0).toString();
        if (kind.letter == QLatin1Char('I'))
            r.vidaUtil = q.value(1).toString();
    }
    return r;
}

QString ItemBlocks::notFoundMessage(const ItemKind &kind)
{
    if (kind.letter == QLatin1Char('F'))
        return QStringLiteral("Ferramenta não cadastrada!");
    if (kind.letter == QLatin1Char('E'))
        return QStringLiteral("EPI não cadastrado!");
    return QStringLiteral("Item não cadastrado!");
}

ItemBlocks::Outcome ItemBlocks::record(const ItemKind *kind, const QString &codigo, const QString &matricula,
                                       const QString &motivo, QString *error)
{
    if (!kind)
        return Outcome::NoKind;
    if (codigo.trimmed().isEmpty())
        return Outcome::NoCode;
    const ItemFound item = findItem(*kind, codigo);
    if (!item.found)
        return Outcome::UnknownItem;
    // Date and time are taken from one reading of the clock, so a block recorded around midnight
    // cannot get the date of one day with the time of the other.
    const QDateTime at = now();
    db::Query q(m_db);
    if (!q.run(QStringLiteral("INSERT INTO bloqueio (Codigo, Tipo, Matricula, Data, Hora, Motivo) "
                              "VALUES (:c, :t, :m, :d, :h, :motivo)"),
               {{QStringLiteral("c"), item.codigo},
                {QStringLiteral("t"), QString(kind->letter)},
                {QStringLiteral("m"), matricula},
                {QStringLiteral("d"), at.date()},
                {QStringLiteral("h"), at.time().toString(QStringLiteral("HH:mm:ss"))},
                {QStringLiteral("motivo"), motivo}})) {
        // 1062 is MySQL's duplicate key error. It is an expected answer here, so *error is left
        // alone.
        if (db::errorCode(q.lastError()) == 1062)
            return Outcome::Duplicate;
        if (error)
            *error = db::errorText(q.lastError());
        return Outcome::Failed;
    }
    return Outcome::Recorded;
}

// True means that the statement ran, even if it matched no row. The code is not padded here.
bool ItemBlocks::remove(const QString &codigo, const QString &tipo, const QString &matricula, QString *error)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM bloqueio WHERE Codigo = :c AND Tipo = :t AND Matricula = :m"),
               {{QStringLiteral("c"), codigo}, {QStringLiteral("t"), tipo}, {QStringLiteral("m"), matricula}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return false;
    }
    return true;
}

} // namespace tav::employees
