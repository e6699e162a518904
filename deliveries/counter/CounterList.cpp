/*
 * Keeps the counter's delivery in progress as rows of a database work table, marked with the
 * workstation and the program run that wrote them. Confirming takes stock and inserts a row,
 * giving back returns the stock and deletes it, and finishing moves the rows one by one into the
 * pending tables, each in its own transaction. A named server lock, held by the database session,
 * shows that a run is alive. Code that writes or adopts rows must hold it first, because a later
 * counter on the same workstation takes over the rows of runs whose lock it can get.
 */
#include "deliveries/counter/CounterList.h"

#include "data/Db.h"
#include "data/NamedLock.h"
#include "deliveries/rules/DeliveryRules.h"
#include "platform/Clock.h"
#include "stock/core/StockService.h"

#include <QCryptographicHash>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <cmath>

namespace tav::deliveries {
namespace {

QString table() { return db::quoteIdentifier(itemkind::counterWorkTable()); }

// This machine's boot, as 8 hex digits; empty where the system tells none.
QString bootMarker()
{
    // Computed once per process. Eight hex digits keep the run name short, since it becomes part
    // of a lock name.
    static const QString marker = [] {
        const QByteArray id = QSysInfo::bootUniqueId();
        return id.isEmpty() ? QString()
                            : QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha1).toHex().left(8));
    }();
    return marker;
}

// This program's run: the boot, one id for the process, a serial per counter window
// ("<boot>:<id>/<n>").
QString novaExecucao()
{
    // The static part is made once, so the counters of one process differ only in the serial, as
    // in 1a2b3c4d:<32 hex digits>/1 and then /2. With no boot marker the name begins with the
    // colon, which bootOf() reads as unknown.
    static const QString run = bootMarker() + QChar(':') + QUuid::createUuid().toString(QUuid::Id128);
    static std::atomic<int> serial{0};
    return run + QChar('/') + QString::number(++serial);
}

// The part before the slash, shared by the windows of one process; retomaPendentes() compares it
// to leave sibling windows alone.
QString runOf(const QString &execucao) { return execucao.section(QChar('/'), 0, 0); }
// The boot a run was started in; empty when unknown.
QString bootOf(const QString &execucao)
{
    const int colon = execucao.indexOf(QChar(':'));
    return colon > 0 ? execucao.left(colon) : QString();
}

// An invalid date becomes a null that still carries the date type, so the column is written as
// NULL.
QVariant orNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)); }

// Returns false so that a transaction step can store its error and give up in one statement.
bool fail(QSqlError *err, const QSqlError &e)
{
    if (err)
        *err = e;
    return false;
}

// EPIs, tools, miscellaneous items. empregado() relies on this order too, since it takes the first
// row of the sorted list.
int kindRank(const ItemKind *k)
{
    if (k->letter == QChar('E'))
        return 0;
    if (k->letter == QChar('F'))
        return 1;
    return 2;
}

// The order of each list: EPIs Matricula;Codigo;DataCriacao;Hora;Patrimonio, tools
// Matricula;Data;Hora;Codigo;Patrimonio, miscellaneous items
// Matricula;Codigo;Data;Hora;Patrimonio;Contrato.
bool listOrder(const CounterRow &a, const CounterRow &b)
{
    // Kinds are compared by address, so rows must point at the shared ItemKind objects rather than
    // at copies of them.
    if (a.kind != b.kind)
        return kindRank(a.kind) < kindRank(b.kind);
    // ISO dates and zero-padded times sort as text in time order, so one string list can hold the
    // whole key. Tools put date and time before the code; the other kinds put the code first.
    auto key = [](const CounterRow &r) {
        const QString d = r.data.toString(Qt::ISODate), h = r.hora.toString(QStringLiteral("HH:mm:ss"));
        if (r.kind->letter == QChar('F'))
            return QStringList{r.matricula, d, h, r.codigo, r.patrimonio};
        QStringList k{r.matricula, r.codigo, d, h, r.patrimonio};
        if (r.kind->letter == QChar('I'))
            k << r.contrato;
        return k;
    };
    const QStringList ka = key(a), kb = key(b);
    if (ka != kb)
        return ka < kb;
    // Rows with equal keys fall back to the row number, which keeps their order the same from one
    // reading to the next.
    return a.contador < b.contador;
}

} // namespace

