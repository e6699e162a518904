#pragma once
// "Registra compra pelo pedido" (TForm159): the open lines of one order received into
// the current invoice, with the quantity, price, location and units of each.
#include "data/pickers/RowsModel.h"
#include "purchasing/purchases/core/OrderReceipt.h"

#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace tav::purchases {

class OrderReceiptWindow : public QDialog {
    Q_OBJECT
public:
    explicit OrderReceiptWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *pedidoEdit() const { return m_pedido; }
    QList<OrderLine> &lines() { return m_lines; }
    QTableView *grid() const { return m_grid; }
    QFrame *linePanel() const { return m_linePanel; }
    QLabel *supplierWarning() const { return m_warning; }
    QLineEdit *recebidoEdit() const { return m_recebido; }
    QComboBox *localBox() const { return m_local; }

public slots:
    void carrega();
    void openLine(int row);
    bool applyLine(); // false: a field refused (message shown), the line unchanged
    void recebidoLeft();
    void registra();
    void geraPatrimonio();

private:
    void fillGrid();
    void showLine();
    void showUnit();
    void storeUnit();

    QSqlDatabase m_db;
    OrderReceipt m_receipt;
    std::optional<NotaCompra> m_nota;
    QList<OrderLine> m_lines;
    int m_row = -1;
    OrderLine m_edit;
    int m_unit = -1;

    QLineEdit *m_pedido;
    QTableView *m_grid;
    RowsModel *m_model;
    QFrame *m_linePanel;
    QLabel *m_lCodigo, *m_lNome, *m_lQtd, *m_lFornecido, *m_warning, *m_caLabel, *m_datacaLabel;
    QLineEdit *m_valor, *m_recebido, *m_data, *m_ca, *m_dataca;
    QComboBox *m_local, *m_fabricante;
    QPushButton *m_unitsButton;
    QFrame *m_unitPanel;
    QLabel *m_unitPos;
    QLineEdit *m_uPat, *m_uDesc, *m_uGar;
    QPlainTextEdit *m_uObs;
};

} // namespace tav::purchases
