/*
 * Merges one employee number or item code into another by building a plan for keychange::merge and
 * turning its result into a message. The plan names the parent table and the columns to rewrite,
 * and pairs each with the unique key columns found in employeeKeys or itemKeys. For items the
 * stock table is kept out of those columns; when the caller asks for it, moveStock is attached to
 * the plan as the step before them. Equal codes, a shared asset number and a missing record come
 * back as refusals, other failures with the database's text.
 */
#include "admin/authorized/core/Merging.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "registries/core/KeyMerge.h"
#include "registries/core/RegistryKind.h"
#include "registries/employees/EmployeeRecords.h"

#include <QHash>
#include <QVector>

namespace tav::authorized {

namespace {

const QString kSameCode = QStringLiteral("Os códigos origem e destino não podem ser o mesmo.");

// The unique keys a rewrite can run into, by table: the other columns of the key.
// The destination's row stays; the origin's duplicate goes.
const QHash<QString, QStringList> &employeeKeys()
{
    // The table names here are in lower case because merge() looks them up with toLower(); an
    // entry with capitals would not be found. A table without an entry yields an empty list.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("limite"), {QStringLiteral("Codigo")}},
        {QStringLiteral("bloqueio"), {QStringLiteral("Codigo"), QStringLiteral("Tipo")}},
        {QStringLiteral("sintese"), {QStringLiteral("Codigo"), QStringLiteral("Tipo")}},
        {QStringLiteral("aglibera"), {QStringLiteral("data"), QStringLiteral("Hora"), QStringLiteral("Codigo")}},
    };
    return keys;
}

const QHash<QString, QStringList> &itemKeys()
{
    // Two bloqueio rows that differ only in Codigo have the same Tipo and Matricula, so rewriting
    // the origin's code would collide with the destination's row. That is why those two columns
    // are listed here.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("bloqueio"), {QStringLiteral("Tipo"), QStringLiteral("Matricula")}},
        {QStringLiteral("aglibera"), {QStringLiteral("data"), QStringLiteral("Hora"), QStringLiteral("matricula")}},
        {QStringLiteral("descricaokit"), {QStringLiteral("NomeKit")}},
        {QStringLiteral("kit_insumos"), {QStringLiteral("NomeKit")}},
        {QStringLiteral("idvidafu"), {QStringLiteral("grupo"), QStringLiteral("tipo")}},
    };
    return keys;
}

const registry::RegistryKind &registryOf(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Tool: return registry::tools();
    case CodeKind::Epi: return registry::epis();
    // Employee and None would end up here as well; merge() deals with both before it calls this.
    default: return registry::miscellaneous();
    }
}

QString closing(CodeKind kind)
{
    switch (kind) {
    case CodeKind::Employee: return QStringLiteral("Finalizou agrupamento de matrícula!");
    case CodeKind::Tool: return QStringLiteral("Finalizou agrupamento de ferramenta!");
    case CodeKind::Epi: return QStringLiteral("Finalizou agrupamento de EPI!");
    default: return QStringLiteral("Finalizou agrupamento de item!");
    }
}

