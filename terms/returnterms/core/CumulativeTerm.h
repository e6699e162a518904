#pragma once
// The cumulative terms (TForm16, TForm162, TForm165): everything of one kind supplied
// to an employee, from the delivery history, for one employee or for every active
// employee of a period. Dates are compared as a range (Data >= d1 AND Data < d2 + 1
// day) so the indexes serve; employees left out of the collective term are filtered in
// the statement. One group per employee: a page of its own, its own page numbers, its
// company, term text and the five boxes; the running number goes on.
#include "platform/report/Report.h"
#include "terms/core/TermDocument.h"

namespace tav::terms {

struct CumulativeKind {
    Kind kind;
    QString window, caption, countCaption, reportName, textColumn, headerName, defaultTitle, codigoFixo,
        designedTitle, titleKey, descHeading;
    int headerNumero = 0;
    bool ca = false;
};
const CumulativeKind &cumulativeKind(Kind kind);

struct CumulativeLine {
    QString matricula, codigo, nomeItem, unidade, patrimonio, motivo, ca;
    QDate data;
    QTime hora;
    double quantidade = 0;
    QVariant numeroTermo;
};

struct CumulativePeriod {
    bool all = true;
    QDate from, to;
};

class CumulativeTerm {
public:
    explicit CumulativeTerm(QSqlDatabase db) : m_db(db) {}

    int contagem(Kind kind, const QString &matricula, const CumulativePeriod &p);
    // By Matricula, Data, Codigo.
    QVector<CumulativeLine> individual(Kind kind, const QString &matricula, const CumulativePeriod &p, bool *ok = nullptr);
    QVector<CumulativeLine> coletivo(Kind kind, const QDate &from, const QDate &to, bool *ok = nullptr);

    // The document: each employee with the company of his own (the main one when he
    // has none) and its term text.
    report::Report relatorio(Kind kind, const QVector<CumulativeLine> &lines, const QString &mainCompany,
                             const HiddenFields &hidden, const QString &periodLine, bool portugal);

private:
    QSqlDatabase m_db;
};

} // namespace tav::terms
