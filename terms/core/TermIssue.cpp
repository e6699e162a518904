/*
 * Issues terms for a list of employees and shows consultations of what an employee still has
 * pending. Both paths collect the data with prepare and pass it to produce, which sends it to the
 * ticket or to the term document. An issue takes a number, prints and then registers, one employee
 * at a time; a consultation prints with number 0 and registers nothing. The two share m_output,
 * through which a consultation of a kind other than misc repeats the last issue's choice between
 * preview and printer.
 */
#include "terms/core/TermIssue.h"

#include "terms/core/TermNumbering.h"

namespace tav::terms {

TermIssuer::TermIssuer(QSqlDatabase db, Origin origin)
    : m_db(db), m_origin(origin), m_data(db), m_output(db, origin)
{
}

// ok says only that the employee was found. The lines may still be empty, and each caller decides
// what that means.
TermIssuer::Prepared TermIssuer::prepare(const QString &matricula, const IssueOptions &o, const IssueContext &c)
{
    Prepared p;
    const TermKind &kind = termKind(o.kind);
    p.employee = m_data.employee(matricula);
    if (!p.employee.found)
        return p;
    p.company = m_data.company(p.employee.empresa, c.mainCompany);
    p.contrato = m_data.pendingContract(kind, matricula);
    // The one-employee window ignores the period in the options and passes a default one.
    const Period period = m_origin == Origin::SingleEmployee ? Period{} : o.period;
    p.lines = m_data.pendingLines(kind, matricula, period, o.order,
                                  m_origin == Origin::SingleEmployee ? ValueRule::UltimoValor : ValueRule::UnitBase);
    p.ok = true;
    return p;
}

bool TermIssuer::produce(const Prepared &p, Mode mode, int numero, const IssueOptions &o, const IssueContext &c,
                         bool direct, QWidget *parent, QString *error)
{
    const TermKind &kind = termKind(o.kind);
    const bool single = m_origin == Origin::SingleEmployee;
    // What the ticket and the document take alike from the run.
    auto fill = [&](auto &in) {
        in.origin = m_origin;
        in.kind = o.kind;
        in.mode = mode;
        in.numero = numero;
        in.company = p.company;
        in.employee = p.employee;
        in.lines = p.lines;
        in.observacoes = o.observacoes;
    };
    if (o.ticket) {
        TicketInput t;
        fill(t);
        t.title = c.title.isEmpty() ? kind.builtInTitle : c.title;
        t.caixa = o.caixa;
        t.kit = o.kit;
        t.showValue = o.showValue;
        // A cancelled dialog prints nothing; the term stands all the same.
        ImprimeTicket(montaTicket(t), parent, error);
        return true;
    }
    DocumentInput in;
    fill(in);
    // A synthetic request from the one-employee window falls back to the main form; the signature
    // form passes unchanged.
    in.form = single && o.form == Form::Synthetic ? Form::Main : o.form;
    in.components = m_data.components(kind, p.lines, single ? ComponentRule::ByPatrimonio : ComponentRule::ByPatitem);
    in.contrato = p.contrato;
    // Misc documents leave box and kit empty, although the ticket branch fills them for any kind.
    if (o.kind != Kind::Misc) {
        in.caixa = o.caixa;
        in.kit = o.kit;
    }
    in.hidden = o.hidden;
    in.portugal = c.portugal;
    in.logoAltura = c.logoAltura;
    in.logoLargura = c.logoLargura;
    // The title stays in m_output per kind, so a later call with an empty title leaves the earlier
    // one in place.
    if (!c.title.isEmpty())
        m_output.setBuiltInTitle(o.kind, c.title);
    return m_output.output(in, direct, o.showValue, parent, error);
}

// Stops at the first failure with stopped and a message set; terms registered for earlier
// employees stand, and their numbers remain in the outcome.
IssueOutcome TermIssuer::emiteTermos(const QStringList &matriculas, Mode mode, const IssueOptions &o,
                                     const IssueContext &c, QWidget *parent,
                                     const std::function<void(int, int)> &progress)
{
    IssueOutcome out;
    const TermKind &kind = termKind(o.kind);
    TermNumbering numbering(m_db);
    TermRegistration registration(m_db);
    const bool single = m_origin == Origin::SingleEmployee;
    RegistrationFlags flags;
    if (single) {
        flags.copyValorDia = true;
        flags.keepObservationBreaks = true;
        flags.toolSectorFromPending = true;
    }
    for (const QString &matricula : matriculas) {
        const Prepared p = prepare(matricula, o, c);
        if (!p.ok || p.lines.isEmpty())
            continue; // no number for an absent employee or one with nothing pending
        // Taken before printing because the document carries the number.
        const TakenNumber n = numbering.take(kind);
        if (!TermNumbering::noteTaken(n, &out.taken, &out.message)) {
            out.stopped = true;
            return out;
        }
        // The misc term of the one-employee window always shows its preview.
        const bool direct = o.direct && !(single && o.kind == Kind::Misc) && !o.ticket;
        // Tickets leave the remembered choice alone, so it still describes the last term document.
        if (!o.ticket)
            m_output.setLastDirect(o.kind, direct);
        QString error;
        if (!produce(p, mode, n.numero, o, c, direct, parent, &error)) {
            out.stopped = true;
            out.message = error.isEmpty() ? QStringLiteral("Não foi possível imprimir o termo.") : error;
            return out;
        }
        // The count restarts for each employee: with three lines, (0, 3) comes first, then the
        // registration's own counts out of 3.
        if (progress)
            progress(0, int(p.lines.size()));
        const RegistrationResult r = registration.registra(kind, n.numero, p.employee, p.lines, o.observacoes, flags,
                                                           [&](int done) {
                                                               if (progress)
                                                                   progress(done, int(p.lines.size()));
                                                           });
        if (!r.ok) {
            out.stopped = true;
            out.message = r.message;
            return out;
        }
        // Reached only after both printing and registration succeeded.
        out.numbers.push_back(n.numero);
    }
    return out;
}

// Returns the message to show; an unknown employee gives an empty one, just as success does.
QString TermIssuer::consulta(const QString &matricula, const IssueOptions &o, const IssueContext &c, QWidget *parent)
{
    const Prepared p = prepare(matricula, o, c);
    if (!p.ok)
        return QString();
    // Outside the one-employee window, a misc consultation goes ahead even with no lines.
    if (p.lines.isEmpty() && (o.kind != Kind::Misc || m_origin == Origin::SingleEmployee))
        return QStringLiteral("Nenhum envio para a matrícula");
    bool direct = false;
    if (o.kind == Kind::Misc)
        direct = m_origin == Origin::Issue && o.direct;
    else
        direct = m_output.lastDirect(o.kind);
    QString error;
    if (!produce(p, Mode::Consultation, 0, o, c, direct, parent, &error))
        return error;
    return QString();
}

} // namespace tav::terms
