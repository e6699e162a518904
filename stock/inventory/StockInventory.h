#pragma once
// The inventory of one item kind: for every item and storage location the quantity
// in stock, in maintenance and in the hands of employees, valued at the item's
// last purchase value. Built by a few grouped statements per kind, whatever the
// number of items.
#include "data/ItemKind.h"
#include "shell/reporting/ReportHeader.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

namespace tav {
namespace report {
struct Report;
}

struct InventoryInputs {
    enum class Ownership { Own, Rented, Both };
    enum class Consumption { OnlyConsumable, OnlyNonConsumable, Both };
    const ItemKind *kind = &itemkind::epis();
    QString local = QStringLiteral("Todas as localizações");
    bool cadaLocal = true; // "Considerar cada local em separado", with all locations
    QString tipoMaterial = QStringLiteral("Todos os tipos de material");
    QString tipoUso = QStringLiteral("Todos os tipos de uso");
    QString proprietario = QStringLiteral("Todos os proprietários");
    Ownership propria = Ownership::Both;
    Consumption consumo = Consumption::Both;
    bool alfabetica = true; // else by code
};

struct InventoryRow {
    QString codigo, nome, localizacao, tipoMaterial, tipoDeUso, propria, nompropria, unidade;
    int vidaUtil = 0;
    double minimo = 0, maximo = 0, qtEstoque = 0, qtManutencao = 0, qtPoder = 0, precoBase = 0;
    double total() const { return qtManutencao + qtEstoque + qtPoder; }
};

class StockInventory {
public:
    explicit StockInventory(QSqlDatabase db) : m_db(std::move(db)) {}

    // The build of the chosen kind, in the chosen order. False (*error) when the
    // stock selection failed; a failing sum counts as 0.
    bool build(const InventoryInputs &in, QString *error = nullptr);
    const QVector<InventoryRow> &rows() const { return m_rows; }
    int statementsLastBuild() const { return m_statements; }

    // EstoqueEPI, EstqFerramenta, EstoqInsumos.
    report::Report relatorio(const InventoryInputs &in) const;
    static reporting::ReportKey chaveRelatorio(const ItemKind &kind);
    // The spreadsheet: 17 columns, 16 for misc items (no owner).
    sheet::ExportTable planilha(const InventoryInputs &in, const QString &empresa) const;
    // QtEstoque's colour: red below the minimum, green above the maximum (green wins).
    static QColor corEstoque(double qt, double minimo, double maximo);

private:
    QSqlDatabase m_db;
    QVector<InventoryRow> m_rows;
    int m_statements = 0;
};

} // namespace tav