QString CounterList::lockName(const QString &execucao)
{
    // A generated run name is 8 + 1 + 32 + 1 characters plus the serial, so with this 10-character
    // prefix the lock name is 52 plus the serial's digits, within MySQL's limit of 64.
    return QStringLiteral("tavbalcao:") + execucao;
}

CounterList::CounterList(QSqlDatabase db, QString estacao, QString execucao)
    : m_db(std::move(db)), m_estacao(std::move(estacao)), m_execucao(std::move(execucao))
{
    // retomaPendentes() finds leftover rows by this name, so it must come out the same at every
    // start of a workstation. A blank name falls back to the host name, then to a question mark,
    // and is cut to 64 characters.
    if (m_estacao.trimmed().isEmpty())
        m_estacao = QSysInfo::machineHostName();
    if (m_estacao.trimmed().isEmpty())
        m_estacao = QStringLiteral("?");
    m_estacao = m_estacao.left(64);
    if (m_execucao.isEmpty())
        m_execucao = novaExecucao();
    // Held while this run lives; the server frees it when the connection ends, which
    // is how a later counter tells a dead run's rows from a live one's. Not taken here,
    // it is asked for again before the run writes or takes over a row.
    seguraExecucao();
}

CounterList::~CounterList()
{
    // With the lock not held or the connection closed there is nothing to release from this
    // session.
    if (!m_held || !m_db.isOpen())
        return;
    // Not released, the session is closed and the server frees it (releaseLock).
    db::releaseLock(m_db, QStringLiteral("SELECT RELEASE_LOCK(:n)"), {{QStringLiteral("n"), lockName(m_execucao)}});
}

bool CounterList::seguraExecucao(QString *error)
{
    // Held on this session already, or taken now; a reopened connection lost it with
    // the old session. Not granted: another session holds it (a counter taking over
    // this run's rows as dead, after such a loss).
    db::Query q(m_db);
    // IS_USED_LOCK gives the id of the holding connection, or NULL when the lock is free, and NULL
    // sends IF to its last branch. GET_LOCK is skipped when this session already holds the lock,
    // because MySQL counts repeated grants and would then need as many releases. The timeout of 0
    // means the call does not wait.
    const bool ok = q.run(QStringLiteral("SELECT IF(IS_USED_LOCK(:n) = CONNECTION_ID(), 1, GET_LOCK(:n, 0))"),
                          {{QStringLiteral("n"), lockName(m_execucao)}})
        && q.next();
    // GET_LOCK answers 1 when granted, 0 when another session holds the lock and NULL on an error;
    // the last two both leave m_held false.
    m_held = ok && q.value(0).toInt() == 1;
    if (!m_held && error)
        *error = !ok ? db::errorText(q.lastError())
                     : QStringLiteral("Outra estação está com a lista deste balcão; tente novamente.");
    return m_held;
}

bool CounterList::heldByAnEarlierBoot(const QString &old) const
{
    // A workstation that lost its power leaves its connection open on the server for a
    // long while, holding the run's lock. A run of an earlier boot of this machine is
    // dead all the same: its lock is held by a connection from this machine's address.
    const QString then = bootOf(old), now = bootOf(m_execucao);
    // Only two known and different boots prove that the old run is dead. With either one unknown,
    // or both the same, the holder may still be working, so its rows are left alone.
    if (then.isEmpty() || now.isEmpty() || then == now)
        return false;
    // The join sets the lock's holder beside this connection. No row comes back when the lock has
    // become free or the holder cannot be seen in the process list, and the run then counts as
    // alive.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT h.HOST, m.HOST FROM information_schema.PROCESSLIST h "
                              "JOIN information_schema.PROCESSLIST m ON m.ID = CONNECTION_ID() "
                              "WHERE h.ID = IS_USED_LOCK(:n)"),
               {{QStringLiteral("n"), lockName(old)}})
        || !q.next())
        return false;
    // HOST reads as host:port and the port differs per connection, so only the part before the
    // colon is compared: pc07:51234 becomes pc07.
    auto address = [](const QString &host) { return host.section(QChar(':'), 0, 0); };
    return address(q.value(0).toString()) == address(q.value(1).toString());
}

