#pragma once
// The panel "VENDA DO ITEM" of the misc-item registry: the sale of the current unit,
// the item's sales and the buyer's vouchers. It records through sales::Sales and
// holds no SQL; the registry window opens it with "Venda" and refreshes its units
// when `changed` is emitted.
#include "registries/miscitems/Sales.h"

#include <QFrame>
#include <QHash>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tav {
class RowsModel;
class SupplierPanel;

class SalePanel : public QFrame {
    Q_OBJECT
public:
    explicit SalePanel(QSqlDatabase db, QWidget *parent = nullptr);

    // "Venda": the unit's sale read-only when it has one, else a new sale with the
    // defaults, editable.
    void open(const QString &codigo, const QString &nomeItem, const QString &patrimonio, double ultimoValor);
    void registra();
    void exclui();
    void fecha();
    // A row of "VENDA DESTE ITEM" chosen: a sale being entered is dropped.
    void showSale(int row);

    bool entering() const { return m_entering; }
    const sales::Sale &sale() const { return m_sale; }
    QWidget *control(const QString &name) const { return m_controls.value(name); }
    QTableView *salesGrid() const { return m_salesGrid; }
    QTableView *vouchersGrid() const { return m_vouchersGrid; }

signals:
    void changed(); // a sale registered or deleted: the units' statuses moved
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *edit(const QString &name) const;
    void setEntering(bool on);
    void loadFields(const sales::Sale &s);
    bool readFields(QString *message);
    void listSales();
    void listVouchers(const QString &matricula);
    void matriculaLeft();
    void fornecedorLeft();

    QSqlDatabase m_db;
    sales::Sales m_sales;
    sales::Sale m_sale;
    QList<sales::Sale> m_rows;
    bool m_entering = false;
    QString m_nomeItem;
    QHash<QString, QWidget *> m_controls;
    RowsModel *m_salesModel = nullptr, *m_vouchersModel = nullptr;
    QTableView *m_salesGrid = nullptr, *m_vouchersGrid = nullptr;
    SupplierPanel *m_suppliers = nullptr;
};

} // namespace tav
