/*
 * Clears the rows that keep an employee or an item from being deleted, and deletes the record
 * itself as a separate step. processar picks the employee or the item path; each runs in one
 * transaction that locks the main record, gives pending quantities back to stock and then empties
 * the related tables. The return to stock must come first, because the deletes remove the rows it
 * is worked out from. deleteRecord then goes through the registry classes, which may still refuse
 * the deletion.
 */
#include "admin/authorized/core/Exclusions.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "data/LoanWriteOffs.h"
#include "deliveries/backtostock/BackToStock.h"
#include "registries/core/ItemRegistry.h"
#include "registries/core/RegistryKind.h"
#include "registries/employees/EmployeeRecords.h"
#include "terms/core/TermKind.h"

#include <QVector>

namespace tav::authorized {

namespace {

// One DELETE of the item path. The column holding the item's code varies by table: Codigo,
// Ferramenta, EPI or Item.
struct Deletion {
    const char *table;
    const char *column;
    bool byKind = false; // Tipo = the kind's letter
};

// `binds` must hold "v", the value the column is compared with. `extra` is added to the SQL as it
// stands, so it has to be fixed text starting with " AND"; its values belong in `binds`.
bool runDelete(QSqlDatabase dbc, const QString &table, const QString &column, const QString &extra,
               const QVariantMap &binds, QSqlError *err)
{
    db::Query q(dbc);
    if (!q.run(QStringLiteral("DELETE FROM %1 WHERE %2 = :v%3")
                   .arg(db::quoteIdentifier(table), db::quoteIdentifier(column), extra),
               binds)) {
        *err = q.lastError();
        return false;
    }
    return true;
}

// The employee's pending rows whose item is registered, by item code (the catalogue
// rows are then locked in ascending order).
bool pendingRows(QSqlDatabase dbc, const ItemKind &k, const QString &matricula, QVector<int> *rows, QSqlError *err)
{
    const ItemKindDelivery &d = itemkind::delivery(k);
    // The catalogue has no NumeroTermo: the pending condition names the pending row's.
    const QString cond = d.pendingHasTerm ? QStringLiteral(" AND ") + terms::kMiscPending : QString();
    db::Query q(dbc);
    // The join drops pending rows whose item has left the catalogue, as there is no stock row to
    // return them to. Ordering by the counter within a code makes the sequence the same on every
    // run.
    if (!q.run(QStringLiteral("SELECT p.%1 FROM %2 p JOIN %3 c ON c.Codigo = p.Codigo WHERE p.Matricula = :m%4 "
                              "ORDER BY p.Codigo, p.%1")
                   .arg(db::quoteIdentifier(d.pendingCounter), db::quoteIdentifier(d.pendingTable),
                        db::quoteIdentifier(k.catalogue), cond),
               {{QStringLiteral("m"), matricula}})) {
        *err = q.lastError();
        return false;
    }
    // All counters are collected before the caller changes any row, so the changes do not touch a
    // result still being read.
    while (q.next())
        rows->append(q.value(0).toInt());
    return true;
}

} // namespace

// None does nothing and returns a default outcome. The default branch hands only Tool, Epi and
// Misc to item, which needs a kind with a catalogue.
ExclusionOutcome Exclusions::processar(CodeKind kind, const QString &code)
{
    switch (kind) {
    case CodeKind::None: return {};
    case CodeKind::Employee: return employee(code);
    default: return item(kind, code);
    }
}

// Returns each pending row to stock one by one, then deletes by Matricula. A single refused return
// stops everything, so the employee is either cleared completely or left as he was.
ExclusionOutcome Exclusions::employee(const QString &matricula)
{
    ExclusionOutcome out;
    QString refusal;
    static const char *const tables[] = {
        "aenviarepi", "historicoenvios", "vendas", "envioepi", "histepi", "histmanut", "irrecuperavel", "epidep",
        "devolveepi", "saidainsumos", "ferramentas", "envioferramenta", "histdev", "ferramentasdep", "devolucao",
        "vales", "devolveinsumos"};
    const bool done = db::inTransaction(m_db, [&](QSqlError *err) {
        // Both results are reset in the body, so a repeated run starts without the count or
        // refusal of an earlier one.
        out.returned = 0;
        refusal.clear();
        // A recording for him holds his row in share mode: it lands before or not at all.
        db::Query lock(m_db);
        if (!lock.run(QStringLiteral("SELECT Matricula FROM empregados WHERE Matricula = :m FOR UPDATE"),
                      {{QStringLiteral("m"), matricula}})) {
            *err = lock.lastError();
            return false;
        }
        // Kinds are taken in a fixed order and rows by item code within each, so two runs lock
        // catalogue rows in the same sequence.
        for (const ItemKind *k : {&itemkind::epis(), &itemkind::tools(), &itemkind::miscellaneous()}) {
            QVector<int> rows;
            if (!pendingRows(m_db, *k, matricula, &rows, err))
                return false;
            for (int contador : rows) {
                deliveries::BackToStock::Outcome o = deliveries::BackToStock::Outcome::Gone;
                if (!deliveries::BackToStock::retornaPendenteIn(m_db, *k, contador, &o, err, &refusal)) {
                    // The return failed with neither a refusal nor a database error to show. This
                    // text fills the gap, so the user does not get an empty message.
                    if (refusal.isEmpty() && err->type() == QSqlError::NoError)
                        refusal = QStringLiteral("O registro foi alterado por outra estação. Tente novamente.");
                    return false;
                }
                // Only rows really put back are counted. Another outcome of a successful call,
                // such as Gone, lets the loop go on.
                if (o == deliveries::BackToStock::Outcome::Returned)
                    ++out.returned;
            }
        }
        const QVariantMap b{{QStringLiteral("v"), matricula}};
        for (const char *t : tables) {
            const QString table = QString::fromLatin1(t);
            // This table also holds write-offs that are not an employee's, and the added condition
            // leaves those in place.
            const QString extra = table == QLatin1String("irrecuperavel")
                ? QStringLiteral(" AND ") + loanwriteoffs::isEmployeeWriteOff(QStringLiteral("irrecuperavel"))
                : QString();
            if (!runDelete(m_db, table, QStringLiteral("Matricula"), extra, b, err))
                return false;
        }
        return true;
    }, &out.message);
    out.ok = done;
    // On failure a database text takes precedence, and the refusal is used only when there is
    // none.
    if (done)
        out.message = QStringLiteral("EPIs / ferramentas do empregado excluídas.\rAgora é possível excluir o empregado normalmente.");
    else if (out.message.isEmpty())
        out.message = refusal;
    return out;
}

ExclusionOutcome Exclusions::item(CodeKind kind, const QString &codigo)
{
    ExclusionOutcome out;
    // Dereferenced without a test, so kind must be Tool, Epi or Misc; processar sees to that.
    const ItemKind &k = *itemKindOf(kind);
    QList<Deletion> list;
    QString closing;
    QString pending; // the rows whose quantity goes back to the catalogue
    if (kind == CodeKind::Tool) {
        pending = QStringLiteral("ferramentas");
        list = {{"ferramentas", "Codigo"}, {"historicoenvios", "Codigo", true}, {"envioferramenta", "Codigo"},
                {"histdev", "Ferramenta"}, {"irrecuperavel", "Codigo", true}, {"ferramentasdep", "Ferramenta"},
                {"devolucao", "Ferramenta"}, {"manutencao", "Codigo", true}, {"histmanut", "Codigo", true},
                {"aquisicoes", "Item", true}, {"indifer", "Codigo"}, {"estoquef", "Codigo"}};
        closing = QStringLiteral("Registros em tabelas relacionadas a ferramenta excluídas.\rAgora é possível excluir a ferramenta normalmente.");
    } else if (kind == CodeKind::Epi) {
        pending = QStringLiteral("aenviarepi");
        list = {{"aenviarepi", "Codigo"}, {"historicoenvios", "Codigo", true}, {"envioepi", "Codigo"},
                {"histepi", "EPI"}, {"irrecuperavel", "Codigo", true}, {"aquisicoes", "Item", true},
                {"epidep", "EPI"}, {"devolveepi", "Codigo"}, {"manutencao", "Codigo", true},
                {"histmanut", "Codigo", true}, {"indiepi", "Codigo"}, {"estoquee", "Codigo"}};
        closing = QStringLiteral("Registros em tabelas relacionadas ao EPI excluídas.\rAgora é possível excluir o EPI normalmente.");
    } else {
        list = {{"saidainsumos", "Codigo"}, {"historicoenvios", "Codigo", true}, {"devolveinsumos", "Codigo"},
                {"comprainsumos", "Codigo"}, {"irrecuperavel", "Codigo", true}, {"manutencao", "Codigo", true},
                {"histmanut", "Codigo", true}, {"indiidi", "Codigo"}, {"estoquei", "Codigo"}};
        closing = QStringLiteral("Registros em tabelas relacionadas ao Item excluídas.\rAgora é possível excluir o item normalmente.");
    }
    const QString cat = db::quoteIdentifier(k.catalogue);
    const bool done = db::inTransaction(m_db, [&](QSqlError *err) {
        db::Query lock(m_db);
        // Holds the catalogue row until the transaction ends, so its quantity cannot be changed by
        // others between the return of the pending amount and the deletes.
        if (!lock.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(cat),
                      {{QStringLiteral("c"), codigo}})) {
            *err = lock.lastError();
            return false;
        }
        // Miscellaneous items leave `pending` empty, so their catalogue quantity is not touched.
        if (!pending.isEmpty()) {
            db::Query up(m_db);
            // With 10 in the catalogue and pending rows of 2 and 3, Quantidade becomes 15. A null
            // quantity counts as 0, and without pending rows the sum adds 0 instead of turning the
            // result into null.
            if (!up.run(QStringLiteral("UPDATE %1 SET Quantidade = COALESCE(Quantidade, 0) + "
                                       "(SELECT COALESCE(SUM(p.Quantidade), 0) FROM %2 p WHERE p.Codigo = :c) "
                                       "WHERE Codigo = :c")
                            .arg(cat, db::quoteIdentifier(pending)),
                        {{QStringLiteral("c"), codigo}})) {
                *err = up.lastError();
                return false;
            }
        }
        for (const Deletion &d : list) {
            QVariantMap b{{QStringLiteral("v"), codigo}};
            QString extra;
            // These tables mix the kinds, and one code can exist in several of them. Without the
            // letter, clearing tool 00000012 would also delete the history of EPI 00000012.
            if (d.byKind) {
                extra = QStringLiteral(" AND Tipo = :tipo");
                b.insert(QStringLiteral("tipo"), QString(k.letter));
            }
            if (!runDelete(m_db, QString::fromLatin1(d.table), QString::fromLatin1(d.column), extra, b, err))
                return false;
        }
        return true;
    }, &out.message);
    out.ok = done;
    if (done)
        out.message = closing;
    return out;
}

