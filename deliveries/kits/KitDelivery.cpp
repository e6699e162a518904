/*
 * Hands a whole kit of one item kind to one employee, and supplies the lists and checks a form
 * needs before that. carregaKit builds the rows to show, verifica tests the filled request, and
 * entrega runs verifica again, reads the kit lines anew and records them in one transaction. From
 * the shown rows entrega takes only the serials; names and quantities come from the database. A
 * row short of stock turns into an owed row and the kit goes on, while another refusal or a
 * database error abandons the transaction. Log lines are gathered on the way and handed to the
 * logger only after success.
 */
#include "deliveries/kits/KitDelivery.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "data/status/UnitClaim.h"
#include "data/status/UnitStatus.h"
#include "deliveries/owed/OwedItems.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/rules/AvailableUnits.h"
#include "deliveries/rules/DeliveryRules.h"
#include "registries/kits/Kits.h"
#include "registries/organisation/EpiGroups.h"
#include "shell/reporting/StockRefusalLog.h"
#include "stock/core/StockService.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace tav::deliveries {

namespace {
// Table and column names depend on the item kind and cannot be bound as values, so they go into
// the SQL text quoted.
QString t(const QString &name) { return db::quoteIdentifier(name); }

kits::Kind kitKind(const ItemKind &kind)
{
    if (kind == itemkind::tools())
        return kits::Kind::Ferramenta;
    if (kind == itemkind::epis())
        return kits::Kind::EPI;
    // Whatever is neither tool nor EPI reads the Insumo rows, so a further kind would need its own
    // test above.
    return kits::Kind::Insumo;
}

status::ItemKind statusKind(const ItemKind &kind) { return status::kindFromLetter(kind.letter); }

// A failing query gives the same empty list as an empty table; callers cannot tell the two apart.
QStringList column(QSqlDatabase dbc, const QString &sql)
{
    QStringList out;
    db::Query q(dbc);
    if (q.run(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString itemWord(const ItemKind &kind)
{
    if (kind == itemkind::tools())
        return QStringLiteral("Ferramenta");
    if (kind == itemkind::epis())
        return QStringLiteral("EPI");
    return QStringLiteral("Item");
}

// One kit row as it will be recorded.
struct Planned {
    // For a group line, codigo holds the item the group resolved to, not the group code, and
    // patrimonio stays empty.
    QString codigo, nome, local, patrimonio, ca;
    double need = 0;
    // Empty when the catalogue has no life for the item, which is kept apart from a stored 0.
    std::optional<int> vida;
};
} // namespace

// The kind is kept by address, so the object passed in must outlive this one. The default logger
// and clock can be replaced; an empty logger turns the log off in entrega, but the clock must stay
// callable while a logger is set.
KitDelivery::KitDelivery(QSqlDatabase db, const ItemKind &kind)
    : m_db(std::move(db)), m_kind(&kind),
      m_logger([](const QDate &d, const QString &h, const QString &m, const QString &n, const QString &c,
                  const QString &desc, double q) { reporting::registraSemSaldo(d, h, m, n, c, desc, q); }),
      m_now([] { return QDateTime::currentDateTime(); })
{
}

QStringList KitDelivery::kits() const { return kits::Kits(m_db).names(); }
QStringList KitDelivery::motivos() const { return column(m_db, QStringLiteral("SELECT Motivo FROM motivos ORDER BY Motivo")); }
QStringList KitDelivery::contratos() const
{
    return column(m_db, QStringLiteral("SELECT Contrato FROM contratos ORDER BY Contrato"));
}
QStringList KitDelivery::locais() const
{
    return column(m_db, QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao"));
}

QString KitDelivery::confirmacao(const ItemKind &kind)
{
    return kind == itemkind::tools() ? QStringLiteral("Confirma a entrega?") : QStringLiteral("Confirma a entrega ?");
}

// An empty or unknown kit is not an error: it gives no rows and leaves *ok true. nKits is used as
// given, its range being tested in verifica.
QVector<KitListRow> KitDelivery::carregaKit(const QString &kit, int nKits, bool *ok) const
{
    if (ok)
        *ok = true;
    QVector<KitListRow> rows;
    kits::Kits k(m_db);
    if (kit.isEmpty() || !k.exists(kit))
        return rows;
    QString error;
    const QList<kits::Line> lines = k.allLines(kitKind(*m_kind), kit, &error);
    if (!error.isEmpty()) {
        if (ok)
            *ok = false;
        return rows;
    }
    // The numbered units of every item of the kit, then one status computation for all.
    QStringList codes;
    // Group lines carry a group code rather than an item code, so they have no units to look up.
    for (const kits::Line &l : lines)
        if (!l.grupo)
            codes << l.codigo;
    QSet<QString> numbered;
    QHash<QString, QString> firstFree;
    if (!codes.isEmpty()) {
        QStringList params;
        QVariantMap binds;
        // One named placeholder per code keeps the values bound: three codes give :c0, :c1, :c2 in
        // the IN list.
        for (int i = 0; i < codes.size(); ++i) {
            params << QStringLiteral(":c%1").arg(i);
            binds.insert(QStringLiteral("c%1").arg(i), codes.at(i));
        }
        db::Query q(m_db);
        QVector<status::UnitKey> keys;
        // The order decides which unit is offered, because the loop over the statuses below keeps
        // the first free one of each code.
        if (q.run(QStringLiteral("SELECT Codigo, Patrimonio FROM %1 WHERE Codigo IN (%2) AND Patrimonio IS NOT NULL "
                                 "ORDER BY Codigo, Patrimonio")
                      .arg(t(m_kind->unitsTable), params.join(QStringLiteral(", "))),
                  binds)) {
            while (q.next()) {
                keys.append({q.value(0).toString(), q.value(1).toString()});
                numbered.insert(keys.last().codigo);
            }
        }
        if (!keys.isEmpty()) {
            const QVector<status::UnitStatusResult> st = status::UnitStatusService::compute(m_db, statusKind(*m_kind), keys);
            // Result i belongs to key i; the second bound keeps the loop inside a shorter result.
            // With units 10 (out), 11 and 12 (both free) of one item, 11 is kept and 12 is passed
            // over.
            for (int i = 0; i < keys.size() && i < st.size(); ++i)
                if (st.at(i).status == status::texts::ADisposicao && !firstFree.contains(keys.at(i).codigo))
                    firstFree.insert(keys.at(i).codigo, keys.at(i).patrimonio);
        }
    }
    for (const kits::Line &l : lines) {
        KitListRow r;
        r.codigo = l.codigo;
        r.grupo = l.grupo;
        // The empty name also places group rows ahead of the named ones in the sort below.
        r.nome = l.grupo ? QString() : l.nome;
        // A line of 2 in the kit shows 6 when 3 kits are asked for.
        r.quantidade = l.quantidade * nKits;
        r.spatrimonio = !l.grupo && numbered.contains(l.codigo);
        // With no free unit, value() gives an empty serial; when sopatri is set, verifica then
        // asks the user for one.
        if (r.spatrimonio && !r.nome.isEmpty())
            r.patrimonio = firstFree.value(l.codigo);
        rows << r;
    }
    // The stable sort keeps the kit's own order among equal names, so the group rows stay as
    // allLines gave them.
    std::stable_sort(rows.begin(), rows.end(), [](const KitListRow &a, const KitListRow &b) { return a.nome < b.nome; });
    return rows;
}

QStringList KitDelivery::patrimoniosLivres(const QString &codigo, const QString &local) const
{
    UnitFilter f(codigo, local);
    f.decommissionedTest = false;
    return patrimoniosDisponiveis(m_db, *m_kind, f);
}

QString KitDelivery::procuraPatrimonio(const QString &codigo, const QString &patrimonio) const
{
    // Trimmed just as entrega trims the chosen serials, so both work with the same text.
    const QString p = patrimonio.trimmed();
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Patrimonio = :p AND Patrimonio IS NOT NULL").arg(t(m_kind->unitsTable)),
               {{"p", p}})
        || !q.next())
        return QStringLiteral("%1 com este patrimônio não encontrada").arg(itemWord(*m_kind));
    const QString found = q.value(0).toString();
    if (found == codigo) {
        const status::UnitStatusResult st = status::UnitStatusService::computeOne(m_db, statusKind(*m_kind), {codigo, p});
        // An employee number on the unit means somebody holds it. This is only an early notice:
        // the binding test is the claim made inside entrega's transaction.
        if (!st.matricula.isEmpty())
            return QStringLiteral("%1 com este patrimônio não está disponível").arg(itemWord(*m_kind));
    }
    return {};
}

// The number is compared as given. Unlike entrega, nothing pads it here, so the caller must pass
// the stored form.
bool KitDelivery::temPendencias(const QString &matricula) const
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Matricula = :m LIMIT 1").arg(t(owedTable(*m_kind).table)),
                 {{"m", matricula}})
        && q.next();
}

