/*
 * Keeps the print queue, table crachasai, as copies of rows from the badge table cracha. Both ways
 * of adding find a badge number first and end in grava, which inserts the copy or updates the one
 * already queued. Reading the queue joins in the employee's documents, which the copies don't
 * hold. Failures come back as a false result or a message, with the error text written only where
 * the caller passed a place for it. The company looks used for card backgrounds are read here too.
 */
#include "registries/badges/BadgeQueue.h"

#include "data/Db.h"

namespace tav::badges {

namespace {
void fail(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = db::errorText(q.lastError());
}

// What a queued copy (%2) takes from its badge (%1): the dates the badge lacks stay
// as queued.
const char *kCopy =
    "%2.Emitida = %1.Emitida, %2.Matricula = %1.Matricula, %2.Nome = %1.Nome, %2.Funcao = %1.Funcao, "
    "%2.Obra = %1.Obra, %2.Empresa = %1.Empresa, %2.Foto = %1.Foto, %2.Inicio = COALESCE(%1.Inicio, %2.Inicio), "
    "%2.Autorizado = %1.Autorizado, %2.DataExame = COALESCE(%1.DataExame, %2.DataExame), "
    "%2.Validade = COALESCE(%1.Validade, %2.Validade), %2.Observacao = %1.Observacao";
} // namespace

// One statement both inserts and updates, so queuing a badge twice leaves a single copy with fresh
// data. This relies on a unique key covering Numero in crachasai.
bool grava(QSqlDatabase db, int numero, QString *error)
{
    db::Query q(db);
    // Only fixed table names are put into the text through arg; the badge number is bound as a
    // parameter.
    const QString sql = QStringLiteral(
        "INSERT INTO crachasai (Numero, Emitida, Matricula, Nome, Funcao, Obra, Empresa, Inicio, Autorizado, "
        "DataExame, Validade, Observacao, Foto) "
        "SELECT c.Numero, c.Emitida, c.Matricula, c.Nome, c.Funcao, c.Obra, c.Empresa, c.Inicio, c.Autorizado, "
        "c.DataExame, c.Validade, c.Observacao, c.Foto FROM cracha c WHERE c.Numero = :n "
        "ON DUPLICATE KEY UPDATE ") + QString::fromLatin1(kCopy).arg(QStringLiteral("c"), QStringLiteral("crachasai"));
    if (!q.run(sql, {{QStringLiteral("n"), numero}})) {
        fail(error, q);
        return false;
    }
    if (q.numRowsAffected() == 0) {
        if (error)
            *error = QStringLiteral("Crachá não cadastrado");
        return false;
    }
    return true;
}

AddResult addByNumber(QSqlDatabase db, const QString &typed)
{
    AddResult r;
    bool ok = false;
    // toInt gives 0 for text such as "12a", so numero means something only once ok has been
    // checked.
    r.numero = typed.trimmed().toInt(&ok);
    if (!ok) {
        r.message = QStringLiteral("Não é um número válido");
        return r;
    }
    db::Query q(db);
    // Looking the badge up first lets an unknown number be told apart from a database error.
    if (!q.run(QStringLiteral("SELECT 1 FROM cracha WHERE Numero = :n"), {{QStringLiteral("n"), r.numero}})) {
        r.message = db::errorText(q.lastError());
        return r;
    }
    if (!q.next()) {
        r.message = QStringLiteral("Crachá não cadastrado");
        return r;
    }
    // grava writes its failure text straight into the message the caller will show.
    r.added = grava(db, r.numero, &r.message);
    return r;
}

AddResult addByEmployee(QSqlDatabase db, const QString &typed)
{
    AddResult r;
    // Padding text that already has eight characters changes nothing, so the caller may pass it
    // raw or padded.
    const QString matricula = typed.trimmed().rightJustified(8, QLatin1Char('0'));
    db::Query q(db);
    // An employee with several badges gets the one with the lowest number.
    if (!q.run(QStringLiteral("SELECT Numero FROM cracha WHERE Matricula = :m ORDER BY Numero LIMIT 1"),
               {{QStringLiteral("m"), matricula}})) {
        r.message = db::errorText(q.lastError());
        return r;
    }
    if (!q.next()) {
        r.message = QStringLiteral("Crachá para esta matrícula não cadastrado");
        return r;
    }
    r.numero = q.value(0).toInt();
    r.added = grava(db, r.numero, &r.message);
    return r;
}

bool refreshQueued(QSqlDatabase db, QString *error)
{
    db::Query q(db);
    // The inner join touches only copies whose badge still exists; the others stay as they were
    // queued.
    if (!q.run(QStringLiteral("UPDATE crachasai s JOIN cracha c ON c.Numero = s.Numero SET ")
               + QString::fromLatin1(kCopy).arg(QStringLiteral("c"), QStringLiteral("s")))) {
        fail(error, q);
        return false;
    }
    return true;
}

// On success error is left untouched, so the caller must pass an empty string to tell the two
// cases apart.
QVector<QueuedBadge> queue(QSqlDatabase db, QString *error)
{
    QVector<QueuedBadge> out;
    db::Query q(db);
    // The rows are read once from first to last, so the driver needn't keep earlier ones, photos
    // included, for going back.
    q.setForwardOnly(true);
    // The left join keeps a badge whose employee isn't in empregados; its document fields come out
    // empty and its admission date null. The loop below reads by position, so a column added in
    // the middle shifts the indexes after it.
    if (!q.run(QStringLiteral(
            "SELECT s.Numero, s.Emitida, s.Inicio, s.DataExame, s.Validade, s.Matricula, s.Nome, s.Funcao, s.Obra, "
            "s.Empresa, s.Autorizado, s.Observacao, s.Foto, e.GrupoSangue, e.Cpf, e.CartTrabalho, e.SerieTrabalho, "
            "e.Rg, e.ExpRg, e.Pis, e.Dt_Admissao "
            "FROM crachasai s LEFT JOIN empregados e ON e.Matricula = s.Matricula ORDER BY s.Numero"))) {
        fail(error, q);
        return out;
    }
    while (q.next()) {
        QueuedBadge b;
        b.numero = q.value(0).toInt();
        b.emitida = q.value(1).toDate();
        b.inicio = q.value(2).toDate();
        b.dataExame = q.value(3).toDate();
        b.validade = q.value(4).toDate();
        b.matricula = q.value(5).toString();
        b.nome = q.value(6).toString();
        b.funcao = q.value(7).toString();
        b.obra = q.value(8).toString();
        b.empresa = q.value(9).toString();
        b.autorizado = q.value(10).toString();
        b.observacao = q.value(11).toString();
        b.foto = q.value(12).toByteArray();
        b.grupoSangue = q.value(13).toString();
        b.cpf = q.value(14).toString();
        b.cartTrabalho = q.value(15).toString();
        b.serieTrabalho = q.value(16).toString();
        b.rg = q.value(17).toString();
        b.expRg = q.value(18).toString();
        b.pis = q.value(19).toString();
        b.dtAdmissao = q.value(20).toDate();
        out.push_back(std::move(b));
    }
    return out;
}

bool removeQueued(QSqlDatabase db, int numero, QString *error)
{
    db::Query q(db);
    // Deleting a number that isn't queued also returns true, since only a failing statement counts
    // as an error.
    if (!q.run(QStringLiteral("DELETE FROM crachasai WHERE Numero = :n"), {{QStringLiteral("n"), numero}})) {
        fail(error, q);
        return false;
    }
    return true;
}

bool clearQueue(QSqlDatabase db, QString *error)
{
    db::Query q(db);
    if (!q.run(QStringLiteral("DELETE FROM crachasai"))) {
        fail(error, q);
        return false;
    }
    return true;
}

QHash<QString, CompanyLook> companyLooks(QSqlDatabase db)
{
    QHash<QString, CompanyLook> out;
    db::Query q(db);
    // A failed query gives the same empty table as having no companies, and no message reaches the
    // caller.
    if (!q.run(QStringLiteral("SELECT Empresa, crimagem, crimagemv, nome5, nome6 FROM empresa")))
        return out;
    while (q.next())
        out.insert(q.value(0).toString(), {q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                           q.value(4).toString()});
    return out;
}

CompanyLook currentCompanyLook(QSqlDatabase db, const QString &nomeEmpresa)
{
    db::Query q(db);
    // The comparison is 1 for the named company and 0 for the others, so descending order puts it
    // first. With companies A, B and C, asking for B gives B, while an unknown name falls back to
    // A.
    if (q.run(QStringLiteral("SELECT crimagem, crimagemv, nome5, nome6 FROM empresa "
                             "ORDER BY Empresa = :e DESC, Empresa LIMIT 1"),
              {{QStringLiteral("e"), nomeEmpresa}})
        && q.next())
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return {};
}

} // namespace tav::badges
