/*
 * Reads the loans of one holder and item kind from `emprestimos`, turns them into a numbered term,
 * and finds the loans of an earlier term by its number. read and readIssued differ in the state
 * condition and sort they hand to readWith, which fetches holder, contract and lines. issue chains
 * the steps: take a number, read, show, stamp. A null NumResp or NumDevol marks a loan as pending
 * for that type of term, so the condition in stateOf and the one in stamp's update must stay in
 * step.
 */
#include "loans/terms/core/LoanTermIssue.h"

#include "data/Db.h"

#include <QVariant>

namespace tav::loans {
namespace {

const QString kDiversos = QStringLiteral("DIVERSOS");

// Orders by kind and radio choice; names only from this map.
QString responsibilityOrder(QChar letter, LoanTermOrder order)
{
    // The text returned is spliced into readWith's ORDER BY, which adds e.Numero as the last key,
    // so loans that tie here still come out in a fixed order.
    const bool epi = letter == QLatin1Char('E');
    switch (order) {
    case LoanTermOrder::Codigo:
        return epi ? QStringLiteral("e.Codigo, e.DataEntrega, e.Patrimonio") : QStringLiteral("e.Codigo");
    case LoanTermOrder::Nome:
        // NomeItem is the alias readWith gives the catalogue name in its select list; renaming it
        // there breaks this sort and the one in issuedOrder.
        return QStringLiteral("NomeItem");
    case LoanTermOrder::DataEntrega:
        return epi ? QStringLiteral("e.DataEntrega") : QStringLiteral("e.DataEntrega, e.Codigo, e.Patrimonio");
    }
    // Reached by a value outside the three enumerators. An empty string would leave "ORDER BY ,
    // e.Numero", a syntax error, so a real column is returned.
    return QStringLiteral("e.Codigo");
}

// A reprint sorts alike for every kind and both types.
QString issuedOrder(LoanTermOrder order)
{
    switch (order) {
    case LoanTermOrder::Codigo:
        return QStringLiteral("e.Codigo, e.DataEntrega, e.Patrimonio");
    case LoanTermOrder::Nome:
        return QStringLiteral("NomeItem");
    case LoanTermOrder::DataEntrega:
        return QStringLiteral("e.DataEntrega");
    }
    return QStringLiteral("e.Codigo");
}

// The condition for loans still waiting for a term. holders and read both use it, so the list of
// holders and the term agree on what is pending. The responsibility side does not test DataDevol:
// an item returned before its term was issued still gets one.
QString stateOf(TermType type)
{
    return type == TermType::Responsibility ? QStringLiteral("e.NumResp IS NULL")
                                            : QStringLiteral("e.NumDevol IS NULL AND e.DataDevol IS NOT NULL");
}

QString numberColumn(TermType type)
{
    return type == TermType::Responsibility ? QStringLiteral("e.NumResp") : QStringLiteral("e.NumDevol");
}

// Callers may pass a null error pointer; the message is then dropped and the false return alone
// tells of the failure.
void setError(QString *error, const QSqlError &e)
{
    if (error)
        *error = db::errorText(e);
}

} // namespace

// LIMIT 2 is enough to tell one contract from several. Loans under contracts 10, 10 and 12 give
// two distinct rows, hence "DIVERSOS"; 10 and 10 give one row and its Descricao. A null Contrato
// counts as a distinct value, so 10 and null also give two rows.
QString LoanTermIssue::contract(const ItemKind &kind, const QString &matricula, const QString &empresa) const
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT DISTINCT e.Contrato, c.Descricao FROM emprestimos e LEFT JOIN contratos c "
                              "ON c.Contrato = e.Contrato WHERE e.Matricula = :m AND e.Empresa = :e AND e.Tipo = :t "
                              "LIMIT 2"),
               {{QStringLiteral("m"), matricula}, {QStringLiteral("e"), empresa}, {QStringLiteral("t"), QString(kind.letter)}}))
        return kDiversos;
    if (!q.next())
        return kDiversos;
    // Both values are taken before the second next(), which moves the query off this row.
    const QVariant descricao = q.value(1);
    // Descricao is null when the left join finds no row in `contratos`.
    const bool known = !q.value(0).isNull() && !descricao.isNull();
    if (q.next() || !known)
        return kDiversos;
    return descricao.toString();
}

