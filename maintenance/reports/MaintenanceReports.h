#pragma once
// The items in maintenance as the reports see them: the open rows of `manutencao`
// filtered by period, kind, item, firm and asset number, corrected in place, listed
// by firm, and the forwarding and return notes of one firm.
//
// A row without DataSaida holds its Quantidade out of stock at its Local; a row with
// DataSaida holds nothing. A correction that changes what a row holds (Quantidade,
// Codigo, Tipo, DataSaida) books the difference through the stock service in the
// same transaction (the old item back in, the new one out), so the later return
// stays exact.
#include "data/ItemKind.h"
#include "maintenance/reports/Listings.h"
#include "maintenance/sending/MaintenanceRecorder.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tav::maintenance {

struct ReportsFilter {
    QDate entradaInicio, entradaFim; // start valid: DataEntrada between them
    QDate retornoInicio, retornoFim; // start valid: DataSaida between them
    QChar tipo;                      // 'F', 'E', 'I'; null: every kind
    QString codigo = QStringLiteral("00000000");
    QString fornecedor = QStringLiteral("Todos os fornecedores");
    QString patrimonio;              // as typed: a leading blank adds no condition
};

// The grid's columns of manutencao.
using ReportsColumn = ListColumn;
const QVector<ReportsColumn> &reportsColumns();

// The firm's address block, from the supplier whose Nome is the row's NomeFirma.
struct FirmBlock {
    QString telefone, endereco, bairro, cidade, cep, cnpj, fax, estado, inscricao, email;
};

struct ReportsRow {
    int cont = 0;
    QVector<QVariant> values; // in reportsColumns() order
    QString unidade, local, defeito, servtroca;
    FirmBlock firma;
    int anexos = 0; // attachment paths that are set
};

class MaintenanceReports {
public:
    explicit MaintenanceReports(QSqlDatabase db) : m_db(std::move(db)) {}

    // Filtro: one bound statement; empty on a failure.
    QVector<ReportsRow> filter(const ReportsFilter &f) const;
    // A correction typed in the grid, `column` of reportsColumns(). Refused (and
    // nothing written) when the row is gone or changed meanwhile, the value is not
    // valid, or the stock cannot follow it.
    Outcome saveCell(int cont, int column, const QVariant &value);
    // Double click: the supplier text becomes the row's firm.
    Outcome setFirm(int cont, const QString &firma);

    std::optional<QString> itemName(const ItemKind &kind, const QString &codigo) const;

    // "Itens encaminhados = 3  com 2 anexos."
    static QString summary(const QVector<ReportsRow> &rows);

    // rManutencao: the list by firm.
    static report::Report listReport(const QVector<ReportsRow> &rows, const QString &periodo);
    struct CompanyBlock {
        QString nome, endereco, bairro, cidade, estado, cnpj;
    };
    // rEncaminha and rDevolve. portugal: the firm block reads "NIF" and "Local".
    static report::Report forwardingNote(const QVector<ReportsRow> &rows, const CompanyBlock &company,
                                         const QString &observacoes, bool portugal);
    static report::Report returnNote(const QVector<ReportsRow> &rows, const QString &observacoes, bool portugal);

    // The company's address for the forwarding note: the first company row by name.
    CompanyBlock company() const;

private:
    QSqlDatabase m_db;
};

} // namespace tav::maintenance
