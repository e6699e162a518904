#pragma once
// The exchange grid `Tbltrocas` over the loaded rows: the clerk edits the useful
// life, the exchange date and time, Trocar and Retorna; rows due today or earlier
// are drawn red. Leaving the useful life recomputes the exchange date.
#include "returns/exchange/Exchange.h"

#include <QAbstractTableModel>
#include <functional>

namespace tav::returns {

class ExchangeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Tipo, Codigo, Nome, Data, NumeroResp, CA, DtVenceCA, DtDevolver, DtVenceVU, VidaUtil, Quantidade,
                  DtEntrega, HoraEntrega, Trocar, Retorna, ColumnCount };
    explicit ExchangeModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setRows(QVector<ExchangeRow> rows);
    const QVector<ExchangeRow> &rows() const { return m_rows; }
    // A bulk helper or the edit panel changes the rows in place.
    void update(const std::function<void(QVector<ExchangeRow> &)> &change);
    void setRow(int row, const ExchangeRow &value);

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows.size(); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : ColumnCount; }
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static QString dateText(const QDate &d);
    static QDate parseDate(const QString &text); // "dd/mm/yyyy"; invalid when blank or impossible
    static double parseNumber(const QString &text, bool *ok = nullptr); // "," or "." as the decimal point
    static QString numberText(double v);

private:
    QVector<ExchangeRow> m_rows;
};

} // namespace tav::returns