// A return term ignores the order argument and sorts by return date, then code.
bool LoanTermIssue::read(TermType type, const ItemKind &kind, const QString &matricula, const QString &empresa,
                         LoanTermOrder order, LoanTermContent *out, QString *error) const
{
    const bool resp = type == TermType::Responsibility;
    return readWith(type, kind, matricula, empresa, stateOf(type), {},
                    resp ? responsibilityOrder(kind.letter, order) : QStringLiteral("e.DataDevol, e.Codigo"), out, error);
}

bool LoanTermIssue::readIssued(TermType type, const ItemKind &kind, int numero, const QString &matricula,
                               const QString &empresa, LoanTermOrder order, LoanTermContent *out, QString *error) const
{
    // The number match takes the place of the pending test, so loans already stamped are found.
    // The number is bound as a value, while the column name comes from numberColumn.
    if (!readWith(type, kind, matricula, empresa, numberColumn(type) + QStringLiteral(" = :numero"),
                  {{QStringLiteral("numero"), numero}}, issuedOrder(order), out, error))
        return false;
    // readWith builds its content with numero 0, so the number is put in after it succeeds.
    out->numero = numero;
    return true;
}

// The grouping gives one row per holder: five pending loans of one person make one entry. A holder
// without a row in `funciconexo` is left out by the inner join, as in readWith, while an entity
// missing from `ecorrelatas` just leaves its name empty.
QVector<LoanHolderRow> LoanTermIssue::holders(TermType type, const ItemKind &kind) const
{
    QVector<LoanHolderRow> rows;
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT e.Empresa, c.Nome, e.Matricula, f.Nome FROM emprestimos e JOIN funciconexo f "
                              "ON f.Matricula = e.Matricula AND f.Empresa = e.Empresa LEFT JOIN ecorrelatas c ON "
                              "c.Codigo = e.Empresa WHERE e.Tipo = :t AND %1 GROUP BY e.Empresa, e.Matricula, f.Nome, "
                              "c.Nome ORDER BY f.Nome, e.Empresa, e.Matricula")
                   .arg(stateOf(type)),
               {{QStringLiteral("t"), QString(kind.letter)}}))
        return rows;
    while (q.next())
        rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return rows;
}

QVector<LoanReprintRow> LoanTermIssue::termLoans(TermType type, const ItemKind &kind, int numero) const
{
    QVector<LoanReprintRow> rows;
    db::Query q(m_db);
    // The person is left-joined here, so a loan whose holder row is gone is still listed. The
    // catalogue is a table name and cannot be bound, so it is spliced in from the kind.
    if (!q.run(QStringLiteral("SELECT e.Numero, e.Matricula, e.Empresa, f.Nome, e.Codigo, e.Patrimonio, %1.Nome, "
                              "e.DataEntrega, COALESCE(e.Quantidade, 0) FROM emprestimos e LEFT JOIN funciconexo f ON "
                              "f.Matricula = e.Matricula AND f.Empresa = e.Empresa LEFT JOIN %1 ON %1.Codigo = e.Codigo "
                              "WHERE e.Tipo = :t AND %2 = :numero ORDER BY e.DataEntrega, e.Matricula, e.Codigo, e.Numero")
                   .arg(kind.catalogue, numberColumn(type)),
               {{QStringLiteral("t"), QString(kind.letter)}, {QStringLiteral("numero"), numero}}))
        return rows;
    while (q.next()) {
        LoanReprintRow r;
        r.numero = q.value(0).toInt();
        r.matricula = q.value(1).toString();
        r.empresa = q.value(2).toString();
        r.nome = q.value(3).toString();
        r.codigo = q.value(4).toString();
        r.patrimonio = q.value(5).toString();
        r.nomeItem = q.value(6).toString();
        r.dataEntrega = q.value(7).toDate();
        r.quantidade = q.value(8).toDouble();
        rows.push_back(r);
    }
    return rows;
}

