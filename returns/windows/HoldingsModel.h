#pragma once
// One of the return screen's lists: the rows held of one kind, read a page at a
// time as the grid scrolls (HoldingsQuery), with the row count for the tab.
#include "returns/core/HoldingsQuery.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>

namespace tav::returns {

class HoldingsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    HoldingsModel(QSqlDatabase db, const ItemKind &kind, QObject *parent = nullptr);

    // Reads the first page for the employee (kTodos: every employee) and the count.
    void reload(const QString &matricula);
    const ItemKind &kind() const { return m_kind; }
    qint64 total() const { return m_total; }
    const HoldingRow &at(int row) const { return m_rows.at(row); }
    // The row of the custody counter, reading further pages while needed; -1 when absent.
    int rowOf(int contador);
    static int pageSize() { return 100; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    enum Col { Matricula, Nome, Data, Hora, Codigo, Item, Qtdade, Padrao, VU, DiasUso, Resta, Termo, Recibo, CA,
               DtVctoCA, Unid, Contrato, Uso, Motivo, Patrimonio, Local };
    QList<Col> m_cols;
    QStringList m_titles;
    HoldingsQuery m_query;
    const ItemKind &m_kind;
    QString m_matricula;
    QList<HoldingRow> m_rows;
    qint64 m_total = 0;
    bool m_atEnd = true;
};

} // namespace tav::returns