QString KitDelivery::pendenciasAviso() const
{
    if (*m_kind == itemkind::tools())
        return QStringLiteral("Este funcionário possui ferramenta(s)\rpendentes de envio.\rObserve-as na próxima tela.");
    if (*m_kind == itemkind::epis())
        return QStringLiteral("Este funcionário possui EPI(s)\rpendentes de envio.\rObserve-os na próxima tela.");
    return QStringLiteral("Este funcionário possui Insumo(s)\rpendentes de envio.\rObserve-os na próxima tela.");
}

// The first failing check returns at once, so later ones may rely on the earlier ones. The tests
// needing no database come before the kit lookup, except the serial test, which is last and
// answers with two messages.
QStringList KitDelivery::verifica(const KitRequest &r, int *nKits) const
{
    if (r.kit.isEmpty())
        return {QStringLiteral("Kit não selecionado!")};
    // With localPadrao each item brings its own location, so the box may be empty.
    if (r.local.isEmpty() && !r.localPadrao)
        return {QStringLiteral("Local de armazenagem não informada!")};
    if (!values::isDate(r.data))
        return {QStringLiteral("Data da criação não é válida!")};
    if (r.matricula.trimmed().isEmpty())
        return {QStringLiteral("Matrícula não informada!")};
    bool isInt = false;
    // The whole text must be an integer: " 2 " passes after trimming, "1.5" and an empty text do
    // not parse, and "0" or "-1" parse but fail the range test.
    const int n = r.qtdKit.trimmed().toInt(&isInt);
    if (!isInt || n <= 0)
        return {QStringLiteral("Quantidade de kit não é um valor válido")};
    // Written only once the quantity has passed, so on an earlier refusal the caller's value is
    // unchanged.
    if (nKits)
        *nKits = n;
    if (!kits::Kits(m_db).exists(r.kit))
        return {QStringLiteral("Kit não encontrado")};
    // Works on the rows as shown and stops at the first numbered item without a serial. Group rows
    // from carregaKit never have spatrimonio set, so they pass.
    if (r.sopatri)
        for (const KitListRow &row : r.lista)
            if (row.spatrimonio && row.patrimonio.trimmed().isEmpty())
                return {QStringLiteral("Patrimônio do item %1 deve ser informado!").arg(row.nome),
                        QStringLiteral("Existem itens sem a informação do patrimônio!")};
    return {};
}

