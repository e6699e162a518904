/*
 * Rebuilds a custody term from stored rows and sends it to paper as a ticket or a document.
 * imprime does the main work: it gathers employee, company, register row, contract and history
 * lines, copies them into a TicketInput or a DocumentInput, and stores the observation through
 * gravaObservacao. listaTermos and monta are separate entry points, one reading the registers and
 * the other correcting their dates. The register statements take their table name from the
 * TermKind, because a table name cannot be a bound value, while the other inputs are bound.
 */
#include "terms/core/TermReprint.h"

#include "data/Db.h"

namespace tav::terms {

TermReprint::TermReprint(QSqlDatabase db) : m_db(db), m_data(db), m_output(db, Origin::Reprint) {}

QVector<RegisterRow> TermReprint::listaTermos(const TermKind &kind, const QString &matricula, bool *ok)
{
    QVector<RegisterRow> out;
    db::Query q(m_db);
    const bool ran = q.run(QStringLiteral("SELECT Numero, Data, Kit, Observacoes FROM %1 WHERE Tipo = :t AND "
                                          "Matricula = :m ORDER BY Numero")
                               .arg(kind.registerTable),
                           {{QStringLiteral("t"), QStringLiteral("R")}, {QStringLiteral("m"), matricula}});
    // Tells a failed query from an employee without registers, since both return an empty list.
    if (ok)
        *ok = ran;
    while (ran && q.next())
        out.push_back(RegisterRow{q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(), q.value(3)});
    return out;
}

int TermReprint::monta(const QString &matricula)
{
    int changed = 0;
    for (const TermKind *k : {&epiTerm(), &toolTerm()}) {
        db::Query q(m_db);
        // A register takes the newest date among its history rows: rows of 3 May and 7 May give 7
        // May. The separate IS NULL test is needed because in SQL NULL <> date is not true, so a
        // register without a date would otherwise be skipped.
        if (q.run(QStringLiteral("UPDATE %1 r JOIN (SELECT NumeroTermo, MAX(Data) AS d FROM historicoenvios "
                                 "WHERE Tipo = :t AND Matricula = :m GROUP BY NumeroTermo) h ON h.NumeroTermo = r.Numero "
                                 "SET r.Data = h.d WHERE r.Tipo = 'R' AND r.Matricula = :m2 AND h.d IS NOT NULL "
                                 "AND (r.Data IS NULL OR r.Data <> h.d)")
                      .arg(k->registerTable),
                  {{QStringLiteral("t"), QString(k->letter)},
                   {QStringLiteral("m"), matricula},
                   {QStringLiteral("m2"), matricula}}))
            changed += std::max(0, q.numRowsAffected());
    }
    return changed;
}

bool TermReprint::registerRow(const TermKind &kind, const QString &matricula, int numero, RegisterRow *row)
{
    db::Query q(m_db);
    // A failed query and a missing row both give false, and *row is then left untouched.
    if (!q.run(QStringLiteral("SELECT Numero, Data, Kit, Observacoes FROM %1 WHERE Tipo = 'R' AND Numero = :n "
                              "AND Matricula = :m")
                   .arg(kind.registerTable),
               {{QStringLiteral("n"), numero}, {QStringLiteral("m"), matricula}})
        || !q.next())
        return false;
    if (row)
        *row = RegisterRow{q.value(0).toInt(), q.value(1).toDate(), q.value(2).toString(), q.value(3)};
    return true;
}

bool TermReprint::gravaObservacao(const TermKind &kind, const QString &matricula, int numero, const QString &text)
{
    // Nothing to store counts as success, and the text already on the register stays.
    if (text.isEmpty())
        return true;
    db::Query q(m_db);
    return q.run(QStringLiteral("UPDATE %1 SET Observacoes = :o WHERE Tipo = 'R' AND Numero = :n AND Matricula = :m")
                     .arg(kind.registerTable),
                 {{QStringLiteral("o"), text}, {QStringLiteral("n"), numero}, {QStringLiteral("m"), matricula}});
}

bool TermReprint::imprime(const ReprintOptions &o, const IssueContext &c, QWidget *parent, QString *error)
{
    const TermKind &kind = termKind(o.kind);
    TermEmployee employee = m_data.employee(o.matricula);
    // An unregistered employee still gets the requested matricula, so the paper can show it.
    if (!employee.found)
        employee.matricula = o.matricula;
    const TermCompany company = m_data.company(employee.empresa, c.mainCompany);
    RegisterRow reg;
    // Both members are set before printing starts, so kitTermo and contratoTermo answer for this
    // call even if the output fails.
    m_kit = registerRow(kind, o.matricula, o.numero, &reg) ? reg.kit : QString();
    m_contrato = m_data.historyContract(kind, o.numero, o.matricula);
    // Misc stores the observation before the history lines are read; the other kinds store it
    // after the output step.
    if (o.kind == Kind::Misc)
        gravaObservacao(kind, o.matricula, o.numero, o.observacoes);
    const QVector<TermLine> lines = m_data.historyLines(kind, o.numero, o.matricula, o.order);
    bool ok = true;
    if (o.ticket) {
        TicketInput t;
        t.origin = Origin::Reprint;
        t.kind = o.kind;
        t.mode = Mode::Issue;
        t.numero = o.numero;
        t.company = company;
        t.employee = employee;
        t.lines = lines;
        t.caixa = o.caixa;
        t.kit = m_kit;
        t.observacoes = o.observacoes;
        t.showValue = o.showValue;
        ImprimeTicket(montaTicket(t), parent, error);
    } else {
        DocumentInput in;
        in.origin = Origin::Reprint;
        in.mode = Mode::Issue;
        in.kind = o.kind;
        in.form = o.form;
        in.numero = o.numero;
        in.company = company;
        in.employee = employee;
        in.lines = lines;
        in.components = m_data.components(kind, lines, ComponentRule::ByPatitem);
        in.contrato = m_contrato;
        // A Misc document leaves box and kit at their defaults, whereas the ticket branch passes
        // them for any kind.
        if (o.kind != Kind::Misc) {
            in.caixa = o.caixa;
            in.kit = m_kit;
        }
        in.observacoes = o.observacoes;
        in.hidden = o.hidden;
        in.portugal = c.portugal;
        ok = m_output.output(in, false, o.showValue, parent, error);
    }
    if (o.kind != Kind::Misc)
        gravaObservacao(kind, o.matricula, o.numero, o.observacoes);
    return ok;
}

} // namespace tav::terms
