#pragma once
// What the custody printouts lay out alike: a report's name, orientation and header
// lines, columns laid from the left one after the other, a total under a column;
// the employee and period conditions of their statements; and the texts the
// printouts keep in the first row of a table (the check-list's term, the company's
// report footer), read and saved.
#include "platform/report/Report.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariantMap>

namespace tav::custody {

report::Report relatorioDe(const QString &nome, QPageLayout::Orientation orientacao, const QStringList &linhas);

// Columns laid from the left, each espaco mm after the previous one.
struct Colunas {
    report::Section &s;
    double espaco;
    double x = 0;
    // A heading and the field under it (an empty field: the heading alone), w wide;
    // gives the column's left edge.
    double add(const QString &titulo, const QString &campo, double w, report::Align a = report::Align::Left,
               report::Format f = report::Format::Text);
};

// A sum of campo under its column (x, w), its label larguraRotulo wide at its left.
report::Total totalDe(const QString &campo, double x, double w, report::Format f, const QString &rotulo,
                      double larguraRotulo);

// The band closing a one-employee printout (check-list, EPI history): the
// observations box, caixa mm high, with aviso on its second line; three date lines
// at yData, the first quem.size() of them over a signature line at yLinha and the
// name under it; then rodape under them.
struct Assinaturas {
    double caixa, yData, yLinha;
    QString aviso;
    QStringList quem;
    QString rodape;
};
report::Band bandaAssinaturas(double altura, const Assinaturas &a);

// A date bound to a statement: a missing one as a null date.
QVariant dataOuNula(const QDate &d);

// " AND coluna = :matricula", bound, when matricula is not empty (empty: everyone).
void condicaoMatricula(QString *sql, QVariantMap *binds, const QString &coluna, const QString &matricula);
// " AND coluna >= :de AND coluna <= :ate" when porPeriodo, a missing date bound as
// a null date.
void condicaoPeriodo(QString *sql, QVariantMap *binds, const QString &coluna, bool porPeriodo, const QDate &de,
                     const QDate &ate);

// The first column of the first row a statement gives; empty when it has none, and
// *error when it failed.
QString textoGuardado(QSqlDatabase db, const QString &sql, QSqlError *error);

// Saves texto in coluna of the first row of the table (its dataset named nome, in
// the order of ordem), that column alone, when it differs. With no row: semLinha
// empty fails as the dataset says; otherwise an empty text is nothing refused and
// any other is refused with semLinha.
bool guardaTexto(QSqlDatabase db, const QString &nome, const QString &tabela, const QString &ordem,
                 const QString &coluna, const QString &texto, const QString &semLinha, QString *error);

} // namespace tav::custody