// An empty result means the record was deleted; any other text is the message to show. It clears
// no related rows itself, so processar comes first where such rows exist.
QString Exclusions::deleteRecord(CodeKind kind, const QString &code)
{
    QString error;
    if (kind == CodeKind::Employee) {
        switch (employees::EmployeeRecords(m_db).deleteEmployee(code, &error)) {
        case employees::EmployeeRecords::DeleteOutcome::Deleted: return {};
        case employees::EmployeeRecords::DeleteOutcome::Restricted: return employees::kRestricaoExclusao;
        case employees::EmployeeRecords::DeleteOutcome::NotFound: return QStringLiteral("Empregado não encontrado");
        case employees::EmployeeRecords::DeleteOutcome::Failed: return error;
        }
        return error;
    }
    // The kind must be an item kind by now: everything except Tool and Epi selects the
    // miscellaneous registry.
    const registry::RegistryKind &rk = kind == CodeKind::Tool ? registry::tools()
                                     : kind == CodeKind::Epi  ? registry::epis()
                                                              : registry::miscellaneous();
    // The restriction text comes from the registry kind, so each kind explains its refusal in its
    // own words.
    switch (registry::ItemRegistry(m_db, rk).deleteItem(code, &error)) {
    case registry::ItemRegistry::DeleteOutcome::Deleted: return {};
    case registry::ItemRegistry::DeleteOutcome::Restricted: return rk.restrictionMessage;
    case registry::ItemRegistry::DeleteOutcome::NotFound: return QStringLiteral("Código não encontrado");
    case registry::ItemRegistry::DeleteOutcome::Failed: return error;
    }
    return error;
}

} // namespace tav::authorized
