#pragma once
// The forwarding document (TForm24): the responsibility terms of tools and EPIs sent
// on in one bundle, their items with the quantity summed over the bundle (one grouped
// statement per kind, whatever the order of the custody rows), and the report "Relato"
// of window 24.
#include "platform/report/Report.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav::terms {

struct ChosenTerm {
    int termo = 0;
    QChar tipo;       // 'F' or 'E'
    QString empregado;
};

struct ForwardLine {
    QString codigo, nome;
    QChar tipo;
    double quantidade = 0;
};

class Forwarding {
public:
    explicit Forwarding(QSqlDatabase db) : m_db(db) {}

    // Adds the term typed; the message for the user when it is refused.
    bool adiciona(const QString &typed, QChar tipo, QString *message);
    void remove(int termo, QChar tipo);
    void limpa() { m_terms.clear(); }
    const QVector<ChosenTerm> &termos() const { return m_terms; } // by Termo

    // The item lines of the chosen terms, by code then kind.
    QVector<ForwardLine> linhas(bool *ok = nullptr);
    // The document; header texts filled by the caller (the header rule).
    report::Report relatorio(const QVector<ForwardLine> &lines) const;

private:
    QSqlDatabase m_db;
    QVector<ChosenTerm> m_terms;
};

} // namespace tav::terms
