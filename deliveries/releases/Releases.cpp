/*
 * Keeps two tables: requests for a release (aglibera), found by date, time, employee and code
 * together, and the releases themselves (dideduzov), found by number. Both lists get the item's
 * name through one CASE on the kind letter, which picks the catalogue to read. A request is
 * prepared by novo, checked and written by salva and removed by exclui; a release moves from the
 * open list to the delivered one when registraEntrega gives it a date. No transaction is opened
 * here: each statement stands by itself.
 */
#include "deliveries/releases/Releases.h"

#include "data/Db.h"
#include "data/ItemKind.h"
#include "deliveries/limits/GroupLimits.h"
#include "deliveries/rules/DeliveryRules.h"
#include "data/Columns.h"

namespace tav::deliveries {

namespace {
// Lets salva tell an existing request from other database errors and word it for the user.
constexpr int kDuplicateKey = 1062;

QString t(const QString &name) { return db::quoteIdentifier(name); }

// The item name rule in SQL, over a row alias whose kind and code columns are given.
QString itemColumn(const QString &column, const QString &tipo, const QString &codigo)
{
    // With Nome, a.Tipo and a.Codigo, a row of kind 'E' gets (SELECT Nome FROM epi WHERE Codigo =
    // a.Codigo). There is no ELSE, so another letter gives NULL. The code column must carry its
    // alias: a bare Codigo inside the subquery would mean the catalogue's own column. The
    // arguments are pasted in unquoted, so they must be fixed names.
    return QStringLiteral("CASE %2 WHEN 'F' THEN (SELECT %1 FROM itens WHERE Codigo = %3) "
                          "WHEN 'E' THEN (SELECT %1 FROM epi WHERE Codigo = %3) "
                          "WHEN 'I' THEN (SELECT %1 FROM insumos WHERE Codigo = %3) END")
        .arg(column, tipo, codigo);
}

// Ends after the table alias and a space, so the caller can append its WHERE. doEmpregado reads
// these columns by position; a change of order here must be made there too. The subqueries keep a
// request listed even when its item or employee no longer exists.
QString requestSelect()
{
    return QStringLiteral("SELECT a.data, a.Hora, a.matricula, a.Codigo, a.Quantidade, a.Tipo, a.Motivo, ")
        + itemColumn(QStringLiteral("Nome"), QStringLiteral("a.Tipo"), QStringLiteral("a.Codigo"))
        + QStringLiteral(" AS nomeitem, ")
        + itemColumn(QStringLiteral("Unidade"), QStringLiteral("a.Tipo"), QStringLiteral("a.Codigo"))
        + QStringLiteral(" AS unidade, (SELECT Nome FROM empregados WHERE Matricula = a.matricula) AS nomeempregado "
                         "FROM aglibera a ");
}

// Same build for releases, under the alias d. The column order is the one readRelease expects.
QString releaseSelect()
{
    return QStringLiteral("SELECT d.Numero, d.Data, d.Hora, d.Matricula, "
                          "(SELECT Nome FROM empregados WHERE Matricula = d.Matricula) AS Empregado, d.Tipo, d.Codigo, ")
        + itemColumn(QStringLiteral("Nome"), QStringLiteral("d.Tipo"), QStringLiteral("d.Codigo"))
        + QStringLiteral(" AS Nome, d.Patrimonio, d.Quantidade, d.Autorizador, d.DataDevolve FROM dideduzov d ");
}

// The query must already stand on a row of releaseSelect().
Release readRelease(const QSqlQuery &q)
{
    Release r;
    db::readFields(q, r.numero, r.data, r.hora, r.matricula, r.empregado, r.tipo, r.codigo, r.nome, r.patrimonio,
            r.quantidade, r.autorizador, r.dataDevolve);
    return r;
}
} // namespace

// --- requests ---

RequestEmployee ReleaseRequests::empregado(const QString &matricula, QString *nome) const
{
    // A dismissed employee still gets the name filled in; only an unknown one leaves it empty.
    const EmployeeInfo e = carregaEmpregado(m_db, matricula);
    if (nome)
        *nome = e.found ? e.nome : QString();
    if (!e.found)
        return RequestEmployee::NotFound;
    return e.demitido ? RequestEmployee::Dismissed : RequestEmployee::Found;
}

// An empty list can mean no requests or a failed read; *ok tells them apart.
QVector<ReleaseRequest> ReleaseRequests::doEmpregado(const QString &matricula, bool *ok) const
{
    QVector<ReleaseRequest> out;
    db::Query q(m_db);
    const bool ran = q.run(requestSelect() + QStringLiteral("WHERE a.matricula = :VMATR ORDER BY a.data, a.Hora, a.Codigo"),
                           {{"VMATR", matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        ReleaseRequest r;
        db::readFields(q, r.data, r.hora, r.matricula, r.codigo, r.quantidade, r.tipo, r.motivo, r.nomeitem, r.unidade,
                r.nomeempregado);
        out << r;
    }
    return out;
}

BuiltQuery ReleaseRequests::todasSql() const
{
    // The columns in the order the release window shows them.
    return {QStringLiteral("SELECT a.data, a.Hora, a.matricula, "
                           "(SELECT Nome FROM empregados WHERE Matricula = a.matricula) AS nomeempregado, a.Tipo, a.Codigo, ")
                + itemColumn(QStringLiteral("Nome"), QStringLiteral("a.Tipo"), QStringLiteral("a.Codigo"))
                + QStringLiteral(" AS nomeitem, a.Quantidade, a.Motivo FROM aglibera a "
                                 "ORDER BY a.data, a.Hora, a.matricula, a.Codigo"),
            {}};
}

// Starts a request as a tool ('F') with quantity 1. The code stays to be filled in, and salva
// refuses the row without it.
ReleaseRequest ReleaseRequests::novo(const QString &matricula, const QDateTime &agora)
{
    ReleaseRequest r;
    r.matricula = matricula;
    r.tipo = QStringLiteral("F");
    r.data = agora.date();
    const QTime h = agora.time();
    // Cuts the milliseconds: 10:15:30.250 becomes 10:15:30. The time is part of the key that salva
    // and exclui compare by equality, so it is kept to whole seconds.
    r.hora = QTime(h.hour(), h.minute(), h.second());
    r.quantidade = 1.0;
    return r;
}

// Without original the row is inserted; with it, the request under that key is updated, and the
// key columns themselves may change. *message is written only when false is returned.
bool ReleaseRequests::salva(const std::optional<RequestKey> &original, const ReleaseRequest &row,
                            QString *message) const
{
    auto refuse = [message](const QString &text) {
        if (message)
            *message = text;
        return false;
    };
    // The key columns are required.
    if (row.codigo.trimmed().isEmpty())
        return refuse(QStringLiteral("Informe o código do item."));
    if (!row.data.isValid() || !row.hora.isValid())
        return refuse(QStringLiteral("Informe a data e a hora da solicitação."));
    // The employee is checked only for a new request; an edit goes on without this test, so a
    // request of someone dismissed since can still be corrected.
    if (!original) {
        switch (empregado(row.matricula)) {
        case RequestEmployee::NotFound:
            return refuse(naoEncontradoText());
        case RequestEmployee::Dismissed:
            return refuse(demitidoText());
        case RequestEmployee::Found:
            break;
        }
    }
    QVariantMap binds{{"d", row.data},         {"h", row.hora},  {"m", row.matricula}, {"c", row.codigo},
                      {"q", row.quantidade},   {"t", row.tipo},  {"mo", row.motivo}};
    db::Query q(m_db);
    bool ran;
    // The old key is bound under names of its own, because old and new values meet in one
    // statement: moving a request from 10:00 to 10:05 sets Hora to :h (10:05) while the WHERE
    // looks for :oh (10:00).
    if (original) {
        binds.insert(QStringLiteral("od"), original->data);
        binds.insert(QStringLiteral("oh"), original->hora);
        binds.insert(QStringLiteral("om"), original->matricula);
        binds.insert(QStringLiteral("oc"), original->codigo);
        ran = q.run(QStringLiteral("UPDATE aglibera SET data = :d, Hora = :h, matricula = :m, Codigo = :c, "
                                   "Quantidade = :q, Tipo = :t, Motivo = :mo "
                                   "WHERE data = :od AND Hora = :oh AND matricula = :om AND Codigo = :oc"),
                    binds);
        // The insert gets a fresh map, since binds now also holds the old key, for which the
        // INSERT has no placeholders.
        if (ran && q.numRowsAffected() == 0) {
            // Deleted meanwhile: the edit is written again as a new row.
            ran = q.run(QStringLiteral("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) "
                                       "VALUES (:d, :h, :m, :c, :q, :t, :mo)"),
                        {{"d", row.data},       {"h", row.hora}, {"m", row.matricula}, {"c", row.codigo},
                         {"q", row.quantidade}, {"t", row.tipo}, {"mo", row.motivo}});
        }
    } else {
        ran = q.run(QStringLiteral("INSERT INTO aglibera (data, Hora, matricula, Codigo, Quantidade, Tipo, Motivo) "
                                   "VALUES (:d, :h, :m, :c, :q, :t, :mo)"),
                    binds);
    }
    if (ran)
        return true;
    // Reached from the update as well as both inserts: an edit can also run into another request's
    // key when it changes the date, time, employee or code.
    return refuse(db::errorCode(q.lastError()) == kDuplicateKey
                      ? QStringLiteral("Já existe uma solicitação do item %1 para o empregado %2 em %3 às %4.")
                            .arg(row.codigo, row.matricula, row.data.toString(QStringLiteral("dd/MM/yyyy")),
                                 row.hora.toString(QStringLiteral("HH:mm:ss")))
                      : db::errorText(q.lastError()));
}

// Returns the number of rows deleted: 0 when no request has that key, which sets no message, and
// -1 on a database error, which does.
int ReleaseRequests::exclui(const RequestKey &key, QString *message) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM aglibera WHERE data = :d AND Hora = :h AND matricula = :m AND Codigo = :c"),
               {{"d", key.data}, {"h", key.hora}, {"m", key.matricula}, {"c", key.codigo}})) {
        if (message)
            *message = db::errorText(q.lastError());
        return -1;
    }
    return q.numRowsAffected();
}

