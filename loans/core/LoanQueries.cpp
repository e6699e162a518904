/*
 * Reads loans, and the holders, entities and items they refer to. Each loan list builds a
 * condition, its bound values and an order, and hands them to run, which sets them around kSelect
 * and turns the rows into LoanLine; the other look-ups run short statements of their own. A failed
 * statement gives an empty result, as finding nothing does, and only the error text tells them
 * apart. That text is not cleared on success, so a caller should pass in an empty string.
 */
#include "loans/core/LoanQueries.h"

#include "data/Db.h"

namespace tav::loans {
namespace {

// Fills with zeros on the left after trimming: "123" with n = 8 gives "00000123". Text longer than
// n is not cut, and empty text becomes all zeros.
QString pad(const QString &s, int n) { return s.trimmed().rightJustified(n, QLatin1Char('0')); }

// %1 is the kind of join to the holder, %2 the column the entity name is looked up by. Tipo lets
// at most one of the three item tables match, and the CASE takes the name from that one; another
// Tipo gives a null name. run reads the columns by position and searches for the text "FROM
// emprestimos e ", so a change to either has to be made there too.
const QString kSelect = QStringLiteral(
    "SELECT e.Numero, e.Matricula, e.Empresa, e.Codigo, e.Tipo, e.Patrimonio, e.Local, e.Motivo, e.Contrato, e.CA, "
    "e.PResponsa, e.Motivodevol, e.Irrecuperavel, COALESCE(e.Quantidade, 0), COALESCE(e.Paga, 0), "
    "COALESCE(e.Vale, 0), e.DataEntrega, e.DataDevol, e.Hora, e.HoraD, e.NumResp, e.NumDevol, f.Nome, c.Nome, "
    "CASE e.Tipo WHEN 'E' THEN ie.Nome WHEN 'F' THEN iff.Nome WHEN 'I' THEN ii.Nome END "
    "FROM emprestimos e %1 funciconexo f ON f.Matricula = e.Matricula AND f.Empresa = e.Empresa "
    "LEFT JOIN ecorrelatas c ON c.Codigo = %2 "
    "LEFT JOIN epi ie ON e.Tipo = 'E' AND ie.Codigo = e.Codigo "
    "LEFT JOIN itens iff ON e.Tipo = 'F' AND iff.Codigo = e.Codigo "
    "LEFT JOIN insumos ii ON e.Tipo = 'I' AND ii.Codigo = e.Codigo");

// The loan number comes last so that loans alike in date, holder and item keep a fixed order.
const QString kListOrder = QStringLiteral("e.DataEntrega, e.Matricula, e.Codigo, e.Numero");

void setError(QString *error, const QSqlError &e)
{
    if (error)
        *error = db::errorText(e);
}

} // namespace

// One number may stand under several entities; the lowest Empresa wins. An empty optional means no
// such holder or a failed statement.
std::optional<Holder> LoanQueries::firstHolder(const QString &matricula, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT f.Matricula, f.Empresa, f.Nome, c.Nome FROM funciconexo f LEFT JOIN ecorrelatas c "
                              "ON c.Codigo = f.Empresa WHERE f.Matricula = :m ORDER BY f.Matricula, f.Empresa LIMIT 1"),
               {{"m", pad(matricula, 8)}})) {
        setError(error, q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return Holder{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// Only the number is padded; empresa is compared as it was passed.
std::optional<Holder> LoanQueries::holder(const QString &matricula, const QString &empresa, QString *error) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT f.Matricula, f.Empresa, f.Nome, c.Nome FROM funciconexo f LEFT JOIN ecorrelatas c "
                              "ON c.Codigo = f.Empresa WHERE f.Matricula = :m AND f.Empresa = :e"),
               {{"m", pad(matricula, 8)}, {"e", empresa}})) {
        setError(error, q.lastError());
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return Holder{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

// DISTINCT lists an entity once even if the holder has several rows in it. The left join keeps an
// entity whose name is missing, with an empty name.
QList<Entity> LoanQueries::entitiesOf(const QString &matricula, QString *error) const
{
    QList<Entity> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT DISTINCT f.Empresa, c.Nome FROM funciconexo f LEFT JOIN ecorrelatas c "
                              "ON c.Codigo = f.Empresa WHERE f.Matricula = :m ORDER BY f.Empresa"),
               {{"m", pad(matricula, 8)}})) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// The state is a piece of SQL from stateCondition, written for the alias "e" that kSelect gives
// the loans; the other values are bound.
QList<LoanLine> LoanQueries::ofHolder(const ItemKind &kind, LoanState state, const QString &matricula,
                                      const QString &empresa, QString *error) const
{
    return run(QStringLiteral("e.Tipo = :t AND e.Matricula = :m AND e.Empresa = :e AND ") + stateCondition(state, "e"),
               {{"t", QString(kind.letter)}, {"m", pad(matricula, 8)}, {"e", empresa}}, kListOrder, false, error);
}

