/*
 * Takes one tool or EPI out of a storage location for a foreman's whole crew and leaves a pending
 * row for each member. The read-only queries supply the choices and figures a request is built
 * from; entrega looks the item up and counts the crew again for itself, so it relies on none of
 * those earlier answers. It validates first, then opens a transaction that locks the stock, reads
 * the crew, withdraws the total and writes the rows, in that order. Errors and refusals leave the
 * transaction by separate variables, which decide the final status.
 */
#include "deliveries/crew/CrewDelivery.h"

#include "data/Db.h"
#include "data/StoredValues.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "shell/reporting/StockRefusalLog.h"
#include "stock/core/StockService.h"

#include <cmath>

namespace tav::deliveries {

namespace {
// Table and column names cannot be bound as query parameters, so the ones taken from an ItemKind
// are quoted here before going into the SQL text.
QString t(const QString &name) { return db::quoteIdentifier(name); }

// The column order is a contract: equipe and entrega read the values by position into CrewMember.
// ORDER BY must stay the last clause, since entrega appends its locking clause to this text.
const QString kCrewSql = QStringLiteral(
    "SELECT Matricula, Nome, Supervisores, Turma, Contrato, Setor FROM empregados "
    "WHERE Encarregado = :e AND Dt_Demissao IS NULL ORDER BY Matricula");

QString notRegistered(const ItemKind &kind)
{
    return kind == itemkind::tools() ? QStringLiteral("Ferramenta não cadastrada!") : QStringLiteral("EPI não cadastrado!");
}
} // namespace

// Refusals go to the shared stock refusal log unless setLogger puts another function in its place;
// an empty one turns logging off.
CrewDelivery::CrewDelivery(QSqlDatabase db)
    : m_db(std::move(db)),
      m_logger([](const QDate &d, const QString &h, const QString &m, const QString &n, const QString &c,
                  const QString &desc, double q) { reporting::registraSemSaldo(d, h, m, n, c, desc, q); })
{
}

QString CrewDelivery::semSaldoMessage(const ItemKind &kind)
{
    return kind == itemkind::tools()
               ? QStringLiteral("Não existem Ferramentas suficientes no estoque,\nRegistro cancelado. Verifique ...")
               : QStringLiteral("Não existem EPIs suficientes no estoque,\nRegistro cancelado. Verifique ...");
}

QStringList CrewDelivery::encarregados() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Encarregados FROM supervisores ORDER BY Encarregados")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// An empty list can mean no active members or a failed query; only the ok flag tells them apart.
QVector<CrewMember> CrewDelivery::equipe(const QString &encarregado, bool *ok) const
{
    QVector<CrewMember> out;
    db::Query q(m_db);
    const bool ran = q.run(kCrewSql, {{"e", encarregado}});
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out << CrewMember{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                          q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    return out;
}

double CrewDelivery::necessaria(const QString &encarregado, double qtd) const
{
    // The finite test is needed beside the floor test, because infinity equals its own floor. A
    // quantity of 2.5 gives 0 here.
    if (!std::isfinite(qtd) || qtd != std::floor(qtd))
        return 0;
    db::Query q(m_db);
    // The filter must match kCrewSql, or the figure shown would differ from what entrega takes.
    // With 12 active members and a quantity of 2 the result is 24.
    if (!q.run(QStringLiteral("SELECT COUNT(*) FROM empregados WHERE Encarregado = :e AND Dt_Demissao IS NULL"),
               {{"e", encarregado}})
        || !q.next())
        return 0;
    return q.value(0).toDouble() * qtd;
}

CrewItem CrewDelivery::item(const ItemKind &kind, const QString &codigo) const
{
    CrewItem it;
    db::Query q(m_db);
    const bool epi = kind == itemkind::epis();
    // For tools a literal NULL fills the CA position, so the three values keep the same indexes
    // for both kinds.
    if (!q.run(QStringLiteral("SELECT Nome, %1, %2 FROM %3 WHERE Codigo = :c")
                   .arg(t(kind.lifeColumn), epi ? QStringLiteral("CA") : QStringLiteral("NULL"), t(kind.catalogue)),
               {{"c", codigo}})
        || !q.next())
        return it;
    it.found = true;
    it.nome = q.value(0).toString();
    // A NULL life stays unset, because toInt would turn it into 0 and the two could no longer be
    // told apart.
    if (!q.value(1).isNull())
        it.vidaUtil = q.value(1).toInt();
    it.ca = q.value(2).toString();
    return it;
}

QStringList CrewDelivery::cas(const QString &codigo) const
{
    QStringList out;
    db::Query q(m_db);
    // The inner IS NOT NULL matters: a single NULL in the subquery would keep NOT IN from ever
    // being true, and the list would come back empty.
    if (q.run(QStringLiteral("SELECT DISTINCT CA FROM aquisicoes WHERE Item = :vCodigo AND Tipo = :vtipo AND CA IS NOT NULL "
                             "AND CA NOT IN (SELECT CA FROM semca WHERE CA IS NOT NULL) ORDER BY CA"),
              {{"vCodigo", codigo}, {"vtipo", QStringLiteral("E")}}))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList CrewDelivery::motivos() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Motivo FROM motivos ORDER BY Motivo")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QStringList CrewDelivery::locais() const
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Localizacao FROM localizacao ORDER BY Localizacao")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

QString CrewDelivery::estoqueTexto(const ItemKind &kind, const QString &codigo, const QString &local) const
{
    StockService s(m_db);
    const double there = s.saldoNoLocal(kind, codigo, local).value_or(0);
    const StockItem it = s.item(kind, codigo);
    return formatQuantity3(there) + QLatin1Char('/') + formatQuantity3(it.found ? it.quantidade : 0);
}

// The checks before the transaction run in a fixed order and the first to fail supplies the
// message. Status starts as Refused, so only success and database errors have to change it.
CrewResult CrewDelivery::entrega(const CrewRequest &r)
{
    CrewResult res;
    res.status = CrewResult::Refused;
    const ItemKind &kind = r.kind ? *r.kind : itemkind::epis();
    if (r.encarregado.trimmed().isEmpty()) {
        res.message = QStringLiteral("Encarregado não informado!");
        return res;
    }
    if (r.local.trimmed().isEmpty()) {
        res.message = QStringLiteral("Local de armazenagem não informada!");
        return res;
    }
    if (!values::isDate(r.data)) {
        res.message = QStringLiteral("Data da criação não é válida!");
        return res;
    }
    // A blank code skips the query and ends in the same refusal as an unknown one.
    const CrewItem it = r.codigo.trimmed().isEmpty() ? CrewItem{} : item(kind, r.codigo);
    if (!it.found) {
        res.message = notRegistered(kind);
        return res;
    }
    // A pending row of nothing for every member is no delivery.
    if (!values::isQuantity(r.qtd)) {
        res.message = values::invalidQuantity();
        return res;
    }

    bool insufficient = false;
    double need = 0;
    QString refusal, error;
    int written = 0, merged = 0;
    const bool ok = db::inTransaction(m_db, [&](QSqlError *err) {
        // The outer variables are reset on entry, so the counts describe one run of this body
        // only.
        insufficient = false;
        refusal.clear();
        written = merged = 0;
        // The stock lock comes before the crew is read, so the balance cannot shift between
        // working out the need and withdrawing it.
        if (!StockService::lockLocationIn(m_db, kind, r.codigo, r.local, err, &refusal))
            return false;
        // The crew once, each member in share mode: the rows below are written for
        // exactly the members the need was taken for.
        db::Query crew(m_db);
        if (!crew.run(kCrewSql + QStringLiteral(" LOCK IN SHARE MODE"), {{"e", r.encarregado}})) {
            *err = crew.lastError();
            return false;
        }
        QVector<CrewMember> members;
        while (crew.next())
            members << CrewMember{crew.value(0).toString(), crew.value(1).toString(), crew.value(2).toString(),
                                  crew.value(3).toString(), crew.value(4).toString(), crew.value(5).toString()};
        // Twelve members at 2 each need 24, taken in a single withdrawal: a shortfall stops the
        // delivery before any row is written.
        need = members.size() * r.qtd;
        if (need > 0) {
            double saldo = 0;
            if (!StockService::retiraDoLocalIn(m_db, kind, r.codigo, r.local, need, err, &refusal, &insufficient, &saldo))
                return false;
        }
        for (const CrewMember &m : members) {
            DeliveryEntry e;
            e.kind = &kind;
            e.matricula = m.matricula;
            e.codigo = r.codigo;
            e.quantidade = r.qtd;
            e.motivo = r.motivo;
            e.recibo = r.recibo;
            e.local = r.local;
            // The contract is the member's own; the remaining details come from the request and
            // are the same for the whole crew.
            e.contrato = m.contrato;
            e.data = r.data;
            e.hora = r.hora;
            e.dtDevolver = r.dtDevolver;
            e.vidaUtil = r.vidaUtil;
            if (kind == itemkind::epis() && r.ca)
                e.ca = r.ca;
            int contador = 0;
            if (!DeliveryRecorder::findPendingIn(m_db, e, &contador, err))
                return false;
            // A contador of 0 means no matching pending row was found. Otherwise it identifies the
            // row to add to, so a pending 2 plus a delivery of 2 becomes 4.
            if (contador) {
                if (!DeliveryRecorder::mergeIntoPendingIn(m_db, kind, contador, r.qtd, err))
                    return false;
                ++merged;
            } else {
                if (!DeliveryRecorder::insertPendingIn(m_db, e, EmployeeRow{m.setor, m.supervisores}, &contador, err))
                    return false;
                ++written;
            }
        }
        return true;
    }, &error);
    // Set before the outcome is examined, so a refusal for want of stock also reports how much was
    // needed.
    res.need = need;
    if (ok) {
        res.status = CrewResult::Recorded;
        res.written = written;
        res.merged = merged;
        res.message = kind == itemkind::tools()
                          ? QStringLiteral("A ferramenta Código: %1 foi registrada com sucesso para os empregados do "
                                           "encarregado: %2\nFaça a emissão do Termo de Responsabilidade.")
                                .arg(r.codigo, r.encarregado)
                          : QStringLiteral("O EPI Código: %1 foi registrado com sucesso para os empregados do "
                                           "encarregado: %2\nFaça a emissão do Termo de Responsabilidade.")
                                .arg(r.codigo, r.encarregado);
        return res;
    }
    // Error text takes precedence over a refusal and is what separates Failed from Refused.
    if (!error.isEmpty()) {
        res.status = CrewResult::Failed;
        res.message = error;
        return res;
    }
    if (insufficient) {
        res.message = semSaldoMessage(kind);
        // The entry stands for the whole crew, so employee number and name are empty and the
        // quantity is the one per member, not the total. Seconds are fixed: 14:35:42 is logged as
        // 14:35:00.
        if (m_logger)
            m_logger(r.data, r.hora.toString(QStringLiteral("HH:mm")) + QStringLiteral(":00"), QString(), QString(),
                     r.codigo, it.nome, r.qtd);
        return res;
    }
    res.message = refusal;
    return res;
}

} // namespace tav::deliveries
