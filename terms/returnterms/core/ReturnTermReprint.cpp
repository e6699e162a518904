/*
 * Prints an already issued return term again from its stored rows. Register queries list the
 * employee's terms or fetch one of them, and a single history query rebuilds the printed lines for
 * all three kinds. Printing loads employee, company, texts and lines, saves the observation, then
 * branches to the ticket or to the document. The contract found for the last print is kept in the
 * object, where the window can read it afterwards.
 */
#include "terms/returnterms/core/ReturnTermReprint.h"

#include "data/Db.h"

namespace tav::terms {

ReturnTermReprint::ReturnTermReprint(QSqlDatabase db) : m_db(db), m_data(db), m_output(db, 12)
{
    // The header rows of this window carry their own built-in titles.
    m_output.setHeaderTitle(Kind::Epi, QStringLiteral("TERMO DE DEVOLUÇÃO - EPI "));
    m_output.setHeaderTitle(Kind::Tools, QStringLiteral("TERMO DE DEVOLUÇÃO - FERRAMENTA "));
    m_output.setHeaderTitle(Kind::Misc, QStringLiteral("RELAÇÃO DE DEVOLUÇÕES - ITENS "));
    m_output.setDailyOnCompanyPaper(true);
}

QVector<ReturnRegisterRow> ReturnTermReprint::listaTermos(Kind kind, const QString &matricula, bool *ok)
{
    QVector<ReturnRegisterRow> out;
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT Numero, Data, Observacoes FROM %1 WHERE Tipo = 'D' AND Matricula = :m "
                                          "ORDER BY Numero")
                               .arg(returnTermKind(kind).ret->registerTable),
                           {{QStringLiteral("m"), matricula}});
    // An empty list can mean no terms or a failed query; ok is what tells them apart.
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString()});
    return out;
}

// False covers both a failed query and no such term. In either case row is not written, so the
// caller's old value remains; row must not be null.
bool ReturnTermReprint::registerRow(Kind kind, const QString &matricula, int numero, ReturnRegisterRow *row)
{
    db::Query q(m_db);
    if (!q.run(QStringLiteral("SELECT Numero, Data, Observacoes FROM %1 WHERE Tipo = 'D' AND Matricula = :m AND Numero = :n")
                   .arg(returnTermKind(kind).ret->registerTable),
               {{QStringLiteral("m"), matricula}, {QStringLiteral("n"), numero}})
        || !q.next())
        return false;
    *row = {q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString()};
    return true;
}

// One query serves two table shapes: EPIs and tools are read from their history table, misc items
// from the pending table, where the issue only stamped the rows. The names chosen first hide that
// difference from the rest of the method.
QVector<ReturnLine> ReturnTermReprint::historyLines(Kind kind, int numero, const QString &matricula, bool *ok)
{
    const ReturnTermKind &k = returnTermKind(kind);
    const bool misc = kind == Kind::Misc;
    const bool epi = kind == Kind::Epi;
    const QString code = misc ? QStringLiteral("Codigo") : k.ret->historyCode;
    const QString table = misc ? k.ret->pendingTable : k.ret->historyTable;
    // The tools key column is spelled Cotador in this query; the same name is used for selecting
    // and for sorting.
    const QString key = misc ? QStringLiteral("Contador") : kind == Kind::Tools ? QStringLiteral("Cotador")
                                                                                : QStringLiteral("Contador");
    const QString number = misc ? QStringLiteral("NumeroTermo") : QStringLiteral("NumeroDevol");
    const QString qty = misc ? QStringLiteral("Quantidade") : k.ret->historyQuantity;
    const QString pend = misc ? QStringLiteral("QtdPendentes") : QStringLiteral("QtdPendente");
    // Column order matters, as values are read by position: 0 to 24 are the stored fields, 25 to
    // 28 the item name, unit, unit description and base value. Kinds without a CA select NULL in
    // its place so that later positions do not shift. The left joins keep a line whose item is no
    // longer in the catalogue.
    QString sql = QStringLiteral("SELECT p.%1, p.Matricula, p.%2, p.Data, p.Hora, p.%3, p.%4, p.QtdPagas, p.Vale, "
                                 "p.ValorVale, p.Motivo, p.MotivoEntrega, p.Recibo, p.ReciboD, p.PResponsa, p.Local, "
                                 "p.Patrimonio, p.Contrato, %5, p.NumeroResp, p.valordia, p.numdia, p.totaldia, "
                                 "p.DataEntrega, p.HoraEntrega, c.Nome, c.Unidade, u.Descricao, c.UnitBase "
                                 "FROM %6 p LEFT JOIN %7 c ON c.Codigo = p.%2 "
                                 "LEFT JOIN %8 u ON u.Codigo = p.%2 AND u.Patrimonio = p.Patrimonio "
                                 "WHERE p.%9 = :n AND p.Matricula = :m")
                      .arg(key, code, qty, pend, epi ? QStringLiteral("p.CA") : QStringLiteral("NULL"), table,
                           k.term->catalogue, k.term->unitsTable, number);
    sql += misc ? QStringLiteral(" ORDER BY p.Contrato, p.Matricula, p.Contador") : QStringLiteral(" ORDER BY p.%1").arg(key);
    QVector<ReturnLine> out;
    db::Query q(m_db);
    const bool ran = q.run(sql, {{QStringLiteral("n"), numero}, {QStringLiteral("m"), matricula}});
    if (ok)
        *ok = ran;
    while (ran && q.next()) {
        ReturnLine l;
        readStoredFields(q, l);
        l.nomeItem = q.value(25).toString();
        l.unidade = q.value(26).toString();
        l.descricao = q.value(27).toString();
        l.ultimoValor = q.value(28).toDouble();
        // The days and daily totals the issue stored; nothing is computed again.
        l.valordiaItem = l.valordia.toDouble();
        l.numdias = l.numdia.toInt();
        l.totaldiaria = l.totaldia.toDouble();
        out.push_back(l);
    }
    return out;
}