int CounterList::retomaPendentes(QString *error)
{
    // The rows taken become this run's: unheld, the next counter would take them back.
    if (!seguraExecucao(error))
        return -1;
    // One entry per foreign run of this workstation, oldest first by its lowest row number. The
    // names are copied out before the loop, which runs further statements on the same connection.
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Execucao, MIN(Contador) AS m FROM %1 WHERE Estacao = :e AND Execucao <> :r "
                              "GROUP BY Execucao ORDER BY m")
                   .arg(table()),
               {{QStringLiteral("e"), m_estacao}, {QStringLiteral("r"), m_execucao}})) {
        if (error)
            *error = db::errorText(q.lastError());
        return -1;
    }
    QStringList runs;
    while (q.next())
        runs << q.value(0).toString();
    for (const QString &old : runs) {
        // This test cannot be left to the lock: windows that share one database session would be
        // granted each other's locks, and a live window would lose its rows.
        if (runOf(old) == runOf(m_execucao))
            continue; // another window of this same program
        // A run still alive holds its lock; taking it here also keeps a second
        // counter opened at the same moment from taking the same rows.
        db::Query lock(m_db);
        // A failed lock query skips this run only; its rows stay for a later attempt.
        if (!lock.run(QStringLiteral("SELECT GET_LOCK(:n, 0)"), {{QStringLiteral("n"), lockName(old)}}) || !lock.next())
            continue;
        if (lock.value(0).toInt() != 1 && !heldByAnEarlierBoot(old))
            continue;
        db::Query up(m_db);
        // The old run name is part of the condition, so if another counter has moved the rows in
        // the meantime this changes 0 rows and the loop goes on to the next run.
        const bool ok = up.run(QStringLiteral("UPDATE %1 SET Execucao = :r WHERE Estacao = :e AND Execucao = :o").arg(table()),
                               {{QStringLiteral("r"), m_execucao}, {QStringLiteral("e"), m_estacao},
                                {QStringLiteral("o"), old}});
        const int taken = ok ? up.numRowsAffected() : -1;
        if (!ok && error)
            *error = db::errorText(up.lastError());
        // Not released, the session is closed so the server frees the lock; the next
        // statement opens it again and takes this run's own lock back.
        if (!db::releaseLock(m_db, QStringLiteral("SELECT RELEASE_LOCK(:n)"), {{QStringLiteral("n"), lockName(old)}}))
            m_held = false;
        // Stops at the first run that gave rows, or at an error (-1). A second run might belong to
        // a different employee, and empregado() can report only one for the whole list.
        if (taken != 0)
            return taken;
    }
    return 0;
}

QVector<CounterRow> CounterList::linhas(const ItemKind *kind, bool *ok) const
{
    QVector<CounterRow> out;
    // The name is looked up in the catalogue that fits each row's letter. A code missing from its
    // catalogue gives an empty name but keeps its row, which an inner join would drop.
    QString sql = QStringLiteral(
                      "SELECT w.Contador, w.Tipo, w.Matricula, w.Codigo, w.Patrimonio, w.Quantidade, w.Local, w.Data, "
                      "w.Hora, w.Motivo, w.Contrato, w.PResponsa, w.CA, w.DtVenceCA, w.DtDevolver, w.VidaUtil, w.valordia, "
                      "w.Componente, CASE w.Tipo WHEN 'F' THEN (SELECT i.Nome FROM itens i WHERE i.Codigo = w.Codigo) "
                      "WHEN 'E' THEN (SELECT e.Nome FROM epi e WHERE e.Codigo = w.Codigo) "
                      "ELSE (SELECT s.Nome FROM insumos s WHERE s.Codigo = w.Codigo) END "
                      "FROM %1 w WHERE w.Execucao = :r")
                      .arg(table());
    QVariantMap binds{{QStringLiteral("r"), m_execucao}};
    if (kind) {
        sql += QStringLiteral(" AND w.Tipo = :t");
        binds.insert(QStringLiteral("t"), QString(kind->letter));
    }
    db::Query q(m_db);
    const bool ran = q.run(sql, binds);
    if (ok)
        *ok = ran;
    if (!ran)
        return out;
    while (q.next()) {
        CounterRow r;
        r.contador = q.value(0).toInt();
        r.kind = itemkind::fromLetter(q.value(1).toString());
        // A letter that matches no kind is passed over, so later code, listOrder() included, can
        // use r.kind without a null test.
        if (!r.kind)
            continue;
        r.matricula = q.value(2).toString();
        r.codigo = q.value(3).toString();
        r.patrimonio = q.value(4).toString();
        r.quantidade = q.value(5).toDouble();
        r.local = q.value(6).toString();
        r.data = q.value(7).toDate();
        r.hora = q.value(8).toTime();
        r.motivo = q.value(9).toString();
        r.contrato = q.value(10).toString();
        r.usuario = q.value(11).toString();
        // NULL stays an unset optional, which is different from an empty CA; gravaPendente()
        // passes that difference on to the pending row. The same holds for vidaUtil and valordia
        // below.
        if (!q.value(12).isNull())
            r.ca = q.value(12).toString();
        r.dtVenceCA = q.value(13).toDate();
        r.dtDevolver = q.value(14).toDate();
        if (!q.value(15).isNull())
            r.vidaUtil = q.value(15).toInt();
        if (!q.value(16).isNull())
            r.valordia = q.value(16).toDouble();
        r.componente = q.value(17).toString() == QLatin1String("S");
        r.nome = q.value(18).toString();
        out.push_back(r);
    }
    // Sorted here rather than in SQL because the key order depends on the kind.
    std::sort(out.begin(), out.end(), listOrder);
    return out;
}