// state and orderBy go into the SQL as text, so they must come from the helpers above; values
// belong in stateBinds. The result is built in a local and moved to *out at the end, so a failure
// leaves the caller's content as it was.
bool LoanTermIssue::readWith(TermType type, const ItemKind &kind, const QString &matricula, const QString &empresa,
                             const QString &state, const QVariantMap &stateBinds, const QString &orderBy,
                             LoanTermContent *out, QString *error) const
{
    db::ReadSnapshot snapshot(m_db);
    if (!snapshot.isActive()) {
        setError(error, snapshot.lastError());
        return false;
    }
    LoanTermContent c;
    c.type = type;
    {
        // The enclosing block destroys this query before the next statements run on the same
        // connection.
        db::Query q(m_db);
        if (!q.run(QStringLiteral("SELECT f.Matricula, f.Empresa, f.Nome, f.Cargo, f.Setor, f.Encarregado, f.Supervisor, "
                                  "f.RG, f.ExpRG, "
                                  "f.CPF, f.Contrato, f.dt_admissao, c.Nome FROM funciconexo f LEFT JOIN ecorrelatas c ON "
                                  "c.Codigo = f.Empresa WHERE f.Matricula = :m AND f.Empresa = :e"),
                   {{QStringLiteral("m"), matricula}, {QStringLiteral("e"), empresa}})) {
            setError(error, q.lastError());
            return false;
        }
        // A missing holder prints empty fields, never another holder's.
        if (q.next()) {
            LoanTermHolder &h = c.holder;
            h.matricula = q.value(0).toString();
            h.empresa = q.value(1).toString();
            h.nome = q.value(2).toString();
            h.cargo = q.value(3).toString();
            h.setor = q.value(4).toString();
            h.encarregado = q.value(5).toString();
            h.supervisor = q.value(6).toString();
            h.rg = q.value(7).toString();
            h.expRg = q.value(8).toString();
            h.cpf = q.value(9).toString();
            h.contrato = q.value(10).toString();
            h.admissao = q.value(11).toDate();
            h.nomeEntidade = q.value(12).toString();
        }
    }
    if (type == TermType::Responsibility) {
        // The contract's own statement fails soft, as its rule says; a failure that ends
        // the view shows at the next statement.
        c.contrato = contract(kind, matricula, empresa);
    }
    // The names m, e and t are reserved for the holder and kind: a stateBinds entry with one of
    // them would be replaced below.
    QVariantMap binds = stateBinds;
    binds.insert(QStringLiteral("m"), matricula);
    binds.insert(QStringLiteral("e"), empresa);
    binds.insert(QStringLiteral("t"), QString(kind.letter));
    db::Query q(m_db);
    // The columns are read by position, 0 to 13, so a new one belongs at the end. The left join
    // keeps a loan whose catalogue item is gone, with an empty name and unit.
    if (!q.run(QStringLiteral("SELECT e.Numero, e.Codigo, %1.Nome AS NomeItem, e.Patrimonio, e.CA, e.Motivo, e.Local, "
                              "COALESCE(e.Quantidade, 0), COALESCE(e.Paga, 0), COALESCE(e.Vale, 0), e.DataEntrega, "
                              "e.DataDevol, %1.Unidade, e.Motivodevol FROM emprestimos e JOIN funciconexo f ON f.Matricula = e.Matricula AND "
                              "f.Empresa = e.Empresa LEFT JOIN %1 ON %1.Codigo = e.Codigo "
                              "WHERE e.Matricula = :m AND e.Empresa = :e AND e.Tipo = :t AND %2 ORDER BY %3, e.Numero")
                   .arg(kind.catalogue, state, orderBy),
               binds)) {
        setError(error, q.lastError());
        return false;
    }
    while (q.next()) {
        LoanTermLine l;
        l.numero = q.value(0).toInt();
        l.codigo = q.value(1).toString();
        l.nome = q.value(2).toString();
        l.patrimonio = q.value(3).toString();
        l.ca = q.value(4).toString();
        l.motivo = q.value(5).toString();
        l.local = q.value(6).toString();
        l.quantidade = q.value(7).toDouble();
        l.paga = q.value(8).toDouble();
        l.vale = q.value(9).toDouble();
        l.dataEntrega = q.value(10).toDate();
        l.dataDevol = q.value(11).toDate();
        l.unidade = q.value(12).toString();
        l.motivoDevol = q.value(13).toString();
        c.lines.push_back(l);
    }
    // The view ends here, before the caller goes on to show the document.
    snapshot.end();
    *out = std::move(c);
    return true;
}