// Both outputs are cleared first, so a false return never leaves the name or unit of an earlier
// item in them. An unknown kind letter or an empty code ends before any query; a failed read also
// returns false, just as a missing item does.
bool ReleaseRequests::item(const QString &tipo, const QString &codigo, QString *nome, QString *unidade) const
{
    if (nome)
        nome->clear();
    if (unidade)
        unidade->clear();
    const ItemKind *kind = itemkind::fromLetter(tipo);
    if (!kind || codigo.isEmpty())
        return false;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Nome, Unidade FROM %1 WHERE Codigo = :c").arg(t(kind->catalogue)), {{"c", codigo}})
        || !q.next())
        return false;
    if (nome)
        *nome = q.value(0).toString();
    if (unidade)
        *unidade = q.value(1).toString();
    return true;
}

QString ReleaseRequests::verificaCodigo(const QString &tipo, const QString &codigo) const
{
    return GroupLimitRegistry(m_db).verificaCodigo(tipo, codigo);
}

// --- releases ---

BuiltQuery Releases::listaSql(bool entregues) const
{
    // DataDevolve alone decides the list: null means still open, any date means delivered.
    return {releaseSelect()
                + (entregues ? QStringLiteral("WHERE (d.DataDevolve is not null) ") : QStringLiteral("WHERE (d.DataDevolve is null) "))
                + QStringLiteral("ORDER BY d.Numero"),
            {}};
}