QList<LoanLine> LoanQueries::inState(const ItemKind &kind, LoanState state, QString *error) const
{
    return run(QStringLiteral("e.Tipo = :t AND ") + stateCondition(state, "e"), {{"t", QString(kind.letter)}},
               kListOrder, false, error);
}

// Each filter left empty adds no condition, and those given are joined by AND. Empresa, codigo and
// matricula are bound without padding, so they have to come in their stored form. A limit of 0 or
// less returns the whole list and ignores offset.
QList<LoanLine> LoanQueries::movements(const MovementFilter &f, QString *error, int limit, int offset) const
{
    QStringList where;
    QVariantMap binds;
    // Column and order names from this fixed map only.
    static const QString dateColumn[] = {QStringLiteral("e.DataEntrega"), QStringLiteral("e.DataDevol")};
    // Indexed by f.period, as dateColumn is, so the entries have to follow the order of that enum.
    // This array is also read for AllDates, which dateColumn never is.
    static const QString order[] = {QStringLiteral("e.Empresa, e.DataEntrega, e.Numero"),
                                    QStringLiteral("e.Empresa, e.DataDevol, e.Numero"),
                                    QStringLiteral("e.Empresa, f.Nome, e.Numero")};
    // BETWEEN includes both end dates. A loan with no return date drops out when the period is on
    // DataDevol, since a null is never between two values.
    if (f.period != MovementFilter::AllDates) {
        where << dateColumn[f.period] + QStringLiteral(" BETWEEN :de AND :ate");
        binds.insert("de", f.de);
        binds.insert("ate", f.ate);
    }
    // An item code is looked at only together with its kind; without a kind, codigo is ignored.
    if (f.kind) {
        where << QStringLiteral("e.Tipo = :t");
        binds.insert("t", QString(f.kind->letter));
        if (!f.codigo.isEmpty()) {
            where << QStringLiteral("e.Codigo = :c");
            binds.insert("c", f.codigo);
        }
    }
    if (!f.empresa.isEmpty()) {
        where << QStringLiteral("e.Empresa = :e");
        binds.insert("e", f.empresa);
    }
    if (!f.matricula.isEmpty()) {
        where << QStringLiteral("e.Matricula = :m");
        binds.insert("m", f.matricula);
    }
    // The page bounds are numbers of this code, never typed text.
    const QString page = limit > 0 ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(qMax(0, offset)) : QString();
    // "1 = 1" keeps the WHERE clause valid when no filter is set.
    return run(where.isEmpty() ? QStringLiteral("1 = 1") : where.join(QStringLiteral(" AND ")), binds, order[f.period],
               true, error, page);
}

// Goes through run with a left join, so a loan whose holder row is gone is still found.
std::optional<LoanLine> LoanQueries::loan(int numero, QString *error) const
{
    const QList<LoanLine> rows = run(QStringLiteral("e.Numero = :n"), {{"n", numero}}, QStringLiteral("e.Numero"), false,
                                     error);
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// A table name cannot be a bound value, so it is quoted into the text. The row is fetched only if
// the statement ran, and a failure also answers false.
bool LoanQueries::unitExists(const ItemKind &kind, const QString &codigo, const QString &patrimonio) const
{
    db::Query q(m_db);
    return q.run(QStringLiteral("SELECT 1 FROM %1 WHERE Codigo = :c AND Patrimonio = :p")
                     .arg(db::quoteIdentifier(kind.unitsTable)),
                 {{"c", pad(codigo, 8)}, {"p", patrimonio.trimmed()}})
        && q.next();
}

QList<Entity> LoanQueries::entitiesByName(QString *error) const
{
    QList<Entity> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome FROM ecorrelatas ORDER BY Nome, Codigo"))) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// An empty empresa lists the holders of every entity; the binds are then left empty too, as the
// text has no :e. Unlike firstHolder and holder, this also fills the fifth value, Contrato.
QList<Holder> LoanQueries::holdersByName(const QString &empresa, QString *error) const
{
    QList<Holder> out;
    db::Query q(m_db);
    const QString base = QStringLiteral("SELECT f.Matricula, f.Empresa, f.Nome, c.Nome, f.Contrato FROM funciconexo f "
                                        "LEFT JOIN ecorrelatas c ON c.Codigo = f.Empresa");
    const bool all = empresa.isEmpty();
    if (!q.run(base + (all ? QString() : QStringLiteral(" WHERE f.Empresa = :e"))
                   + QStringLiteral(" ORDER BY f.Nome, f.Empresa, f.Matricula"),
               all ? QVariantMap{} : QVariantMap{{"e", empresa}})) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toString()});
    return out;
}

