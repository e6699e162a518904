#pragma once
// A read-only grid over rows a report build read: each column names its field and
// how it shows (dates dd/mm/yyyy, times HH:mm, plain numbers, money).
#include "shell/reporting/ReportBuild.h"

#include <QAbstractTableModel>
#include <QVector>

namespace tav::custody {

struct RowsColumn {
    enum Mostra { Texto, Data, Hora, Numero, Dinheiro };
    QString titulo, campo;
    Mostra mostra = Texto;
};

class RowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RowsModel(QVector<RowsColumn> columns, QObject *parent = nullptr);

    void setRows(const reporting::Linhas &rows);
    void clear();
    const reporting::Linhas &rows() const { return m_rows; }
    const QVector<RowsColumn> &columns() const { return m_columns; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    static QString texto(const QVariant &v, RowsColumn::Mostra m);

private:
    QVector<RowsColumn> m_columns;
    QVector<int> m_index; // column of each field in the rows; -1: none
    reporting::Linhas m_rows;
};

} // namespace tav::custody
