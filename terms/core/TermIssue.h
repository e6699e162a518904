#pragma once
// The issue run of the term windows without their widgets: per employee and kind,
// the pending lines, the number (committed on its own), the document or ticket, then
// the registration in one transaction. Used by the issue window and the one-employee
// window; every message it returns is for the user.
#include "terms/core/TermDocument.h"
#include "terms/core/TermRegistration.h"

#include <QStringList>
#include <functional>

class QWidget;

namespace tav::terms {

struct IssueOptions {
    Kind kind = Kind::Epi;
    Form form = Form::Main;
    bool ticket = false;      // either of the two ticket boxes
    bool direct = false;      // "Impressão direta para a impressora (sem visualização)"
    Period period;
    LineOrder order = LineOrder::Code;
    QString caixa, kit, observacoes;
    bool showValue = false;   // "Valor do item" ticked
    HiddenFields hidden;
};

struct IssueContext {
    QString mainCompany;      // NomeEmpresaPrincipal
    int logoAltura = 0, logoLargura = 0;
    bool portugal = false;
    QString title;            // the one-employee window's title of the kind ([Titulo]); empty: built-in
};

struct IssueOutcome {
    QVector<int> numbers;     // terms issued and registered, in order
    QVector<int> taken;       // every number taken, registered or not
    bool stopped = false;     // the run ended on a failure
    QString message;          // what to show when stopped
};

class TermIssuer {
public:
    TermIssuer(QSqlDatabase db, Origin origin);

    TermOutputState &output() { return m_output; }
    TermData &data() { return m_data; }

    // The run for employees, in order; a failure ends it (what was issued stays).
    // progress(done, total) follows the registration of each term.
    IssueOutcome emiteTermos(const QStringList &matriculas, Mode mode, const IssueOptions &options,
                             const IssueContext &context, QWidget *parent = nullptr,
                             const std::function<void(int, int)> &progress = {});
    // A consultation: the document with "CONSULTA", nothing numbered or registered.
    // Returns the message to show ("Nenhum envio para a matrícula"), empty otherwise.
    QString consulta(const QString &matricula, const IssueOptions &options, const IssueContext &context,
                     QWidget *parent = nullptr);

private:
    struct Prepared {
        bool ok = false;
        TermEmployee employee;
        TermCompany company;
        QString contrato;
        QVector<TermLine> lines;
    };
    Prepared prepare(const QString &matricula, const IssueOptions &o, const IssueContext &c);
    bool produce(const Prepared &p, Mode mode, int numero, const IssueOptions &o, const IssueContext &c,
                 bool direct, QWidget *parent, QString *error);

    QSqlDatabase m_db;
    Origin m_origin;
    TermData m_data;
    TermOutputState m_output;
};

} // namespace tav::terms
