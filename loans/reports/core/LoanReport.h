#pragma once
// The loan report of TForm108: its filters read from the window's choices into the
// movements query, `Relato` (entity and holder groups, each kept together on a page)
// and the workbook of every loan listed. A build reads in one consistent view and
// stops at the first failed statement with the database's text: nothing printed,
// nothing exported.
#include "loans/core/LoanQueries.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::loans {

// The window's filters as it shows them.
struct LoanReportChoice {
    QDate de, ate;
    bool byReturnDate = false;      // "Data devolução"; else "Data entrega"
    const ItemKind *kind = nullptr; // "Todos": nullptr
    QString entidade = QStringLiteral("Todas as entidades"); // "001 Alfa"
    QString titular = QStringLiteral("Todos os titulares");  // "001 00000012 Rui"
    QString item = QStringLiteral("Todos os itens");          // "00000001 Furadeira"
};

// The combos' texts carry their codes at fixed places: the entity's first 3
// characters; the holder's entity (1-3) and number (5-12); the item's first 8.
MovementFilter loanReportFilter(const LoanReportChoice &choice);
// "Período : ...", "Entidade : ...", "Titular: ...", "Tipo : ...", "Item : ...".
QStringList relatoLines(const LoanReportChoice &choice);
// The kind's "all" entry of the item combo.
QString allItemsEntry(const ItemKind *kind);

// `Filtro`, read whole in one snapshot; false with the database's text.
bool readLoanReport(QSqlDatabase db, const LoanReportChoice &choice, QList<LoanLine> *rows, QString *error);

// `Relato` over the rows, in their order; its header (title, code, company, logo)
// is the window's, by the header rule.
report::Report buildRelato(const QList<LoanLine> &rows, const QStringList &lines);

// "Exporta Excel": rows 1-6 (the first company, "Tavelmor", "REGISTRO DE EMPRÉSTIMOS",
// the kind, a blank row, the 16 headings), then one typed row per loan; an unset or
// zero value leaves its cell blank.
sheet::ExportTable loanExportTable(const QList<LoanLine> &rows, const QString &firstCompany, const ItemKind *kind);

inline QString noMovementMessage() { return QStringLiteral("Nenhum movimento para esta seleção"); }

} // namespace tav::loans
