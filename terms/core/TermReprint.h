#pragma once
// The reprint of a custody term from its history rows: the employee's registered
// terms, the alignment of the register dates with the history, the kit and contract
// captions, the document or ticket, and the observation stored on the register. It
// takes no number and registers nothing.
#include "terms/core/TermIssue.h"

namespace tav::terms {

struct RegisterRow {
    int numero = 0;
    QDate data;
    QString kit;
    QVariant observacoes;
};

struct ReprintOptions {
    Kind kind = Kind::Epi;
    Form form = Form::Main;
    bool ticket = false;
    int numero = 0;
    QString matricula;
    QString caixa;
    QString observacoes;   // as typed
    LineOrder order = LineOrder::Code;
    bool showValue = false;
    HiddenFields hidden;
};

class TermReprint {
public:
    explicit TermReprint(QSqlDatabase db);

    TermData &data() { return m_data; }
    TermOutputState &output() { return m_output; }

    // The employee's "R" registers of a kind, by number.
    QVector<RegisterRow> listaTermos(const TermKind &kind, const QString &matricula, bool *ok = nullptr);
    // Each EPI and tool register of the employee takes the latest date of its history
    // rows; only dates that differ are written. Returns the registers changed.
    int monta(const QString &matricula);
    // The register row of that number for the employee (found or not).
    bool registerRow(const TermKind &kind, const QString &matricula, int numero, RegisterRow *row);
    // The observation, as typed, on the employee's register row of the term; an empty
    // text leaves it as it was.
    bool gravaObservacao(const TermKind &kind, const QString &matricula, int numero, const QString &text);

    // The print ("Imprimir"); the kit is that of the term's "R" row, empty without one.
    bool imprime(const ReprintOptions &o, const IssueContext &c, QWidget *parent = nullptr, QString *error = nullptr);

    // What the last print used (for the window and tests).
    QString kitTermo() const { return m_kit; }
    QString contratoTermo() const { return m_contrato; }

private:
    QSqlDatabase m_db;
    TermData m_data;
    TermOutputState m_output;
    QString m_kit, m_contrato;
};

} // namespace tav::terms
