/*
 * Maintains groups of EPIs and finds which EPI of a group fits a person. A group's kind picks a
 * size column of empregados through colunaTamanho; resolveGrupo reads the employee's value there,
 * and memberFor looks for the group's member with that variation. resolveGrupoTamanho takes the
 * size from its caller instead. EpiGroupRegistry edits grupoepi and its members in codgrupoepi,
 * and a change or removal of a group code also reaches kit_epi and epi.
 */
#include "registries/organisation/EpiGroups.h"

#include "data/Db.h"
#include "registries/core/KeyChange.h"
#include "registries/core/UnitSteps.h"
#include "shell/helpers/Helpers.h"

namespace tav::org {

QString normalizaCodigoGrupo(const QString &typed)
{
    // Codes are padded on the left to eight characters: " ab12 " becomes "0000AB12". A longer code
    // is not cut, and an empty one becomes "00000000".
    return typed.trimmed().toUpper().rightJustified(8, QLatin1Char('0'));
}

const QStringList &tiposGrupo()
{
    static const QStringList t{QStringLiteral("Calça"), QStringLiteral("Calçado"), QStringLiteral("Camisa"),
                               QStringLiteral("Guarda pó/Jaleco"), QStringLiteral("Macacão")};
    return t;
}

QString colunaTamanho(const QString &tipo)
{
    // Runs parallel to tiposGrupo: entry i is the size column of kind i, so a kind added, removed
    // or moved there needs the same change here. "Camisa" is at index 2 and gives NCamisa.
    static const char *columns[] = {"NCalca", "NBota", "NCamisa", "GuardaPO", "Macacao"};
    // Both sides go through RemoveAcentos and upper case, so a kind stored as " calça " still
    // matches "Calça" and gives NCalca.
    const QString plain = RemoveAcentos(tipo.trimmed()).toUpper();
    for (int i = 0; i < tiposGrupo().size(); ++i)
        if (RemoveAcentos(tiposGrupo().at(i)).toUpper() == plain)
            return QString::fromLatin1(columns[i]);
    return QString();
}

namespace {

struct GroupKind {
    bool found = false;
    QString tipo;
};

// Returns false only when the query fails. A missing group returns true with found left false, so
// callers must test both. error is written without a null test and must point to a string.
bool readKind(QSqlDatabase db, const QString &grupo, GroupKind *k, QString *error)
{
    db::Query g(db);
    if (!g.run(QStringLiteral("SELECT Tipo FROM grupoepi WHERE codigo = :g"), {{QStringLiteral("g"), grupo}})) {
        *error = db::errorText(g.lastError());
        return false;
    }
    if (g.next()) {
        k->found = true;
        k->tipo = g.value(0).toString();
    }
    return true;
}

Resolution memberFor(QSqlDatabase db, const QString &grupo, const QString &tamanho)
{
    Resolution r;
    // A blank size is not an error: the result comes back with no EPI.
    if (tamanho.trimmed().isEmpty())
        return r;
    db::Query m(db);
    // When several members share a variation, the lowest id wins, which keeps the answer stable
    // between calls. Members without a code are skipped, since they name no EPI.
    if (!m.run(QStringLiteral("SELECT codigo FROM codgrupoepi WHERE grupoepi = :grupo AND variacao = :varia "
                              "AND codigo IS NOT NULL AND codigo <> '' ORDER BY id LIMIT 1"),
               {{QStringLiteral("grupo"), grupo}, {QStringLiteral("varia"), tamanho.trimmed()}})) {
        r.ok = false;
        r.error = db::errorText(m.lastError());
        return r;
    }
    if (m.next())
        r.epi = m.value(0).toString();
    return r;
}

QString q(const QString &n) { return db::quoteIdentifier(n); }

// The size column of the group's kind; empty when the group is gone, its kind has no
// size, or it cannot be read (r then says so).
QString sizeColumn(QSqlDatabase db, const QString &grupo, Resolution *r)
{
    GroupKind k;
    if (!readKind(db, grupo, &k, &r->error)) {
        r->ok = false;
        return QString();
    }
    return k.found ? colunaTamanho(k.tipo) : QString();
}

} // namespace

Resolution resolveGrupo(QSqlDatabase db, const QString &grupo, const QString &matricula)
{
    Resolution r;
    // An empty column ends the search here, with r already carrying the error if the read failed.
    // For a "Camisa" group and an employee whose NCamisa is "M", the search goes on to the member
    // with variation "M".
    const QString column = sizeColumn(db, grupo, &r);
    if (column.isEmpty())
        return r;
    db::Query e(db);
    // The column comes from the fixed table of kinds, never from input.
    if (!e.run(QStringLiteral("SELECT %1 FROM empregados WHERE Matricula = :m").arg(q(column)),
               {{QStringLiteral("m"), matricula}})) {
        r.ok = false;
        r.error = db::errorText(e.lastError());
        return r;
    }
    if (!e.next())
        return r;
    return memberFor(db, grupo, e.value(0).toString());
}

Resolution resolveGrupoTamanho(QSqlDatabase db, const QString &grupo, const QString &tamanho)
{
    Resolution r;
    // The column itself is not needed, as the size is given; the call makes sure the group exists
    // and its kind has a size.
    if (sizeColumn(db, grupo, &r).isEmpty())
        return r;
    return memberFor(db, grupo, tamanho);
}

QList<EpiGroup> EpiGroupRegistry::groups(QString *error) const
{
    QList<EpiGroup> out;
    db::Query g(m_db);
    if (!g.exec(QStringLiteral("SELECT codigo, grupo, Tipo FROM grupoepi ORDER BY codigo"))) {
        if (error)
            *error = db::errorText(g.lastError());
        return out;
    }
    while (g.next())
        out << EpiGroup{g.value(0).toString(), g.value(1).toString(), g.value(2).toString()};
    return out;
}

QList<GroupMember> EpiGroupRegistry::members(const QString &grupo, QString *error) const
{
    QList<GroupMember> out;
    db::Query m(m_db);
    // The LEFT JOIN keeps members whose code has no row in epi; they are listed with an empty
    // name.
    if (!m.run(QStringLiteral("SELECT c.id, c.grupoepi, c.variacao, c.codigo, e.Nome FROM codgrupoepi c "
                              "LEFT JOIN epi e ON e.Codigo = c.codigo WHERE c.grupoepi = :grupo ORDER BY c.codigo, c.id"),
               {{QStringLiteral("grupo"), grupo}})) {
        if (error)
            *error = db::errorText(m.lastError());
        return out;
    }
    while (m.next())
        out << GroupMember{m.value(0).toInt(), m.value(1).toString(), m.value(2).toString(), m.value(3).toString(),
                           m.value(4).toString()};
    return out;
}

// Reads the group link held in epi itself, which is separate from the members listed in
// codgrupoepi.
QList<std::pair<QString, QString>> EpiGroupRegistry::episOfGroup(const QString &grupo, QString *error) const
{
    QList<std::pair<QString, QString>> out;
    db::Query e(m_db);
    if (!e.run(QStringLiteral("SELECT Codigo, Nome FROM epi WHERE grupoepi = :grupo ORDER BY Nome"),
               {{QStringLiteral("grupo"), grupo}})) {
        if (error)
            *error = db::errorText(e.lastError());
        return out;
    }
    while (e.next())
        out << std::make_pair(e.value(0).toString(), e.value(1).toString());
    return out;
}

EpiGroupRegistry::Result EpiGroupRegistry::insertGroup(const EpiGroup &g)
{
    Result r;
    const QString codigo = normalizaCodigoGrupo(g.codigo);
    db::Query find(m_db);
    // A failed lookup is not reported here; the INSERT below then runs and gives the outcome. If
    // another workstation adds the code between the two statements, a duplicate-key refusal (1062)
    // is still reported as Duplicate.
    if (find.run(QStringLiteral("SELECT codigo FROM grupoepi WHERE codigo = :c"), {{QStringLiteral("c"), codigo}}) &&
        find.next()) {
        r.outcome = Outcome::Duplicate;
        return r;
    }
    db::Query ins(m_db);
    if (!ins.run(QStringLiteral("INSERT INTO grupoepi (codigo, grupo, Tipo) VALUES (:c, :g, :t)"),
                 {{QStringLiteral("c"), codigo}, {QStringLiteral("g"), g.grupo}, {QStringLiteral("t"), g.tipo}})) {
        r.error = db::errorText(ins.lastError());
        r.outcome = db::errorCode(ins.lastError()) == 1062 ? Outcome::Duplicate : Outcome::Error;
        return r;
    }
    r.outcome = Outcome::Done;
    return r;
}

EpiGroupRegistry::Result EpiGroupRegistry::updateGroup(const QString &codigo, const QString &grupo, const QString &tipo)
{
    Result r;
    db::Query up(m_db);
    if (!up.run(QStringLiteral("UPDATE grupoepi SET grupo = :g, Tipo = :t WHERE codigo = :c"),
                {{QStringLiteral("c"), codigo}, {QStringLiteral("g"), grupo}, {QStringLiteral("t"), tipo}})) {
        r.error = db::errorText(up.lastError());
        return r;
    }
    r.outcome = up.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

EpiGroupRegistry::Result EpiGroupRegistry::changeCode(const QString &oldCode, const QString &newCode)
{
    Result r;
    const QString novo = normalizaCodigoGrupo(newCode);
    // Only the new code is normalised, the old one being used as stored. Typing "12" for the group
    // "00000012" is therefore Unchanged.
    if (oldCode.isEmpty() || oldCode == novo) {
        r.outcome = Outcome::Unchanged;
        return r;
    }
    keychange::Plan plan;
    plan.parentTable = QStringLiteral("grupoepi");
    plan.parentKey = QStringLiteral("codigo");
    // The tables that hold a group code besides grupoepi. In kit_epi the code shares the EPI
    // column with other types, hence the extra pair tipo and "G". removeGroup handles the same
    // three tables, so a new reference to a group belongs in both places.
    plan.targets = {
        {QStringLiteral("kit_epi"), QStringLiteral("EPI"), QStringLiteral("tipo"), QStringLiteral("G"), {}},
        {QStringLiteral("codgrupoepi"), QStringLiteral("grupoepi"), {}, {}, {}},
        {QStringLiteral("epi"), QStringLiteral("grupoepi"), {}, {}, {}},
    };
    return keychange::settle(r, keychange::run(m_db, plan, oldCode, novo, m_after));
}

EpiGroupRegistry::Result EpiGroupRegistry::removeGroup(const QString &codigo)
{
    const registry::Removal d = registry::removeRow(
        m_db, m_after, QStringLiteral("grupoepi"), QStringLiteral("codigo"), codigo, {},
        [&](const QVariant &, registry::StoppableUnit &unit, qint64 *moved, QSqlError *err) {
            // The references go first and the group row last. Kit lines and members are deleted,
            // but the EPIs themselves stay and only lose their group code.
            const char *steps[] = {
                "DELETE FROM kit_epi WHERE EPI = :c AND tipo = 'G'",
                "DELETE FROM codgrupoepi WHERE grupoepi = :c",
                "UPDATE epi SET grupoepi = '' WHERE grupoepi = :c",
                "DELETE FROM grupoepi WHERE codigo = :c",
            };
            for (int i = 0; i < 4; ++i) {
                db::Query st(m_db);
                if (!st.run(QString::fromLatin1(steps[i]), {{QStringLiteral("c"), codigo}})) {
                    *err = st.lastError();
                    return false;
                }
                // moved counts the rows touched in the referring tables, not the group row: 2 kit
                // lines, 5 members and 3 EPIs give 10. The driver may report -1 for an unknown
                // count, which max turns into 0.
                if (i < 3)
                    *moved += std::max(0, st.numRowsAffected());
                // A false from stepped ends the removal after this step without filling err, so it
                // differs from a failed statement.
                if (!unit.stepped(i))
                    return false;
            }
            return true;
        });
    Result r;
    return registry::settle(r, d);
}

EpiGroupRegistry::Result EpiGroupRegistry::saveMember(const GroupMember &m)
{
    Result r;
    // A line without an EPI code is dropped before any write, even when it has an id; the stored
    // row then keeps its old values.
    if (m.codigo.trimmed().isEmpty()) {
        r.outcome = Outcome::Discarded;
        return r;
    }
    const QVariantMap binds{{QStringLiteral("g"), m.grupoepi}, {QStringLiteral("v"), m.variacao.trimmed().toUpper()},
                            {QStringLiteral("c"), m.codigo.trimmed()}, {QStringLiteral("id"), m.id}};
    db::Query st(m_db);
    // A positive id updates that row, any other inserts a new one. The variation is stored trimmed
    // and in upper case, so " gg " becomes "GG".
    const bool ok = m.id > 0
        ? st.run(QStringLiteral("UPDATE codgrupoepi SET grupoepi = :g, variacao = :v, codigo = :c WHERE id = :id"), binds)
        : st.run(QStringLiteral("INSERT INTO codgrupoepi (grupoepi, variacao, codigo) VALUES (:g, :v, :c)"), binds);
    if (!ok) {
        r.error = db::errorText(st.lastError());
        return r;
    }
    r.outcome = Outcome::Done;
    // The caller gets the new row's id back after an insert, so that saving the same line again
    // updates it.
    r.id = m.id > 0 ? m.id : st.lastInsertId().toInt();
    return r;
}

EpiGroupRegistry::Result EpiGroupRegistry::removeMember(int id)
{
    Result r;
    db::Query del(m_db);
    if (!del.run(QStringLiteral("DELETE FROM codgrupoepi WHERE id = :id"), {{QStringLiteral("id"), id}})) {
        r.error = db::errorText(del.lastError());
        return r;
    }
    r.outcome = del.numRowsAffected() > 0 ? Outcome::Done : Outcome::NotFound;
    return r;
}

} // namespace tav::org
