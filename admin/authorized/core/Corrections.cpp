/*
 * Carries out three independent corrections: custody transfer, composition copy and CA
 * registration. The transfer only builds a plan of tables and unique keys and leaves the work to
 * keychange::merge, while the other two run their own SQL inside db::inTransaction. Bad input to
 * the transfer or the CA registration comes back with refused set before anything is written. The
 * composition copy has its check in a separate function, which the caller runs first.
 */
#include "admin/authorized/core/Corrections.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "registries/core/KeyMerge.h"
#include "registries/employees/EmployeeRecords.h"

#include <QSet>
#include <QVector>

namespace tav::authorized {

// Blank numbers are refused here, and numbers that are not registered are reported by the merge.
// Both are trimmed before use.
CorrectionOutcome transferCustody(QSqlDatabase dbc, const QString &from, const QString &to,
                                  const std::function<bool(int)> &afterStatement)
{
    CorrectionOutcome out;
    if (from.trimmed().isEmpty()) {
        out.refused = true;
        out.message = QStringLiteral("Definir a matrícula origem!");
        return out;
    }
    if (to.trimmed().isEmpty()) {
        out.refused = true;
        out.message = QStringLiteral("Definir a matrícula destino!");
        return out;
    }
    // "ab1" and " AB1 " are the same number. Returning here keeps the merge from being asked to
    // merge an employee into himself.
    if (from.trimmed().compare(to.trimmed(), Qt::CaseInsensitive) == 0) {
        out.ok = true; // nothing to move
        return out;
    }
    // The person's own records stay with him.
    static const QSet<QString> personal{QStringLiteral("digitais"), QStringLiteral("bancoimagens"),
                                        QStringLiteral("cracha"), QStringLiteral("crachasai")};
    // Unique keys a moved row can meet: the destination's row stays.
    static const QHash<QString, QStringList> keys{
        {QStringLiteral("limite"), {QStringLiteral("Codigo")}},
        {QStringLiteral("bloqueio"), {QStringLiteral("Codigo"), QStringLiteral("Tipo")}},
        {QStringLiteral("sintese"), {QStringLiteral("Codigo"), QStringLiteral("Tipo")}},
        {QStringLiteral("aglibera"), {QStringLiteral("data"), QStringLiteral("Hora"), QStringLiteral("Codigo")}},
    };
    keychange::MergePlan plan;
    plan.parentTable = QStringLiteral("empregados");
    plan.parentKey = QStringLiteral("Matricula");
    // The list of tables comes from the employee registry, so a table added there is transferred
    // too unless it is named in `personal`. If it has a unique key that includes the employee
    // number, its other columns belong in `keys`; a table without an entry gets an empty list.
    for (const keychange::Target &t : employees::numberTargets())
        if (!personal.contains(t.table))
            plan.targets.append({t, keys.value(t.table)});
    const keychange::MergeResult r = keychange::merge(dbc, plan, from.trimmed(), to.trimmed(), afterStatement);
    out.ok = r.ok;
    out.rows = r.rowsChanged;
    // When both numbers are missing the message names the origin. It shows the number as typed,
    // not trimmed.
    if (r.originMissing || r.destinationMissing) {
        out.refused = true;
        out.message = QStringLiteral("Empregado %1 não encontrado.").arg(r.originMissing ? from : to);
    } else if (!r.ok) {
        out.message = r.error;
    }
    return out;
}

namespace {
// Both helpers turn the same flag into a table name, so a composition and its catalogue are always
// of one kind.
QString compositionTable(bool toolKind)
{
    return toolKind ? QStringLiteral("composicaoferr") : QStringLiteral("composicao");
}
QString catalogueOf(bool toolKind) { return toolKind ? QStringLiteral("itens") : QStringLiteral("insumos"); }
} // namespace

// Equality is tested first, so two empty fields get the message about equal items, not the one
// about a missing origin. The codes are compared exactly as given, without trimming.
CompositionCheck checkComposition(QSqlDatabase dbc, bool toolKind, const QString &origin, const QString &destination)
{
    CompositionCheck c;
    if (origin == destination) {
        c.refusal = QStringLiteral("Os itens origem e destino não podem ser o mesmo.");
        return c;
    }
    if (origin.isEmpty()) {
        c.refusal = QStringLiteral("Item origem deve ser informado.");
        return c;
    }
    if (destination.isEmpty()) {
        c.refusal = QStringLiteral("Item destino deve ser informado.");
        return c;
    }
    db::Query q(dbc);
    // COUNT(*) yields one row even for an unknown item, so having no row here means the read
    // failed. An origin without components shows up as a count of 0.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE codigo = :o").arg(compositionTable(toolKind)),
               {{QStringLiteral("o"), origin}})
        || !q.next()) {
        c.refusal = db::errorText(q.lastError());
        return c;
    }
    c.rows = q.value(0).toInt();
    if (c.rows == 0)
        c.refusal = QStringLiteral("Item orihgem nçao tem composição definida!");
    return c;
}

