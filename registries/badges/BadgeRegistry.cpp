/*
 * Reads and writes the rows of `cracha` through short-lived queries on one connection, and looks
 * up employee data in `empregados`. Nothing is cached: a caller holds a Badge, passes it to save
 * or fillFromEmployee, and reads again when it wants fresh values. A Badge with numero 0 has no
 * row yet, and save is what turns it into a numbered one. Where a method takes an error pointer,
 * it is filled only when a query fails, so a missing row leaves it untouched.
 */
#include "registries/badges/BadgeRegistry.h"

#include "data/Db.h"

namespace tav::badges {

namespace {
// The text comes from the query's last error, so call this before the same query runs again.
void fail(QString *error, const QSqlQuery &q)
{
    if (error)
        *error = db::errorText(q.lastError());
}
// The null keeps the QDate type, so a missing date is bound as NULL and not as an empty string.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(QMetaType::fromType<QDate>()); }
} // namespace

// This order is what the window steps through. A failed query also gives an empty list, so only
// error tells it from an empty table.
QVector<int> BadgeRegistry::numbers(QString *error) const
{
    QVector<int> out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    if (!q.run(QStringLiteral("SELECT Numero FROM cracha ORDER BY Matricula, Numero"))) {
        fail(error, q);
        return out;
    }
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Returns false both for a failed query and for an absent row; b is written only once a row has
// been fetched.
bool BadgeRegistry::load(int numero, Badge *b, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Numero, Emitida, Inicio, DataExame, Validade, Matricula, Nome, Funcao, Obra, "
                              "Empresa, Autorizado, Observacao, Foto FROM cracha WHERE Numero = :n"),
               {{QStringLiteral("n"), numero}})) {
        fail(error, q);
        return false;
    }
    if (!q.next())
        return false;
    // The indexes follow the column order of the SELECT above; a column added in the middle shifts
    // the ones after it.
    b->numero = q.value(0).toInt();
    b->emitida = q.value(1).toDate();
    b->inicio = q.value(2).toDate();
    b->dataExame = q.value(3).toDate();
    b->validade = q.value(4).toDate();
    b->matricula = q.value(5).toString();
    b->nome = q.value(6).toString();
    b->funcao = q.value(7).toString();
    b->obra = q.value(8).toString();
    b->empresa = q.value(9).toString();
    b->autorizado = q.value(10).toString();
    b->observacao = q.value(11).toString();
    b->foto = q.value(12).toByteArray();
    return true;
}

// One column list and one set of binds serve both statements, which works because MySQL accepts
// INSERT ... SET. A new column needs an entry in both cols and binds.
bool BadgeRegistry::save(Badge *b, QString *error) const
{
    const QVariantMap binds = {
        {QStringLiteral("n"), b->numero}, {QStringLiteral("em"), dateOrNull(b->emitida)},
        {QStringLiteral("ini"), dateOrNull(b->inicio)}, {QStringLiteral("ex"), dateOrNull(b->dataExame)},
        {QStringLiteral("val"), dateOrNull(b->validade)}, {QStringLiteral("mat"), b->matricula},
        {QStringLiteral("nome"), b->nome}, {QStringLiteral("fun"), b->funcao}, {QStringLiteral("obra"), b->obra},
        {QStringLiteral("emp"), b->empresa}, {QStringLiteral("aut"), b->autorizado},
        {QStringLiteral("obs"), b->observacao},
        {QStringLiteral("foto"), b->foto.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(b->foto)}};
    db::Query q(m_db);
    const QString cols = QStringLiteral(
        "Emitida = :em, Inicio = :ini, DataExame = :ex, Validade = :val, Matricula = :mat, Nome = :nome, "
        "Funcao = :fun, Obra = :obra, Empresa = :emp, Autorizado = :aut, Observacao = :obs, Foto = :foto");
    if (b->numero == 0) {
        if (!q.run(QStringLiteral("INSERT INTO cracha SET ") + cols, binds)) {
            fail(error, q);
            return false;
        }
        // Writing the number back makes the next save of the same Badge an UPDATE; without it each
        // save would insert another row.
        b->numero = q.lastInsertId().toInt();
        return true;
    }
    // An UPDATE that matches no row is no SQL error, so saving a badge whose row is gone returns
    // true and does not recreate it.
    if (!q.run(QStringLiteral("UPDATE cracha SET ") + cols + QStringLiteral(" WHERE Numero = :n"), binds)) {
        fail(error, q);
        return false;
    }
    return true;
}

