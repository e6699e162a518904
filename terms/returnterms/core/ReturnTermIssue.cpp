/*
 * Runs the issue of return terms for a list of employees, and the consultation that prints the
 * same pending lines without numbering or recording them. Both go through prepare, which loads
 * employee, company and text, and produce, which makes either a ticket or a document. When
 * issuing, the number is taken first, then the lines are read, printed and recorded, in that order
 * for one employee before the next begins. The shared ReturnTermOutput remembers whether the last
 * issue of a kind printed directly, and the consultation follows it.
 */
#include "terms/returnterms/core/ReturnTermIssue.h"

#include "terms/core/TermNumbering.h"

namespace tav::terms {

ReturnTermIssuer::ReturnTermIssuer(QSqlDatabase db) : m_db(db), m_data(db), m_output(db) {}

// The steps depend on each other: the employee gives the company, and the company found gives the
// texts. When it returns false, only the employee has been filled in.
bool ReturnTermIssuer::prepare(const QString &matricula, const ReturnIssueOptions &o, const IssueContext &c,
                               Prepared *p)
{
    TermData data(m_db);
    p->employee = data.employee(matricula);
    if (!p->employee.found)
        return false;
    p->company = data.company(p->employee.empresa, c.mainCompany);
    const ReturnTexts t = m_data.texts(returnTermKind(o.kind), p->company.empresa);
    // Any type other than Standard takes the second text, Daily included.
    p->termText = o.type == ReturnTermType::Standard ? t.standard : t.theft;
    return true;
}

bool ReturnTermIssuer::produce(const Prepared &p, const QVector<ReturnLine> &lines, bool consultation, int numero,
                               const ReturnIssueOptions &o, const IssueContext &c, bool direct, QWidget *parent,
                               QString *error)
{
    const bool daily = o.type == ReturnTermType::Daily;
    // A daily term comes out as a document even when the ticket option is set.
    if (o.ticket && !daily) {
        ReturnTicketInput t = returnTicket(o, numero, p.company, p.employee, lines);
        t.consultation = consultation;
        // A cancelled dialog prints nothing; a registering run goes on all the same.
        ImprimeCupom(montaCupom(t), parent, error);
        return true;
    }
    ReturnDocumentInput in = returnDocument(o, numero, p.company, p.employee, lines);
    in.consultation = consultation;
    // returnDocument copies only the options and the data passed to it; what has to be queried or
    // belongs to the session is added here.
    in.components = m_data.components(returnTermKind(o.kind), lines);
    in.contrato = m_data.contract(lines);
    in.termText = p.termText;
    in.portugal = c.portugal;
    in.logoAltura = c.logoAltura;
    in.logoLargura = c.logoLargura;
    return m_output.output(in, direct, parent, error);
}

ReturnIssueOutcome ReturnTermIssuer::registraTermos(const QStringList &matriculas, const ReturnIssueOptions &o,
                                                    const IssueContext &c, QWidget *parent)
{
    ReturnIssueOutcome out;
    const ReturnTermKind &kind = returnTermKind(o.kind);
    TermNumbering numbering(m_db);
    ReturnTermRecorder recorder(m_db);
    const bool daily = o.type == ReturnTermType::Daily;
    for (const QString &matricula : matriculas) {
        Prepared p;
        if (!prepare(matricula, o, c, &p))
            continue; // an unknown employee takes no number
        // The number first, committed on its own; an existing "D" header refuses it.
        const TakenNumber n = numbering.take(*kind.term, TermType::Return);
        if (!TermNumbering::noteTaken(n, &out.taken, &out.message)) {
            out.stopped = true;
            return out;
        }
        bool ok = false;
        // The same vector is printed and then handed to the recorder, so a return that arrives in
        // between is not recorded without having been printed.
        const QVector<ReturnLine> lines = m_data.pendingLines(kind, matricula, false, &ok);
        if (!ok) {
            out.stopped = true;
            out.message = QStringLiteral("Impossível filtrar matrícula");
            return out;
        }
        // EPIs and tools with nothing pending: the number stays spent, nothing prints.
        if (lines.isEmpty() && o.kind != Kind::Misc)
            continue;
        const bool direct = o.direct && !o.ticket && !daily;
        // Tickets and daily terms leave the remembered choice alone, so a later consultation
        // follows the last ordinary document.
        if (!o.ticket && !daily)
            m_output.setLastDirect(o.kind, direct);
        QString error;
        // A failed print ends the whole run before recording: the number stays taken, and the
        // remaining employees are not processed.
        if (!produce(p, lines, false, n.numero, o, c, direct, parent, &error)) {
            out.stopped = true;
            out.message = error.isEmpty() ? QStringLiteral("Não foi possível imprimir o termo.") : error;
            return out;
        }
        if (m_beforeRecord)
            m_beforeRecord(n.numero);
        const ReturnRecordResult r = recorder.registra(kind, n.numero, matricula, lines, o.observacoes);
        // A failed recording affects this term only; its number is missing from out.numbers and
        // the run goes on.
        if (!r.ok) {
            out.failures << r.message;
            continue;
        }
        out.numbers.push_back(n.numero);
    }
    return out;
}

bool ReturnTermIssuer::consulta(const QString &matricula, const ReturnIssueOptions &o, const IssueContext &c,
                                QWidget *parent, QString *message)
{
    const ReturnTermKind &kind = returnTermKind(o.kind);
    Prepared p;
    if (!prepare(matricula, o, c, &p)) {
        if (message)
            *message = QStringLiteral("Matrícula não encontrada");
        return false;
    }
    // Ends without a message when nothing is pending, so the caller gets false and an untouched
    // *message.
    if (!m_data.hasPending(kind, matricula))
        return false;
    bool ok = false;
    const QVector<ReturnLine> lines = m_data.pendingLines(kind, matricula, true, &ok);
    if (!ok) {
        if (message)
            *message = QStringLiteral("Impossível filtrar matrícula");
        return false;
    }
    QString error;
    // Passes 0 because no number is taken.
    const bool printed = produce(p, lines, true, 0, o, c, m_output.lastDirect(o.kind), parent, &error);
    if (!printed && message)
        *message = error;
    return printed;
}

} // namespace tav::terms
