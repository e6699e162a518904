/*
 * Declares a table model whose rows are handed over whole and whose cells cannot be edited through
 * it. The titles given to the constructor fix the number of columns, whatever the length of the
 * rows. Alignment and header fonts are stored by column number, so they outlive a change of rows.
 */
#pragma once
// A read-only grid model over rows already in memory (the pickers' lists).
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVector>

namespace tav {

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QStringList headers, QObject *parent = nullptr);

    void setRows(QVector<QVector<QVariant>> rows);
    // Sends no signal, so it is best called before the view is shown; naming a column twice does
    // no harm.
    void setRightAligned(int column) { m_rightAligned << column; }
    QVariant cell(int row, int column) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role) override;

private:
    QStringList m_headers;
    QVector<QVector<QVariant>> m_rows;
    QList<int> m_rightAligned;
    QHash<int, QVariant> m_headerFonts;
};

} // namespace tav