// No state condition: the holder's loans come whatever their state. The number is bound as passed,
// without padding.
QList<LoanLine> LoanQueries::loansOfHolder(const QString &matricula, const QString &empresa, QString *error) const
{
    return run(QStringLiteral("e.Matricula = :m AND e.Empresa = :e"), {{"m", matricula}, {"e", empresa}},
               QStringLiteral("e.Empresa, e.Matricula, e.DataEntrega, e.Tipo, e.Codigo, e.Numero"), false, error);
}

// The kind supplies the catalogue table, quoted because it goes into the text.
QList<Entity> LoanQueries::itemsOf(const ItemKind &kind, QString *error) const
{
    QList<Entity> out;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Codigo, Nome FROM %1 ORDER BY Nome, Codigo").arg(db::quoteIdentifier(kind.catalogue)))) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}

// where, order and page go into the statement as text, so values typed by a user belong in binds.
// With holderRequired, loans without a holder row disappear; otherwise they stay, with an empty
// holder name.
QList<LoanLine> LoanQueries::run(const QString &where, const QVariantMap &binds, const QString &order,
                                 bool holderRequired, QString *error, const QString &page) const
{
    QList<LoanLine> out;
    db::Query q(m_db);
    // Has to be set before the statement runs; the rows can then only be read onwards with next,
    // as the loop below does.
    q.setForwardOnly(true);
    // The movements show only loans whose holder row exists; the lists show every loan.
    QString sql = kSelect.arg(holderRequired ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN"),
                              holderRequired ? QStringLiteral("f.Empresa") : QStringLiteral("e.Empresa"));
    if (page.isEmpty()) {
        sql += QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY ") + order;
    } else {
        // A page: its loan numbers sorted on the narrow columns first, then only
        // those rows joined with their names (sorting every wide row cost 8 times more).
        const QString holderJoin = holderRequired ? QStringLiteral("JOIN") : QStringLiteral("LEFT JOIN");
        // With LIMIT 50 OFFSET 100 the inner query yields the numbers of loans 101 to 150, and the
        // outer one joins only those. The holder join is repeated inside because where and order
        // may name f, and because loans without a required holder must go before LIMIT counts, or
        // pages would come out short. The four texts are filled in by a single arg call, so a
        // percent sign within one is not taken for a placeholder.
        sql.replace(QStringLiteral("FROM emprestimos e "),
                    QStringLiteral("FROM (SELECT e.Numero FROM emprestimos e %1 funciconexo f ON f.Matricula = e.Matricula "
                                   "AND f.Empresa = e.Empresa WHERE %2 ORDER BY %3%4) pg JOIN emprestimos e ON "
                                   "e.Numero = pg.Numero ")
                        .arg(holderJoin, where, order, page));
        // The order inside a subquery does not survive the join, so the page is sorted again.
        sql += QStringLiteral(" ORDER BY ") + order;
    }
    if (!q.run(sql, binds)) {
        setError(error, q.lastError());
        return out;
    }
    while (q.next()) {
        LoanLine l;
        // The positions follow the column list of kSelect, 0 to 24; a new column is best added at
        // its end.
        l.numero = q.value(0).toInt();
        l.matricula = q.value(1).toString();
        l.empresa = q.value(2).toString();
        l.codigo = q.value(3).toString();
        l.tipo = q.value(4).toString();
        l.patrimonio = q.value(5).toString();
        l.local = q.value(6).toString();
        l.motivo = q.value(7).toString();
        l.contrato = q.value(8).toString();
        l.ca = q.value(9).toString();
        l.presponsa = q.value(10).toString();
        l.motivoDevol = q.value(11).toString();
        l.irrecuperavel = q.value(12).toString();
        // These three are never null: COALESCE has already turned a missing amount into 0.
        l.quantidade = q.value(13).toDouble();
        l.paga = q.value(14).toDouble();
        l.vale = q.value(15).toDouble();
        l.dataEntrega = q.value(16).toDate();
        // A null date gives an invalid QDate, to be tested with isValid.
        l.dataDevol = q.value(17).toDate();
        l.hora = q.value(18).toTime();
        l.horaD = q.value(19).toTime();
        // Kept as QVariant, so a null stays distinct from 0.
        l.numResp = q.value(20);
        l.numDevol = q.value(21);
        // The names come from joined tables and are empty where a left join found no row.
        l.nomeTitular = q.value(22).toString();
        l.nomeEntidade = q.value(23).toString();
        l.nomeItem = q.value(24).toString();
        out.append(l);
    }
    return out;
}

} // namespace tav::loans