// Does not call checkComposition. An origin without components ends as ok with 0 rows, and so does
// a destination that is not in the catalogue.
CorrectionOutcome copyComposition(QSqlDatabase dbc, bool toolKind, const QString &origin, const QString &destination)
{
    CorrectionOutcome out;
    const QString table = compositionTable(toolKind);
    const bool done = db::inTransaction(dbc, [&](QSqlError *err) {
        out.rows = 0;
        // The destination's catalogue row, in share mode: its deletion waits for the copy.
        db::Query dest(dbc);
        // Nome is read under the same lock because it becomes the Item text of every copied row.
        if (!dest.run(QStringLiteral("SELECT Nome FROM %1 WHERE Codigo = :d LOCK IN SHARE MODE").arg(catalogueOf(toolKind)),
                      {{QStringLiteral("d"), destination}})) {
            *err = dest.lastError();
            return false;
        }
        if (!dest.next())
            return true; // nothing to copy into, as before
        const QString nome = dest.value(0).toString();
        db::Query ins(dbc);
        // With components A, B and C in the origin and B already in the destination, A and C are
        // added and rows is 2; the destination's own B keeps its quantity. Quantity and
        // mostratermo come from the origin, and the rows are inserted in its Contador order.
        if (!ins.run(QStringLiteral("INSERT INTO %1 (Codigo, Item, Quantidade, Patrimonio, MostraTermo, coditem) "
                                    "SELECT :d, :nome, o.quantidade, 'N/C', o.mostratermo, o.coditem FROM %1 o "
                                    "WHERE o.codigo = :o AND NOT EXISTS (SELECT 1 FROM %1 x WHERE x.codigo = :d "
                                    "AND x.coditem = o.coditem) ORDER BY o.Contador")
                         .arg(table),
                     {{QStringLiteral("d"), destination}, {QStringLiteral("nome"), nome}, {QStringLiteral("o"), origin}})) {
            *err = ins.lastError();
            return false;
        }
        out.rows = std::max(0, ins.numRowsAffected());
        return true;
    }, &out.message);
    out.ok = done;
    return out;
}

// Only one message is returned, so the order of the tests decides what the user sees first when
// several fields are wrong.
QString checkCaRegistration(const CaRegistration &c)
{
    if (c.codigo.trimmed().isEmpty())
        return QStringLiteral("Código do EPI não informado!");
    if (c.caAnterior.isEmpty())
        return QStringLiteral("CA anterior não informado. Asteriscos para vazios!");
    if (!c.de.isValid() || !c.ate.isValid())
        return QStringLiteral("Período de entrega/devoluções do EPI não informado!");
    if (!c.validade.isValid())
        return QStringLiteral("Data validade CA do EPI não informada!");
    // A second test after isValid: a date Qt accepts can still be refused by values::isDate, and
    // it then gets a different message.
    if (!values::isDate(c.validade))
        return values::invalidDate();
    if (c.caAtual.isEmpty())
        return QStringLiteral("Novo CA do EPI não informado!");
    return {};
}

// Runs the checks itself, so a caller that skipped them still cannot write with incomplete data. A
// period that ends before it starts matches no row and still closes as done, with rows 0.
CorrectionOutcome registraCA(QSqlDatabase dbc, const CaRegistration &c)
{
    CorrectionOutcome out;
    if (const QString refusal = checkCaRegistration(c); !refusal.isEmpty()) {
        out.refused = true;
        out.message = refusal;
        return out;
    }
    const QString anterior = c.caAnterior.trimmed();
    // Only the first character counts: "*" and "***" both select movements whose CA is null. Other
    // text must equal the stored CA.
    const bool semCA = anterior.startsWith(QLatin1Char('*'));
    // The date and code columns differ by table: histepi keeps the code in epi, and aenviarepi is
    // dated by DataCriacao. kindE marks the history shared by all kinds, where the same code may
    // belong to a tool or another item.
    struct Table { const char *name, *date, *code; bool kindE; };
    static const Table tables[] = {{"aenviarepi", "DataCriacao", "codigo", false}, {"envioepi", "Data", "codigo", false},
                                   {"devolveepi", "Data", "codigo", false},       {"histepi", "Data", "epi", false},
                                   {"historicoenvios", "Data", "codigo", true}};
    const bool done = db::inTransaction(dbc, [&](QSqlError *err) {
        out.rows = 0;
        for (const Table &t : tables) {
            QVariantMap b{{QStringLiteral("ca"), c.caAtual.trimmed()}, {QStringLiteral("venc"), c.validade},
                          {QStringLiteral("de"), c.de}, {QStringLiteral("ate"), c.ate},
                          {QStringLiteral("cod"), c.codigo.trimmed()}};
            QString sql = QStringLiteral("UPDATE %1 SET CA = :ca, DtVenceCA = :venc WHERE %2 BETWEEN :de AND :ate "
                                         "AND %3 = :cod")
                              .arg(QString::fromLatin1(t.name), QString::fromLatin1(t.date), QString::fromLatin1(t.code));
            if (semCA) {
                sql += QStringLiteral(" AND CA IS NULL");
            } else {
                sql += QStringLiteral(" AND CA = :ant");
                // Bound only in this branch, since the statement for a null CA has no :ant
                // placeholder.
                b.insert(QStringLiteral("ant"), anterior);
            }
            if (t.kindE)
                sql += QStringLiteral(" AND tipo = 'E'");
            db::Query q(dbc);
            if (!q.run(sql, b)) {
                *err = q.lastError();
                // Ends the whole run, so the tables updated before this one are undone as well.
                return false;
            }
            // A movement recorded in several of the five tables counts once in each.
            out.rows += std::max(0, q.numRowsAffected());
        }
        return true;
    }, &out.message);
    out.ok = done;
    if (done)
        out.message = QStringLiteral("Modificações realizadas!");
    return out;
}

} // namespace tav::authorized