// The origin's stock moved to the destination: its locations one by one (a blank
// location is dropped), then the catalogue quantity, both by relative updates.
bool moveStock(QSqlDatabase dbc, const ItemKind &k, const QString &origin, const QString &destination, QSqlError *err)
{
    const QString cat = db::quoteIdentifier(k.catalogue);
    const QString stock = db::quoteIdentifier(k.stockTable);
    db::Query lock(dbc);
    // The rows of both codes are locked before anything is written, so the quantities read here
    // are still the stored ones when the statements below run.
    if (!lock.run(QStringLiteral("SELECT Codigo, Local, Quantidade FROM %1 WHERE Codigo IN (:o, :d) "
                                 "ORDER BY Codigo, Local FOR UPDATE").arg(stock),
                  {{QStringLiteral("o"), origin}, {QStringLiteral("d"), destination}})) {
        *err = lock.lastError();
        return false;
    }
    struct Row { QString local; double quantidade; };
    QVector<Row> rows;
    // The destination's rows were read for their lock only; just the origin's are kept to be
    // moved.
    while (lock.next())
        if (lock.value(0).toString().compare(origin, Qt::CaseInsensitive) == 0
            && !lock.value(1).toString().trimmed().isEmpty())
            rows.append({lock.value(1).toString(), lock.value(2).toDouble()});
    for (const Row &r : rows) {
        db::Query up(dbc);
        // Adds to the location if the destination has it and creates it if not, which needs a
        // unique key over Codigo and Local. With 3 of the origin and 5 of the destination in one
        // location, the destination ends with 8 there.
        if (!up.run(QStringLiteral("INSERT INTO %1 (Codigo, Local, Quantidade) VALUES (:d, :l, :q) "
                                   "ON DUPLICATE KEY UPDATE Quantidade = COALESCE(Quantidade, 0) + VALUES(Quantidade)")
                        .arg(stock),
                    {{QStringLiteral("d"), destination}, {QStringLiteral("l"), r.local}, {QStringLiteral("q"), r.quantidade}})) {
            *err = up.lastError();
            return false;
        }
    }
    db::Query del(dbc);
    // This also removes the origin's rows with a blank location, which were not copied.
    if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Codigo = :o").arg(stock), {{QStringLiteral("o"), origin}})) {
        *err = del.lastError();
        return false;
    }
    db::Query total(dbc);
    if (!total.run(QStringLiteral("SELECT COALESCE(Quantidade, 0) FROM %1 WHERE Codigo = :o").arg(cat),
                   {{QStringLiteral("o"), origin}})) {
        *err = total.lastError();
        return false;
    }
    // The amount to move is the origin's own catalogue quantity, not the sum of the locations
    // above. Without a catalogue row it is 0.
    const double q = total.next() ? total.value(0).toDouble() : 0.0;
    // With 10 at the origin and 4 at the destination, the first pass makes the destination 14 and
    // the second brings the origin to 10 - 10 = 0.
    for (const auto &[code, sign] : {std::pair{destination, 1.0}, std::pair{origin, -1.0}}) {
        db::Query up(dbc);
        if (!up.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + :q WHERE Codigo = :c").arg(cat),
                    {{QStringLiteral("q"), sign * q}, {QStringLiteral("c"), code}})) {
            *err = up.lastError();
            return false;
        }
    }
    return true;
}

} // namespace

MergeOutcome Merging::merge(CodeKind kind, const QString &origin, const QString &destination, bool moveStockToo,
                            bool deleteOrigin, const std::function<bool(int)> &afterStatement)
{
    MergeOutcome out;
    if (kind == CodeKind::None)
        return out;
    const QString o = origin.trimmed();
    const QString d = destination.trimmed();
    // A blank origin gets the same message as two equal codes. Case is ignored, so 'ab1' and 'AB1'
    // count as one code.
    if (o.isEmpty() || o.compare(d, Qt::CaseInsensitive) == 0) {
        out.refused = true;
        out.message = kSameCode;
        return out;
    }
    keychange::MergePlan plan;
    plan.deleteOrigin = deleteOrigin;
    if (kind == CodeKind::Employee) {
        plan.parentTable = QStringLiteral("empregados");
        plan.parentKey = QStringLiteral("Matricula");
        for (const keychange::Target &t : employees::numberTargets())
            plan.targets.append({t, employeeKeys().value(t.table.toLower())});
    } else {
        const registry::RegistryKind &rk = registryOf(kind);
        const ItemKind &k = *rk.item;
        plan.parentTable = k.catalogue;
        plan.parentKey = QStringLiteral("Codigo");
        plan.refuseShared = {{k.unitsTable, QStringLiteral("Codigo"), QStringLiteral("Patrimonio")}};
        // The stock table is skipped even when the stock is not to be moved: its quantities have
        // to be added up by location, which a plain rewrite of the code cannot do.
        for (const keychange::Target &t : rk.codeChange)
            if (t.table.compare(k.stockTable, Qt::CaseInsensitive) != 0)
                plan.targets.append({t, itemKeys().value(t.table.toLower())});
        // k is held by reference because the hook lives in the local plan and is used only during
        // this call; the two codes are copied.
        if (moveStockToo)
            plan.beforeTargets = [this, &k, o, d](QSqlError *err) { return moveStock(m_db, k, o, d, err); };
    }
    const keychange::MergeResult r = keychange::merge(m_db, plan, o, d, afterStatement);
    if (r.ok) {
        out.ok = true;
        out.message = closing(kind);
        return out;
    }
    if (!r.sharedValue.isEmpty()) {
        out.refused = true;
        out.message = QStringLiteral("O patrimônio %1 está cadastrado nos dois itens. Agrupamento não realizado.")
                          .arg(r.sharedValue);
    } else if (r.originMissing || r.destinationMissing) {
        // When both records are missing, the message names the origin.
        out.refused = true;
        out.message = kind == CodeKind::Employee
            ? QStringLiteral("Empregado %1 não encontrado. Agrupamento não realizado.").arg(r.originMissing ? o : d)
            : QStringLiteral("Item %1 não encontrado. Agrupamento não realizado.").arg(r.originMissing ? o : d);
    } else {
        out.message = r.error;
    }
    return out;
}

} // namespace tav::authorized
