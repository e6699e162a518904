#pragma once
// RegistraTermos without widgets: for each employee of the run, the return-term
// number (committed on its own, before anything is looked at or printed), the
// employee's pending returns, the document or ticket, then the recording of exactly
// the printed rows in one transaction. Also the consultation, which numbers and
// records nothing.
#include "terms/core/TermIssue.h"
#include "terms/returnterms/core/ReturnTermDocument.h"
#include "terms/returnterms/core/ReturnTermRecorder.h"
#include "terms/returnterms/core/ReturnTermTicket.h"

namespace tav::terms {

struct ReturnIssueOptions {
    Kind kind = Kind::Epi;
    ReturnTermType type = ReturnTermType::Standard;
    QString title;          // the [Titulo] title of the kind and type
    bool ticket = false;    // either ticket box (not for "Diária")
    bool direct = false;    // "Impressão direta para a impressora (sem visualização)"
    QString observacoes;    // as typed
    HiddenFields hidden;
    bool semVale = false;   // "Referência a vale"
    bool showValue = false; // "Valor do item"
};

// A term's ticket and its document as a window's options (the issue's or the reprint's)
// set them; the caller adds what only it knows.
template <class Options>
ReturnTicketInput returnTicket(const Options &o, int numero, const TermCompany &company, const TermEmployee &employee,
                               const QVector<ReturnLine> &lines)
{
    ReturnTicketInput t;
    t.kind = o.kind;
    t.numero = numero;
    t.title = o.title;
    t.company = company;
    t.employee = employee;
    t.lines = lines;
    t.observacoes = o.observacoes;
    return t;
}
template <class Options>
ReturnDocumentInput returnDocument(const Options &o, int numero, const TermCompany &company,
                                   const TermEmployee &employee, const QVector<ReturnLine> &lines)
{
    ReturnDocumentInput in;
    in.kind = o.kind;
    in.daily = o.type == ReturnTermType::Daily;
    in.numero = numero;
    in.company = company;
    in.employee = employee;
    in.lines = lines;
    in.observacoes = o.observacoes;
    in.hidden = o.hidden;
    in.semVale = o.semVale;
    in.showValue = o.showValue;
    in.title = o.title;
    return in;
}

struct ReturnIssueOutcome {
    QVector<int> numbers;      // terms printed and recorded, in order
    QVector<int> taken;        // every number taken
    QStringList failures;      // terms printed but rolled back (the run went on)
    bool stopped = false;      // the run ended at once
    QString message;           // why it stopped
};

class ReturnTermIssuer {
public:
    explicit ReturnTermIssuer(QSqlDatabase db);

    ReturnTermData &data() { return m_data; }
    ReturnTermOutput &output() { return m_output; }

    ReturnIssueOutcome registraTermos(const QStringList &matriculas, const ReturnIssueOptions &options,
                                      const IssueContext &context, QWidget *parent = nullptr);
    // The consultation: prints only when the employee has pending returns of the kind.
    // Returns whether something was printed; *message for the user when set.
    bool consulta(const QString &matricula, const ReturnIssueOptions &options, const IssueContext &context,
                  QWidget *parent = nullptr, QString *message = nullptr);

    // Called between printing and recording (tests put another workstation there).
    void setBeforeRecord(std::function<void(int numero)> f) { m_beforeRecord = std::move(f); }

private:
    struct Prepared {
        TermEmployee employee;
        TermCompany company;
        QString termText;
    };
    bool prepare(const QString &matricula, const ReturnIssueOptions &o, const IssueContext &c, Prepared *p);
    bool produce(const Prepared &p, const QVector<ReturnLine> &lines, bool consultation, int numero,
                 const ReturnIssueOptions &o, const IssueContext &c, bool direct, QWidget *parent, QString *error);

    QSqlDatabase m_db;
    ReturnTermData m_data;
    ReturnTermOutput m_output;
    std::function<void(int)> m_beforeRecord;
};

} // namespace tav::terms
