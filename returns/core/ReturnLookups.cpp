/*
 * Answers the questions a return window asks before a return is recorded, reading through the
 * connection held in m_db. The SELECTs written here take no row locks and start no transaction, so
 * an answer can be outdated by the time a return is saved; ReturnRecorder reads its rows again
 * under lock. Most results are optional or a list, and a failed query looks the same as finding
 * nothing.
 */
#include "returns/core/ReturnLookups.h"

#include "data/Db.h"
#include "data/locations/LocationFilter.h"
#include "data/module/Calculated.h"

namespace tav::returns {
namespace {
// Both empregado overloads select these four columns in this order, since they are read by
// position. Only the first row counts.
std::optional<EmployeeInfo> employeeFrom(db::Query &q)
{
    if (!q.next())
        return std::nullopt;
    EmployeeInfo e;
    e.matricula = q.value(0).toString();
    e.nome = q.value(1).toString();
    e.empresa = q.value(2).toString();
    e.foto = q.value(3).toByteArray();
    return e;
}
} // namespace

std::optional<EmployeeInfo> ReturnLookups::empregado(const QString &matricula)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Empresa, Foto FROM empregados WHERE Matricula = :m"), {{"m", matricula}}))
        return std::nullopt;
    return employeeFrom(q);
}

std::optional<EmployeeInfo> ReturnLookups::empregado(const QString &matricula, const QString &empresa)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Matricula, Nome, Empresa, Foto FROM empregados WHERE Matricula = :m AND Empresa = :e"),
               {{"m", matricula}, {"e", empresa}}))
        return std::nullopt;
    return employeeFrom(q);
}

std::optional<CatalogueItem> ReturnLookups::item(const ItemKind &kind, const QString &codigo)
{
    db::Query q(m_db);
    // Names cannot be bound, so they are quoted into the text while the code is bound.
    // catalogueItemFrom expects these six columns in this order.
    if (!q.run(QStringLiteral("SELECT Codigo, Nome, Localizacao, Unidade, Consumivel, %1 FROM %2 WHERE Codigo = :c")
                   .arg(db::quoteIdentifier(kind.lifeColumn), db::quoteIdentifier(kind.catalogue)),
               {{"c", codigo}})
        || !q.next())
        return std::nullopt;
    CatalogueItem it = catalogueItemFrom(q);
    // catalogueItemFrom leaves ultimoValor unset, so it is filled in here.
    it.ultimoValor = dm::calc::ultimoValor(m_db, kind.letter.toLatin1(), it.codigo);
    return it;
}

QStringList ReturnLookups::motivos()
{
    QStringList out;
    db::Query q(m_db);
    if (q.run(QStringLiteral("SELECT Motivo FROM motivos")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool ReturnLookups::motivoExiste(const QString &motivo)
{
    // Compared exactly, as the walk over the table did (not as the server's collation).
    return motivos().contains(motivo);
}

QStringList ReturnLookups::locais() { return LocationFilter::visibleLocations(m_db); }

QString ReturnLookups::codigoNaoEncontrado(const ItemKind &kind)
{
    // Any letter other than F and E gets the general wording.
    return kind.letter == QLatin1Char('F')   ? QStringLiteral("Código de ferramenta não encontrado")
           : kind.letter == QLatin1Char('E') ? QStringLiteral("Código de EPI não encontrado")
                                             : QStringLiteral("Código de Item não encontrado");
}

} // namespace tav::returns
