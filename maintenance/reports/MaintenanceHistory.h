#pragma once
// The maintenance history: every event of `histmanut` (sent, back to stock, written
// off), listed by firm, period, event, kind, item and asset number; corrected in
// place; printed grouped by firm; exported; and a row copied back into the items in
// maintenance. The copy holds nothing out of stock (its DataSaida is filled), so
// taking it back later moves no stock.
#include "data/ItemKind.h"
#include "maintenance/reports/Listings.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <optional>

namespace tav::maintenance {

struct HistoryFilter {
    QString fornecedor = QStringLiteral("Todos os fornecedores"); // "Todos..." : any firm
    QDate inicio, fim;           // both valid: DataEntrada between them
    bool irrecuperaveis = true;  // "Envios para irrecuperável"
    bool retornos = true;        // "Retornos ao estoque"
    bool envios = true;          // "Transferências para a manutenção"
    QChar tipo;                  // 'F', 'E', 'I'; null: every kind
    QString codigo = QStringLiteral("00000000");
    QString patrimonio;          // as typed: a leading blank adds no condition
    bool porCodigo = false;      // order "Código do item" instead of "Fornecedor"
};

// The listed columns of histmanut.
using HistoryColumn = ListColumn;
const QVector<HistoryColumn> &historyColumns();

struct HistoryRow {
    int contador = 0;
    QVector<QVariant> values; // in historyColumns() order
    QString unidade, empregado, defeito, servtroca;
};

class MaintenanceHistory {
public:
    explicit MaintenanceHistory(QSqlDatabase db) : m_db(std::move(db)) {}

    // Old rows get their event and date: a null Motivo is a sending, a null DataSaida
    // its DataEntrada. How many rows changed (0 on a second opening).
    int normalise();
    // One bound statement; an empty list on a failure. The long texts (Defeito,
    // servtroca) are read only withTexts, for the report and the export: the grid
    // does not show them, and reading them for every row is most of the time.
    // With limit > 0 only that many rows from offset, in the same order: the window
    // reads a long history page by page as its grid scrolls.
    QVector<HistoryRow> filter(const HistoryFilter &f, bool withTexts = false, int limit = 0, int offset = 0) const;
    // A correction typed in the grid: `column` of historyColumns(). false when the
    // row is gone or the column is not editable.
    bool saveCell(int contador, int column, const QVariant &value, QString *error = nullptr);
    // Copies the history row into `manutencao`; nothing else changes.
    bool copyBack(int contador, QString *error = nullptr);

    // The item's name in the catalogue of its kind; nullopt when it is not there.
    std::optional<QString> itemName(const ItemKind &kind, const QString &codigo) const;

    // The report "Relato" of the listed rows (header filled by the caller).
    static report::Report buildReport(const QVector<HistoryRow> &rows, const QString &periodo, bool mostraDefeito);

private:
    QSqlDatabase m_db;
};

} // namespace tav::maintenance