bool BadgeRegistry::remove(int numero, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("DELETE FROM cracha WHERE Numero = :n"), {{QStringLiteral("n"), numero}})) {
        fail(error, q);
        return false;
    }
    return true;
}

// The text is not padded here, so typing 123 does not find a badge stored as 00000123. With
// several badges for one employee the lowest number wins; a failed query also gives 0.
int BadgeRegistry::findByMatricula(const QString &typed) const
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Numero FROM cracha WHERE Matricula = :m ORDER BY Numero LIMIT 1"),
              {{QStringLiteral("m"), typed}})
        && q.next())
        return q.value(0).toInt();
    return 0;
}

bool BadgeRegistry::fillFromEmployee(Badge *b, const QString &empresa, const QDate &today) const
{
    // Done before the lookup and kept even when it fails: 123 becomes 00000123, while longer text
    // is left uncut.
    b->matricula = b->matricula.trimmed().rightJustified(8, QLatin1Char('0'));
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Nome, Foto, Cargo, Dt_Admissao FROM empregados WHERE Matricula = :m"),
               {{QStringLiteral("m"), b->matricula}})
        || !q.next())
        return false;
    b->nome = q.value(0).toString();
    b->foto = q.value(1).toByteArray();
    b->funcao = q.value(2).toString();
    b->empresa = empresa;
    if (!b->inicio.isValid()) {
        const QDate admissao = q.value(3).toDate();
        b->inicio = admissao.isValid() ? admissao : today;
    }
    return true;
}

// With no such employee or a failed query the four texts stay empty. The braces fill them by
// position, so the SELECT must keep the field order of EmployeeFacts.
EmployeeFacts BadgeRegistry::facts(const QString &matricula) const
{
    EmployeeFacts f;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT GrupoSangue, CPF, RG, ExpRG FROM empregados WHERE Matricula = :m"),
              {{QStringLiteral("m"), matricula}})
        && q.next())
        f = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    return f;
}

QStringList BadgeRegistry::distinctValues(const QString &column) const
{
    // A column name cannot be a bound value and is spliced into the SQL, so only these exact
    // spellings pass; other names give an empty list.
    static const QStringList allowed = {QStringLiteral("Funcao"), QStringLiteral("Empresa"), QStringLiteral("Obra"),
                                        QStringLiteral("Autorizado")};
    QStringList out;
    if (!allowed.contains(column))
        return out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT DISTINCT %1 FROM cracha ORDER BY %1").arg(db::quoteIdentifier(column))))
        return out;
    // NULL and empty text both read back as an empty string and are left out of the choices.
    while (q.next())
        if (!q.value(0).toString().isEmpty())
            out << q.value(0).toString();
    return out;
}

QVector<BadgeRegistry::Row> BadgeRegistry::list(const QString &text, QString *error) const
{
    QVector<Row> out;
    db::Query q(m_db);
    q.setForwardOnly(true);
    // Both sides are upper-cased, so "ana" searches for %ANA%. An empty text becomes %%, which
    // matches each name that is not NULL.
    if (!q.run(QStringLiteral("SELECT Numero, Emitida, Matricula, Nome, Funcao, Empresa, Obra FROM cracha "
                              "WHERE UPPER(Nome) LIKE :vNome ORDER BY Emitida, Matricula"),
               {{QStringLiteral("vNome"), QStringLiteral("%") + text.toUpper() + QStringLiteral("%")}})) {
        fail(error, q);
        return out;
    }
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(), q.value(3).toString(),
                       q.value(4).toString(), q.value(5).toString(), q.value(6).toString()});
    return out;
}

// UPC-A is the fallback when `numeros` has no row or cannot be read.
barcode::Symbology BadgeRegistry::previewSymbology() const
{
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT TCodBarraF FROM numeros ORDER BY registro LIMIT 1")) && q.next())
        return barcode::fromSetting(q.value(0).toString());
    return barcode::Symbology::UpcA;
}

} // namespace tav::badges