// Works in two phases. The plan is built first, with plain reads, and can still refuse or skip
// rows; then one transaction locks, moves stock, claims units and writes the rows. Nothing is
// written before that transaction.
KitResult KitDelivery::entrega(const KitRequest &r)
{
    KitResult res;
    // Preset so that the early refusals below need to fill in only the message; database errors
    // set Failed explicitly.
    res.status = KitResult::Refused;
    int nKits = 1;
    const QStringList checks = verifica(r, &nKits);
    if (!checks.isEmpty()) {
        res.message = checks.join(QLatin1Char('\n'));
        return res;
    }
    // The padded number is the one used from here on, in the lookups, the delivery entries, the
    // owed rows and the log.
    const QString matricula = padCode(r.matricula);
    // The employee looked up again: its sizes, sector and supervisors, not whichever
    // employee the window showed last.
    const EmployeeInfo emp = carregaEmpregado(m_db, matricula);
    if (!emp.found) {
        res.message = QStringLiteral("Empregado não encontrado");
        return res;
    }

    // The rows of the kind in the kit table's order, groups resolved, missing items skipped.
    QString error;
    const QList<kits::Line> lines = kits::Kits(m_db).allLines(kitKind(*m_kind), r.kit, &error);
    if (!error.isEmpty()) {
        res.status = KitResult::Failed;
        res.message = error;
        return res;
    }
    // Serials are found again by item code, the first row of a code winning. A code absent from
    // the list gives an empty serial, and no unit is claimed for it.
    QHash<QString, QString> serialOf;
    for (const KitListRow &row : r.lista)
        if (!row.grupo && !serialOf.contains(row.codigo))
            serialOf.insert(row.codigo, row.patrimonio.trimmed());
    QVector<Planned> plan;
    const bool epi = *m_kind == itemkind::epis();
    for (const kits::Line &l : lines) {
        Planned p;
        p.codigo = l.codigo;
        if (l.grupo) {
            // The same group can resolve to different items for different employees, so this waits
            // until the employee is known. A group without an item is counted as skipped and the
            // rest of the kit goes on.
            const org::Resolution g = org::resolveGrupo(m_db, l.codigo, matricula);
            if (!g.ok || g.epi.isEmpty()) {
                ++res.skipped;
                continue;
            }
            p.codigo = g.epi;
        } else {
            p.patrimonio = serialOf.value(l.codigo);
        }
        db::Query c(m_db);
        // Kinds other than EPI select NULL in place of CA, so the four column positions read below
        // hold for every kind.
        if (!c.run(QStringLiteral("SELECT Nome, Localizacao, %1, %2 FROM %3 WHERE Codigo = :c")
                       .arg(t(m_kind->lifeColumn), epi ? QStringLiteral("CA") : QStringLiteral("NULL"), t(m_kind->catalogue)),
                   {{"c", p.codigo}})) {
            res.status = KitResult::Failed;
            res.message = db::errorText(c.lastError());
            return res;
        }
        if (!c.next()) {
            ++res.skipped;
            continue;
        }
        p.nome = c.value(0).toString();
        // With localPadrao one kit may draw on several locations, one per item.
        p.local = r.localPadrao ? c.value(1).toString() : r.local;
        // Tested for null first, since toInt would turn a missing life into 0.
        if (!c.value(2).isNull())
            p.vida = c.value(2).toInt();
        p.ca = c.value(3).toString();
        p.need = l.quantidade * nKits;
        plan << p;
    }
    // One unit never twice in one kit.
    QSet<QString> seen;
    for (const Planned &p : plan) {
        if (p.patrimonio.isEmpty())
            continue;
        // The code is part of the key because the same serial may exist under two items: A with 7
        // and B with 7 are different units.
        const QString key = p.codigo + QLatin1Char('|') + p.patrimonio;
        if (seen.contains(key)) {
            res.message = QStringLiteral("Patrimônio %1 informado mais de uma vez no kit!").arg(p.patrimonio);
            return res;
        }
        seen.insert(key);
    }

    const OwedTable &o = owedTable(*m_kind);
    struct LogLine {
        // The quantity logged is the employee's total owed for the item after this kit, not just
        // the kit's share.
        QString codigo, nome;
        double quantidade;
    };
    QVector<LogLine> logLines;
    QString refusal;
    int delivered = 0, owed = 0;
    // The body ends early by returning false, with either err set for a database error or refusal
    // set for the user. After the call an empty error text therefore means a refusal, which is how
    // the status is chosen.
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Reset on entry so that a repeated run of the body would not count or log rows twice.
        logLines.clear();
        refusal.clear();
        delivered = owed = 0;
        QVector<DeliveryEntry> entries;
        for (const Planned &p : plan) {
            DeliveryEntry e;
            e.kind = m_kind;
            e.matricula = matricula;
            e.codigo = p.codigo;
            e.quantidade = p.need;
            e.motivo = r.motivo;
            e.uso = QStringLiteral("Normal");
            e.recibo = r.recibo;
            e.local = p.local;
            e.contrato = r.contrato;
            e.usuario = r.usuario;
            e.data = r.data;
            e.hora = r.hora;
            e.dtDevolver = r.dtDevolver;
            e.vidaUtil = p.vida;
            e.patrimonio = p.patrimonio;
            if (epi)
                e.ca = p.ca;
            // A kit line of nothing, or more than a quantity column keeps, stops the kit.
            if (refusal = DeliveryRecorder::valuesRefusal(e); !refusal.isEmpty())
                return false;
            // Entries are appended in plan order without gaps; the delivery loop relies on plan
            // and entries sharing an index.
            entries << e;
        }
        DeliveryRecorder::Locked locked;
        RecordResult::Reason reason = RecordResult::None;
        // Every lock is taken for the whole kit before the first stock movement, so the rows below
        // must not be processed ahead of it.
        if (!DeliveryRecorder::lockIn(m_db, entries, RecordOptions{}, &locked, err, &refusal, &reason)) {
            if (reason == RecordResult::EmployeeMissing)
                refusal = QStringLiteral("Empregado não encontrado");
            return false;
        }
        // The sector and supervisors written to owed rows come from this locked row; the employee
        // read earlier only supplies the name for the log.
        const EmployeeRow employee = locked.employees.value(matricula);
        for (int i = 0; i < plan.size(); ++i) {
            const Planned &p = plan.at(i);
            const DeliveryEntry &e = entries.at(i);
            bool covered = true;
            if (p.need > 0) {
                bool insufficient = false;
                double saldo = 0;
                QString why;
                // Three outcomes are kept apart: an error in err abandons the kit, a refusal other
                // than short stock stops it with its reason, and short stock makes the row owed. A
                // need of 6 against 4 at the location gives 6 owed, not 4 delivered and 2 owed.
                if (!StockService::retiraDoLocalIn(m_db, *m_kind, p.codigo, p.local, p.need, err, &why, &insufficient,
                                                   &saldo)) {
                    if (err->type() != QSqlError::NoError)
                        return false;
                    if (!insufficient) {
                        refusal = why;
                        return false;
                    }
                    covered = false;
                }
            } else if (p.need < 0) {
                QString why;
                // A negative need has no stock to test for and goes through as a plain movement
                // with the sign turned: -2 is passed on as 2.
                if (!StockService::movimentaEstoqueIn(m_db, *m_kind, p.codigo, p.local, -p.need, err, &why)) {
                    if (err->type() == QSqlError::NoError)
                        refusal = why;
                    return false;
                }
            }
            if (covered) {
                // Reached only when the stock movement succeeded, so an owed row leaves its chosen
                // unit unclaimed. Besides a unit at disposal, a Desmobilizado one is accepted too.
                if (!p.patrimonio.isEmpty()) {
                    const status::Claim c = status::claimUnit(m_db, statusKind(*m_kind), {p.codigo, p.patrimonio},
                                                              {status::texts::ADisposicao, status::texts::Desmobilizado});
                    if (!c.ok()) {
                        // The claim carries its own database error; copying it to err makes the
                        // result Failed instead of a refusal without text.
                        if (c.refusal == status::Claim::DatabaseError)
                            *err = c.error;
                        else
                            refusal = c.message();
                        return false;
                    }
                }
                int contador = 0;
                if (!DeliveryRecorder::insertPendingIn(m_db, e, employee, &contador, err))
                    return false;
                // Counts kit rows, not pieces: a row of 6 adds 1.
                ++delivered;
                continue;
            }
            // Owed: the employee's one owed row of the item, under the item's catalogue lock.
            db::Query find(m_db);
            // The lowest rid is taken should there be several rows, and FOR UPDATE holds it until
            // the transaction ends, so the total read here is still true when the update adds to
            // it.
            if (!find.run(QStringLiteral("SELECT rid, COALESCE(Quantidade, 0) FROM %1 WHERE Matricula = :m AND %2 = :c "
                                         "ORDER BY rid LIMIT 1 FOR UPDATE")
                              .arg(t(o.table), t(o.itemColumn)),
                          {{"m", matricula}, {"c", p.codigo}})) {
                *err = find.lastError();
                return false;
            }
            // With 4 already owed and 6 needed now, 10 goes to the log, while the update below
            // adds just the 6.
            double nowOwed = p.need;
            if (find.next()) {
                nowOwed += find.value(1).toDouble();
                // Only the quantity accumulates; location, date, reason and supervisor are
                // replaced by those of this delivery.
                QString sets = QStringLiteral("Quantidade = COALESCE(Quantidade, 0) + :q, Local = :l, Data = :d, "
                                              "Ocorrencia = :o, Supervisor = :s");
                QVariantMap binds{{"q", p.need}, {"l", p.local}, {"d", r.data}, {"o", QStringLiteral("Falta no estoque")},
                                  {"s", employee.supervisores}, {"r", find.value(0)}};
                // An invalid time leaves the stored Hora as it was. A valid one is cut to the
                // minute: 14:35:50 is kept as 14:35:00.
                if (r.hora.isValid()) {
                    sets += QStringLiteral(", Hora = :h");
                    binds.insert(QStringLiteral("h"), QTime(r.hora.hour(), r.hora.minute()));
                }
                // Not every kind's owed table has this column, so it joins the statement only
                // where the table description says so.
                if (o.hasCanteiro) {
                    sets += QStringLiteral(", Canteiro = :ct");
                    binds.insert(QStringLiteral("ct"), employee.setor);
                }
                db::Query up(m_db);
                if (!up.run(QStringLiteral("UPDATE %1 SET %2 WHERE rid = :r").arg(t(o.table), sets), binds)) {
                    *err = up.lastError();
                    return false;
                }
            } else {
                // The item's first owed row for this employee takes the same values as the update
                // above, through the shared insert.
                OwedEntry oe;
                oe.matricula = matricula;
                oe.codigo = p.codigo;
                oe.quantidade = p.need;
                oe.local = p.local;
                oe.data = r.data;
                if (r.hora.isValid())
                    oe.hora = QTime(r.hora.hour(), r.hora.minute());
                oe.ocorrencia = QStringLiteral("Falta no estoque");
                oe.canteiro = employee.setor;
                oe.supervisor = employee.supervisores;
                if (!OwedItems::insereIn(m_db, *m_kind, oe, err))
                    return false;
            }
            ++owed;
            logLines.append({p.codigo, p.nome, nowOwed});
        }
        return true;
    }, &error);
    if (!ok) {
        res.status = error.isEmpty() ? KitResult::Refused : KitResult::Failed;
        res.message = error.isEmpty() ? refusal : error;
        return res;
    }
    // Runs after the transaction, so a kit that was abandoned logs nothing. The clock is read
    // once, giving all lines of the kit the same time.
    if (m_logger) {
        const QDateTime now = m_now();
        for (const LogLine &l : logLines)
            m_logger(now.date(), now.time().toString(QStringLiteral("HH:mm:ss")), matricula, emp.nome, l.codigo, l.nome,
                     l.quantidade);
    }
    res.status = KitResult::Done;
    res.delivered = delivered;
    res.owed = owed;
    // The number shown is of owed rows. Skipped lines are not mentioned in either message; a
    // caller that wants to report them reads res.skipped.
    if (owed > 0) {
        const QString tail = *m_kind == itemkind::tools() ? QStringLiteral(" ferramenta(s) em pendência.")
                             : epi                        ? QStringLiteral(" EPI(s) em pendência.")
                                                          : QStringLiteral(" Item(ns) em pendência.");
        res.message = QStringLiteral("Existe(m) ") + QString::number(owed) + tail;
    } else {
        res.message = *m_kind == itemkind::tools() ? QStringLiteral("Todas as ferramentas foram retiradas do estoque com sucesso.")
                      : epi ? QStringLiteral("Todos os EPIs foram retirados do estoque com sucesso.")
                            : QStringLiteral("Todos os itens diversos foram retirados do estoque com sucesso.");
    }
    return res;
}

} // namespace tav::deliveries