QVector<Release> Releases::lista(bool entregues, bool *ok) const
{
    QVector<Release> out;
    db::Query q(m_db);
    // Must be set before the query runs. The rows are read once from first to last, so the driver
    // need not keep them for going back.
    q.setForwardOnly(true);
    const BuiltQuery b = listaSql(entregues);
    const bool ran = q.run(b.sql, b.binds);
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out << readRelease(q);
    return out;
}

// A number that does not exist and a failed read both give a default Release.
Release Releases::liberacao(int numero) const
{
    db::Query q(m_db);
    if (!q.run(releaseSelect() + QStringLiteral("WHERE d.Numero = :n"), {{"n", numero}}) || !q.next())
        return {};
    return readRelease(q);
}

// Sets the date without looking at the one already there. An invalid date is bound as null, which
// puts the release back among the open ones.
bool Releases::registraEntrega(int numero, const QDate &dataDevolve, QString *message) const
{
    db::Query q(m_db);
    const QVariant d = dataDevolve.isValid() ? QVariant(dataDevolve) : QVariant(QMetaType(QMetaType::QDate));
    if (!q.run(QStringLiteral("UPDATE dideduzov SET DataDevolve = :d WHERE Numero = :n"), {{"d", d}, {"n", numero}})) {
        if (message)
            *message = db::errorText(q.lastError());
        return false;
    }
    // An UPDATE whose WHERE matches no row is not an error to the database, so the row count is
    // tested to tell the user about a release that is gone.
    if (q.numRowsAffected() == 0) {
        if (message)
            *message = QStringLiteral("A liberação %1 não existe mais.").arg(numero);
        return false;
    }
    return true;
}

// Knows the same three letters as itemColumn and compares them exactly, so "e" or an unknown
// letter gives an empty name.
QString Releases::nomeDoTipo(const QString &tipo)
{
    if (tipo == QLatin1String("E"))
        return QStringLiteral("EPI");
    if (tipo == QLatin1String("F"))
        return QStringLiteral("Ferramenta");
    if (tipo == QLatin1String("I"))
        return QStringLiteral("Itens diversos");
    return {};
}

} // namespace tav::deliveries
