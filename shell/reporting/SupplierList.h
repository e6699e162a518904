#pragma once
// The main window's supplier list: the report `Fornecedores` and its spreadsheet
// export ("Relação de  Fornecedores" > "Imprimir" / "Exportar para Excel").
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace tav {
struct Session;
}

namespace tav::reporting {

// "NIF/INSCR EST" for a company in Portugal, "CNPJ/INSCR EST" otherwise.
QString tituloDocumentoFornecedor(const QString &pais);

// The suppliers in code order, as the report and the export read them.
class SupplierList {
public:
    explicit SupplierList(QSqlDatabase db) : m_db(std::move(db)) {}

    // The report (A4 landscape, three lines per supplier). When its read fails,
    // *error holds the database's message and the report is empty.
    report::Report relatorio(const Session &session, QString *error = nullptr) const;
    // The export of the suppliers' table: row 1 the column names, one row per supplier.
    sheet::ExportResult exportaPlanilha(const sheet::ExportOptions &options = {}) const;

    // Menu handlers: "Imprimir" asks first and previews; "Exportar para Excel" exports.
    bool imprimir(const Session &session, QWidget *parent = nullptr) const;
    sheet::ExportResult exportarParaExcel() const { return exportaPlanilha(); }

    static QStringList columns(); // the columns of `fornecedores`, in table order

private:
    QSqlDatabase m_db;
};

} // namespace tav::reporting