int CounterList::quantas(const ItemKind &kind) const
{
    db::Query q(m_db);
    // Counts rows of this run only. A failed query gives 0, the same as an empty list.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Execucao = :r AND Tipo = :t").arg(table()),
               {{QStringLiteral("r"), m_execucao}, {QStringLiteral("t"), QString(kind.letter)}})
        || !q.next())
        return 0;
    return q.value(0).toInt();
}

QString CounterList::empregado() const
{
    // Goes through the sorted list and passes over blank employee codes. The counter window takes
    // an empty answer to mean that no rows are held.
    for (const CounterRow &r : linhas())
        if (!r.matricula.trimmed().isEmpty())
            return r.matricula;
    return QString();
}

RecordResult CounterList::confirma(const DeliveryEntry &entry, bool composai)
{
    RecordResult result;
    // The kind, item and employee are tested before valuesRefusal() sees the entry, and a refusal
    // here ends the call before any lock or transaction is started.
    const QString refusal = !entry.kind || entry.codigo.isEmpty() || entry.matricula.isEmpty()
        ? QStringLiteral("Entrega incompleta.")
        : DeliveryRecorder::valuesRefusal(entry);
    if (!refusal.isEmpty()) {
        result.refuse(RecordResult::Invalid, refusal);
        return result;
    }
    // A row written without the run's lock is a dead run's row to any other counter.
    QString lockError;
    if (!seguraExecucao(&lockError)) {
        result.status = RecordResult::Failed;
        result.reason = RecordResult::Database;
        result.message = lockError;
        return result;
    }
    // The recorder does its usual locking and checks, but the writer below sends each row to the
    // work table instead of the pending tables. With composai set, the composite's components pass
    // through the same writer, flagged S in Componente.
    RecordOptions options;
    options.components = composai;
    options.checkDuplicate = false; // rows of one key merge at the finish
    options.writer = [this](const DeliveryEntry &e, bool component, const EmployeeRow &, int *contador,
                            QSqlError *err) {
        // A missing date becomes today. The time is cut to the minute, so 14:37:52 is stored as
        // 14:37:00, and a missing time becomes 00:00.
        const QDate data = e.data.isValid() ? e.data : tav::today();
        const QTime hora = e.hora.isValid() ? QTime(e.hora.hour(), e.hora.minute()) : QTime(0, 0);
        db::Query ins(m_db);
        // Patrimonio is never bound as NULL: a null string becomes an empty one. DtVenceCA goes
        // with the CA: no CA gives NULL, while a CA without a valid expiry gives dataVazia(). A
        // return date at or before dataVazia() counts as none and is stored as NULL.
        QVariantMap b{{QStringLiteral("e"), m_estacao}, {QStringLiteral("r"), m_execucao},
                      {QStringLiteral("t"), QString(e.kind->letter)}, {QStringLiteral("m"), e.matricula},
                      {QStringLiteral("c"), e.codigo}, {QStringLiteral("p"), e.patrimonio.isNull() ? QString("") : e.patrimonio},
                      {QStringLiteral("q"), e.quantidade}, {QStringLiteral("l"), e.local},
                      {QStringLiteral("d"), data}, {QStringLiteral("h"), hora}, {QStringLiteral("mo"), e.motivo},
                      {QStringLiteral("k"), e.contrato}, {QStringLiteral("u"), e.usuario},
                      {QStringLiteral("ca"), e.ca ? QVariant(*e.ca) : QVariant(QMetaType(QMetaType::QString))},
                      {QStringLiteral("dca"), e.ca ? QVariant(e.dtVenceCA.isValid() ? e.dtVenceCA : dataVazia())
                                                   : QVariant(QMetaType(QMetaType::QDate))},
                      {QStringLiteral("dd"), orNull(e.dtDevolver.isValid() && e.dtDevolver > dataVazia() ? e.dtDevolver : QDate())},
                      {QStringLiteral("v"), e.vidaUtil ? QVariant(*e.vidaUtil) : QVariant(QMetaType(QMetaType::Int))},
                      {QStringLiteral("vd"), e.valordia ? QVariant(*e.valordia) : QVariant(QMetaType(QMetaType::Double))},
                      {QStringLiteral("co"), component ? QStringLiteral("S") : QStringLiteral("N")}};
        if (!ins.run(QStringLiteral("INSERT INTO %1 (Estacao, Execucao, Tipo, Matricula, Codigo, Patrimonio, Quantidade, "
                                    "Local, Data, Hora, Motivo, Contrato, PResponsa, CA, DtVenceCA, DtDevolver, VidaUtil, "
                                    "valordia, Componente) VALUES (:e, :r, :t, :m, :c, :p, :q, :l, :d, :h, :mo, :k, :u, "
                                    ":ca, :dca, :dd, :v, :vd, :co)")
                         .arg(table()),
                     b))
            return fail(err, ins.lastError());
        *contador = ins.lastInsertId().toInt();
        return true;
    };
    QString error;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // Reset inside the callback, so that nothing from an earlier pass through it can leak into
        // the result.
        result = RecordResult();
        DeliveryRecorder::Locked locked;
        QString refusal;
        RecordResult::Reason reason = RecordResult::None;
        // A filled refusal is a business reason to show the operator; an empty one means that err
        // carries a database error. Returning false in either case keeps the transaction from
        // committing.
        if (!DeliveryRecorder::lockIn(m_db, {entry}, options, &locked, err, &refusal, &reason)) {
            if (!refusal.isEmpty())
                result.refuse(reason, refusal);
            return false;
        }
        return DeliveryRecorder::recordIn(m_db, entry, locked, options, &result, err);
    }, &error);
    result.settle(ok, error);
    return result;
}

