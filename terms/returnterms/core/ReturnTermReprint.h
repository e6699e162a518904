#pragma once
// The reprint of a return term (TForm12) from what its issue left: the employee's
// "D" register rows per kind, the history rows of the term (EPIs histepi, tools
// histdev, misc items the stamped devolveinsumos rows) with their stored days and
// daily totals, the documents and ticket of the issue, and the observation stored
// on that term's register row only. It takes no number and records nothing else.
#include "terms/returnterms/core/ReturnTermIssue.h"

namespace tav::terms {

struct ReturnRegisterRow {
    int numero = 0;
    QDate data;
    QString observacoes;
};

struct ReturnReprintOptions {
    Kind kind = Kind::Epi;
    ReturnTermType type = ReturnTermType::Standard;
    QString title;          // the [Titulo] title of the kind and type
    bool ticket = false;
    int numero = 0;
    QString matricula;      // the padded number typed
    QString observacoes;    // as typed
    HiddenFields hidden;
    bool semVale = false;
    bool showValue = false;
};

class ReturnTermReprint {
public:
    explicit ReturnTermReprint(QSqlDatabase db);

    ReturnTermOutput &output() { return m_output; }

    QVector<ReturnRegisterRow> listaTermos(Kind kind, const QString &matricula, bool *ok = nullptr);
    bool registerRow(Kind kind, const QString &matricula, int numero, ReturnRegisterRow *row);
    // The term's rows: by their key (EPIs, tools), by Contrato (misc items).
    QVector<ReturnLine> historyLines(Kind kind, int numero, const QString &matricula, bool *ok = nullptr);
    // The observation, line breaks removed, on the employee's "D" row of that number.
    bool gravaObservacao(Kind kind, const QString &matricula, int numero, const QString &text);
    // "Imprimir": the document or ticket; then the observation stored.
    bool imprime(const ReturnReprintOptions &o, const IssueContext &c, QWidget *parent = nullptr,
                 QString *error = nullptr);

    QString contratoTermo() const { return m_contrato; }

private:
    QSqlDatabase m_db;
    ReturnTermData m_data;
    ReturnTermOutput m_output;
    QString m_contrato;
};

} // namespace tav::terms
