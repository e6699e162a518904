#pragma once
// "Histórico de compras ferramentas e EPIs" (TForm33): the purchase lines of tools
// or EPIs by the filters, listed at every change, printed grouped by supplier or
// plain, and exported.
#include "stock/history/PurchaseHistory.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTableView;

namespace tav {

class PurchaseHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit PurchaseHistoryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    HistoryInputs inputs() const;
    PurchaseListModel *model() const { return m_model; }

public slots:
    void gerar();
    void escolheItem();
    void imprime();
    void exporta();

private:
    QSqlDatabase m_db;
    PurchaseHistory m_history;
    PurchaseListModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QLineEdit *m_fornecedor = nullptr, *m_item = nullptr, *m_contrato = nullptr, *m_de = nullptr, *m_ate = nullptr;
    QComboBox *m_local = nullptr, *m_tipoMaterial = nullptr, *m_tipoItem = nullptr, *m_relacao = nullptr;
};

} // namespace tav
