#pragma once
// The purchase lines of tools or EPIs with their supplier, item and value, by
// supplier, item, contract, period, default location and material type: one bound
// SELECT, read page by page for the list and whole for the reports and the export.
#include "shell/reporting/ReportHeader.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <QVector>

namespace tav {
namespace report {
struct Report;
}

struct HistoryInputs {
    QString fornecedor, codigoItem, contrato; // texts contained, as typed
    QDate de, ate;                            // both included
    QString local = QStringLiteral("Todas as localizações");
    QString tipoMaterial = QStringLiteral("Todos os tipos de material");
    bool ferramentas = true; // "Ferramentas" (F, itens) or "EPI´s" (E, epi)
    bool agrupada = true;    // "Agrupada por fornecedor" or "Listagem simples para conferência"
};

// qAquis: the rows of the last Gerar, fetched a page at a time as the grid scrolls.
class PurchaseListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PurchaseListModel(QObject *parent = nullptr);
    void setQuery(QSqlDatabase db, const QString &sql, const QVariantMap &binds); // reads the first page
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    QVariant value(int row, const QString &field) const;
    static constexpr int kPage = 100;

    // The statement of a list whose pages sort only the line keys: `keys` selects the
    // Contador of the matching lines and ends in the list's ORDER BY; a page of those
    // keys is joined back to `purchaseTable` (as `a`), then to `joins`, for `columns`,
    // and only the page's own lines are sorted again by `orderBy`.
    static QString pagedByKeys(const QString &keys, const QString &columns, const QString &purchaseTable,
                               const QString &joins, const QString &orderBy);

private:
    bool readPage(QVector<QVector<QVariant>> *page);
    QSqlDatabase m_db;
    QString m_sql;
    QVariantMap m_binds;
    QVector<QVector<QVariant>> m_rows;
    bool m_atEnd = true;
};

class PurchaseHistory {
public:
    explicit PurchaseHistory(QSqlDatabase db) : m_db(std::move(db)) {}

    // The oldest and newest purchase date later than 01/01/1900 (both kinds); today
    // for both when there is none.
    std::pair<QDate, QDate> periodo() const;
    // Gerar: the statement of the inputs; the model shows its first page.
    void gerar(const HistoryInputs &in, PurchaseListModel *model) const;
    // The columns the SELECT gives, in order.
    static const QStringList &fields();

    // AquisicaoRel (grouped by supplier) or Aquisicao2 (plain), header lines set. When
    // its read fails, *error holds the database's message and the report is empty.
    report::Report relatorio(const HistoryInputs &in, QString *error = nullptr) const;
    static reporting::ReportKey chaveRelatorio(bool agrupada);
    sheet::ExportTable planilha(const HistoryInputs &in, const QString &empresa) const;
    // The whole quantity of the export: halves to the even neighbour.
    static double arredondaQtdade(double v);

private:
    // keysOnly: the Contador of the matching lines, in the list's order.
    QString select(const HistoryInputs &in, QVariantMap *binds, bool keysOnly = false) const;
    static QString orderBy(const HistoryInputs &in);
    QSqlDatabase m_db;
};

} // namespace tav
