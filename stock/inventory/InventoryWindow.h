#pragma once
// "Inventário de estoque" (TForm42): the inventory of one kind, as a report or a
// spreadsheet (ModoSaida "I" or "E").
#include "stock/inventory/StockInventory.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

namespace tav {

class InventoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit InventoryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    InventoryInputs inputs() const;
    StockInventory &inventory() { return m_inv; }

public slots:
    void imprime();
    void exportaParaPlanilha();
    void fecha();
    void localSaiu(); // the separate-locations box follows the location chosen

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gera(); // the build of the chosen kind, then the output of ModoSaida

    QSqlDatabase m_db;
    StockInventory m_inv;
    QButtonGroup *m_tipo = nullptr, *m_propria = nullptr, *m_consumo = nullptr;
    QComboBox *m_local = nullptr, *m_tipoMaterial = nullptr, *m_tipoUso = nullptr, *m_proprietario = nullptr;
    QCheckBox *m_cadaLocal = nullptr;
    QRadioButton *m_alfabetica = nullptr, *m_codigo = nullptr;
};

} // namespace tav