// True means that the statement ran, not that a row matched: a number the employee does not have
// changes nothing and still returns true.
bool ReturnTermReprint::gravaObservacao(Kind kind, const QString &matricula, int numero, const QString &text)
{
    db::Query q(m_db);
    return q.run(QStringLiteral("UPDATE %1 SET Observacoes = :o WHERE Tipo = 'D' AND Numero = :n AND Matricula = :m")
                     .arg(returnTermKind(kind).ret->registerTable),
                 {{QStringLiteral("o"), semQuebras(text)}, {QStringLiteral("n"), numero}, {QStringLiteral("m"), matricula}});
}

bool ReturnTermReprint::imprime(const ReturnReprintOptions &o, const IssueContext &c, QWidget *parent, QString *error)
{
    const ReturnTermKind &k = returnTermKind(o.kind);
    TermData data(m_db);
    const TermEmployee employee = data.employee(o.matricula);
    // These lookups depend on each other: the employee gives the company, and the company gives
    // the texts.
    const TermCompany company = data.company(employee.empresa, c.mainCompany);
    const ReturnTexts texts = m_data.texts(k, company.empresa);
    const QVector<ReturnLine> lines = historyLines(o.kind, o.numero, o.matricula);
    // Set before either branch, because the document needs it below and contratoTermo returns it
    // after the print.
    m_contrato = m_data.contract(lines);
    // Saved before printing starts, so the new text remains stored even if the print is then
    // cancelled.
    gravaObservacao(o.kind, o.matricula, o.numero, o.observacoes); // a failure is not the print's
    const bool daily = o.type == ReturnTermType::Daily;
    // There is no daily ticket: a daily term goes on to the document even with the ticket option
    // set.
    if (o.ticket && !daily) {
        ReturnTicketInput t = returnTicket(o, o.numero, company, employee, lines);
        // Makes the first line show the number and gives EPIs the reprint's signature spacing.
        t.reprint = true;
        ImprimeCupom(montaCupom(t), parent, error);
        return true;
    }
    ReturnDocumentInput in = returnDocument(o, o.numero, company, employee, lines);
    in.components = m_data.components(k, lines);
    in.contrato = m_contrato;
    in.termText = o.type == ReturnTermType::Standard ? texts.standard : texts.theft;
    in.portugal = c.portugal;
    // Every layout of this window sizes the logo by the company row.
    in.logoAltura = company.comprimento;
    in.logoLargura = company.largura;
    return m_output.output(in, false, parent, error);
}

} // namespace tav::terms
