#pragma once
// "RELAÇÃO DE BAIXAS EM ITENS DIVERSOS": the write-offs of a period (both dates
// included), of one supplier or of all, grouped by supplier with its total and a
// grand total. The rows come from one statement with the names joined.
#include "platform/report/Report.h"
#include "shell/reporting/ReportHeader.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace tav::returns::misc {

inline const QString kTodosFornecedores = QStringLiteral("Todos os fornecedores");

struct ReportFilter {
    QDate de, ate;          // an invalid date selects nothing
    QString fornecedor = kTodosFornecedores; // a supplier's name, or every supplier
};

class WriteOffReport {
public:
    explicit WriteOffReport(QSqlDatabase db) : m_db(std::move(db)) {}

    // "Todos os fornecedores" and every supplier's name, by name.
    QStringList supplierChoices();
    // filtro and the layout of Relato; the header is added by the report header rule.
    report::Report build(const ReportFilter &filter, QString *error = nullptr);
    static reporting::ReportKey key();

private:
    QSqlDatabase m_db;
};

} // namespace tav::returns::misc