bool CounterList::devolve(int contador, QString *error)
{
    QString refusal;
    QString dbError;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        db::Query row(m_db);
        // A first, unlocked read to learn which stock to touch. Asking for the run as well keeps
        // one counter from giving back another counter's row.
        if (!row.run(QStringLiteral("SELECT Tipo, Codigo, Local, Quantidade FROM %1 WHERE Contador = :n AND Execucao = :r")
                         .arg(table()),
                     {{QStringLiteral("n"), contador}, {QStringLiteral("r"), m_execucao}}))
            return fail(err, row.lastError());
        if (!row.next()) {
            refusal = QStringLiteral("O item não está mais na lista desta entrega.");
            return false;
        }
        const ItemKind *kind = itemkind::fromLetter(row.value(0).toString());
        if (!kind) {
            refusal = QStringLiteral("O item não está mais na lista desta entrega.");
            return false;
        }
        // Location, catalogue and stock rows first (the lock order), then the row.
        if (!StockService::movimentaEstoqueIn(m_db, *kind, row.value(1).toString(), row.value(2).toString(),
                                              row.value(3).toDouble(), err, &refusal))
            return false;
        db::Query lock(m_db);
        if (!lock.run(QStringLiteral("SELECT Contador FROM %1 WHERE Contador = :n AND Execucao = :r FOR UPDATE").arg(table()),
                      {{QStringLiteral("n"), contador}, {QStringLiteral("r"), m_execucao}}))
            return fail(err, lock.lastError());
        // The row may have gone between the first read and this lock. Returning false then undoes
        // the stock movement made just above, so the same item is not put back twice.
        if (!lock.next()) {
            refusal = QStringLiteral("O item não está mais na lista desta entrega.");
            return false;
        }
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Contador = :n").arg(table()), {{QStringLiteral("n"), contador}}))
            return fail(err, del.lastError());
        return true;
    }, &dbError);
    // A refusal text goes before the database error, which is the fallback when no rule refused
    // the step.
    if (!ok && error)
        *error = refusal.isEmpty() ? dbError : refusal;
    return ok;
}