bool LoanTermIssue::stamp(TermType type, int numero, const QVector<int> &loans, QString *error) const
{
    // An empty list would make "IN ()", a syntax error. A return term without lines passes through
    // here as a success.
    if (loans.isEmpty())
        return true;
    QString refusal;
    QString dbError;
    const bool committed = db::inTransaction(m_db, [&](QSqlError *err) {
        refusal.clear();
        QStringList marks;
        QVariantMap b{{QStringLiteral("n"), numero}};
        // One placeholder per loan: loans 41 and 57 give "IN (:k0,:k1)" with k0 = 41 and k1 = 57.
        for (int i = 0; i < loans.size(); ++i) {
            const QString name = QStringLiteral("k%1").arg(i);
            marks << QLatin1Char(':') + name;
            b.insert(name, loans.at(i));
        }
        const QString sql = type == TermType::Responsibility
                                ? QStringLiteral("UPDATE emprestimos SET NumResp = :n WHERE Numero IN (%1) "
                                                 "AND NumResp IS NULL")
                                : QStringLiteral("UPDATE emprestimos SET NumDevol = :n WHERE Numero IN (%1) "
                                                 "AND NumDevol IS NULL AND DataDevol IS NOT NULL");
        db::Query q(m_db);
        if (!q.run(sql.arg(marks.join(QLatin1Char(','))), b)) {
            *err = q.lastError();
            return false;
        }
        // Each printed line exactly once: one cancelled or termed meanwhile spoils the term.
        if (q.numRowsAffected() != loans.size()) {
            // With three loans and two rows updated, returning false gives up the whole update. A
            // key repeated in the list would end here too, since its row is updated once but
            // counted twice. err stays unset, so the refusal text carries the reason.
            refusal = QStringLiteral("Um ou mais itens deste termo já não estão pendentes (termo emitido, "
                                     "empréstimo cancelado ou alterado em outra estação).");
            return false;
        }
        return true;
    }, &dbError);
    if (committed)
        return true;
    if (error)
        *error = !refusal.isEmpty() ? refusal : dbError;
    return false;
}

LoanTermResult LoanTermIssue::issue(TermType type, const ItemKind &kind, const QString &matricula,
                                    const QString &empresa, LoanTermOrder order,
                                    const std::function<void(const LoanTermContent &)> &show) const
{
    LoanTermResult r;
    terms::TermNumbering numbering(m_db);
    const terms::TakenNumber taken = numbering.takeLoan(type);
    // Copied before the check on ok, so the result carries the number on the failure paths as
    // well.
    r.numero = taken.numero;
    if (!taken.ok) {
        r.message = taken.error.isEmpty() ? terms::TermNumbering::failureMessage() : taken.error;
        return r;
    }
    LoanTermContent content;
    QString error;
    if (!read(type, kind, matricula, empresa, order, &content, &error)) {
        r.message = error;
        return r;
    }
    content.numero = taken.numero;
    // A responsibility term with nothing pending stops here; a return term prints empty.
    if (content.lines.isEmpty() && type == TermType::Responsibility) {
        r.noLines = true;
        r.message = noLinesMessage();
        return r;
    }
    if (show)
        show(content);
    // The keys come from the content just shown and are not read again, so a loan added while the
    // preview was open is not stamped without having been printed.
    QVector<int> loans;
    loans.reserve(content.lines.size());
    for (const LoanTermLine &l : std::as_const(content.lines))
        loans.push_back(l.numero);
    if (!stamp(type, taken.numero, loans, &error)) {
        r.message = QStringLiteral("O termo nº %1 não foi registrado; emita-o novamente.\n%2").arg(taken.numero).arg(error);
        return r;
    }
    // An empty return term ends with ok true and stamped false.
    r.stamped = !loans.isEmpty();
    r.ok = true;
    return r;
}

} // namespace tav::loans
