#pragma once
// One of the return screen's lists: the rows held of one kind, read a page at a
// time as the grid scrolls (HoldingsQuery), with the row count for the tab.
#include "returns/core/HoldingsQuery.h"
#include "returns/windows/PagedListModel.h"

#include <QSqlDatabase>

namespace tav::returns {

class HoldingsModel : public PagedListModel<HoldingRow> {
    Q_OBJECT
public:
    HoldingsModel(QSqlDatabase db, const ItemKind &kind, QObject *parent = nullptr);

    // Reads the first page for the employee (kTodos: every employee) and the count.
    void reload(const QString &matricula);
    const ItemKind &kind() const { return m_kind; }
    qint64 total() const { return m_total; }
    // The row of the custody counter, reading further pages while needed; -1 when absent.
    int rowOf(int contador);

    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::optional<QList<HoldingRow>> pageAfter(const HoldingRow &last) override;

    enum Col { Matricula, Nome, Data, Hora, Codigo, Item, Qtdade, Padrao, VU, DiasUso, Resta, Termo, Recibo, CA,
               DtVctoCA, Unid, Contrato, Uso, Motivo, Patrimonio, Local };
    QList<Col> m_cols;
    HoldingsQuery m_query;
    const ItemKind &m_kind;
    QString m_matricula;
    qint64 m_total = 0;
};

} // namespace tav::returns
