#pragma once
// The loan term documents: nine layouts (responsibility, its one-signature-per-item
// variant and return, per kind) as data, and the builder that turns a term into a
// report. The whole header (company and holder blocks, the line heading) prints on
// every page.
#include "loans/terms/core/LoanTermIssue.h"
#include "platform/report/Report.h"

#include <QDateTime>
#include <QImage>
#include <QVector>

namespace tav::loans {

struct LoanLayout {
    QString name;         // the report's name ("TermoEPI", ...)
    QChar letter;         // 'E', 'F', 'I'
    TermType type = TermType::Responsibility;
    bool signaturePerItem = false; // the "A" variants: a signature column, no signature block
    QString builtInTitle; // the employees' term title
};

const QVector<LoanLayout> &loanLayouts();
const LoanLayout &loanLayoutFor(TermType type, QChar letter, bool signaturePerItem);

// The lending company: a row of `empresa` with its loan term texts.
struct LoanCompany {
    bool found = false;
    QString empresa, cnpj, endereco, bairro, cidade, uf;
    QImage logo;
    int comprimento = 0, largura = 0;
    QString termoEPIE, termoFERE, termoDiversosE, termoEPIRE, termoFERRE, termoDevInsumosE;
    QString termText(TermType type, QChar letter) const;
};
// The row of that name; an error is reported, a missing row prints empty fields.
bool readLoanCompany(QSqlDatabase db, const QString &empresa, LoanCompany *out, QString *error);

struct LoanTermDocument {
    LoanLayout layout;
    LoanTermContent content; // numero 0: "CONSULTA"
    LoanCompany company;
    QString title, code, revision;
    QDateTime printedAt; // the signature block's date; empty: the clock's now
};

report::Report buildLoanTermReport(const LoanTermDocument &doc);

// The [Titulo] key of the settings file holding the loan title of a layout.
QString loanTitleKey(const LoanLayout &layout);
// The header rule of window 109 for the layout, when the term is previewed: a row of
// `isorelato` gives title (an empty one filled with the built-in title), code and
// revision; no row: the loan title, empty code and revision, nothing written.
void applyLoanHeaderRule(QSqlDatabase db, LoanTermDocument *doc, const QString &loanTitle);

// Quantities: whole ones with thousands separators and no decimals, others keep theirs.
QString loanQuantity(double v);

} // namespace tav::loans