bool CounterList::gravaPendente(const CounterRow &row, bool *merged, QString *error)
{
    if (merged)
        *merged = false;
    if (!row.kind) {
        if (error)
            *error = QStringLiteral("Tipo de item desconhecido.");
        return false;
    }
    const ItemKind &kind = *row.kind;
    QString dbError;
    bool wasMerged = false;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        wasMerged = false;
        // 1. the employee, 2. the catalogue row: two workstations finishing the same
        // key wait here, so only one of them appends its pending row.
        db::Query emp(m_db);
        if (!emp.run(QStringLiteral("SELECT Setor, Supervisores FROM empregados WHERE Matricula = :m LOCK IN SHARE MODE"),
                     {{QStringLiteral("m"), row.matricula}}))
            return fail(err, emp.lastError());
        // An employee no longer on file leaves both fields empty, and the row is still moved,
        // since its stock was taken at confirmation.
        EmployeeRow employee;
        if (emp.next())
            employee = {emp.value(0).toString(), emp.value(1).toString()};
        db::Query cat(m_db);
        if (!cat.run(QStringLiteral("SELECT Codigo FROM %1 WHERE Codigo = :c FOR UPDATE").arg(db::quoteIdentifier(kind.catalogue)),
                     {{QStringLiteral("c"), row.codigo}}))
            return fail(err, cat.lastError());
        db::Query mine(m_db);
        // Locks the list row and reads the quantity again, so the amount written is the one in the
        // database now and not the one in the caller's copy.
        if (!mine.run(QStringLiteral("SELECT Quantidade FROM %1 WHERE Contador = :n AND Execucao = :r FOR UPDATE").arg(table()),
                      {{QStringLiteral("n"), row.contador}, {QStringLiteral("r"), m_execucao}}))
            return fail(err, mine.lastError());
        if (!mine.next())
            return true; // no longer in this list: nothing to write
        DeliveryEntry e;
        e.kind = &kind;
        e.matricula = row.matricula;
        e.codigo = row.codigo;
        // Quantity comes from the locked row; the other values come from the caller's row as
        // linhas() read it.
        e.quantidade = mine.value(0).toDouble();
        e.motivo = row.motivo;
        e.patrimonio = row.patrimonio;
        e.local = row.local;
        e.contrato = row.contrato;
        e.usuario = row.usuario;
        // dataVazia() stands for no date, so it is replaced by today just like an invalid date.
        e.data = row.data.isValid() && row.data > dataVazia() ? row.data : tav::today();
        e.hora = row.hora.isValid() ? row.hora : tav::now().time();
        e.dtDevolver = row.dtDevolver;
        e.vidaUtil = row.vidaUtil;
        e.valordia = row.valordia;
        e.ca = row.ca;
        e.dtVenceCA = row.dtVenceCA.isValid() && row.dtVenceCA > dataVazia() ? row.dtVenceCA : dataVazia();
        int contador = 0;
        if (!DeliveryRecorder::findPendingIn(m_db, e, &contador, err))
            return false;
        // Zero means that no pending row has this key. Otherwise the quantity is added to the row
        // found: 2 pending and 3 here become 5 on one row.
        if (contador) {
            if (!DeliveryRecorder::mergeIntoPendingIn(m_db, kind, contador, e.quantidade, err))
                return false;
            wasMerged = true;
        } else if (!DeliveryRecorder::insertPendingIn(m_db, e, employee, &contador, err)) {
            return false;
        }
        // Deleted in the transaction that wrote the pending row, so the item is in one place or
        // the other, never in both or in neither.
        db::Query del(m_db);
        if (!del.run(QStringLiteral("DELETE FROM %1 WHERE Contador = :n").arg(table()), {{QStringLiteral("n"), row.contador}}))
            return fail(err, del.lastError());
        return true;
    }, &dbError);
    if (!ok && error)
        *error = dbError;
    // Reported only after success, so a merge that was rolled back is not counted.
    if (ok && merged)
        *merged = wasMerged;
    return ok;
}

FinishResult CounterList::finaliza()
{
    FinishResult f;
    bool ok = false;
    const QVector<CounterRow> rows = linhas(nullptr, &ok);
    if (!ok) {
        f.ok = false;
        f.error = QStringLiteral("A lista da entrega não pôde ser lida.");
        return f;
    }
    for (const CounterRow &r : rows) {
        bool merged = false;
        QString error;
        // Rows before the failure are already committed and gone from the list. If the third of
        // five rows fails, written is 2 and failedContador names the third, which stays with the
        // two after it; a later call starts from those three.
        if (!gravaPendente(r, &merged, &error)) {
            f.ok = false;
            f.failedContador = r.contador;
            f.error = error;
            return f;
        }
        ++f.written;
        if (merged)
            ++f.merged;
    }
    return f;
}

} // namespace tav::deliveries
