#pragma once
// "Lançamento de compras para o estoque" (TForm133): the invoice headers, the three
// line lists of the invoice on screen with its total, the header changes that carry
// into the lines, line corrections and deletions, the document and the printout.
#include "purchasing/purchases/core/PurchaseInvoice.h"

#include <QWidget>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav {
class RowsModel;
class SupplierPanel;
} // namespace tav

namespace tav::purchases {

class HeadersModel;

class InvoiceWindow : public QWidget {
    Q_OBJECT
public:
    explicit InvoiceWindow(QSqlDatabase db, QWidget *parent = nullptr);

    const std::optional<NotaCompra> &current() const { return m_current; }
    const InvoiceLines &lines() const { return m_lines; }
    QLineEdit *notaEdit() const { return m_nf; }
    QLineEdit *fornecedorEdit() const { return m_forn; }
    QLineEdit *dataEdit() const { return m_data; }
    QLineEdit *caminhoEdit() const { return m_caminho; }
    QLabel *totalLabel() const { return m_total; }
    QPushButton *lockButton() const { return m_lock; }
    QTableView *linesGrid(const ItemKind &k) const;
    QString documentFolderPath() const { return m_docFolder; }
    QFrame *editPanel() const { return m_editPanel; }

public slots:
    void novaCompra();
    void toggleLock();
    void excluiCompra();
    void localizaCompra();
    void move(int step);
    void imprime();
    void notaLeft();
    void fornecedorLeft();
    void dataLeft();
    void openLineWindow(const QString &name);
    void editLine(const ItemKind &kind);
    void closeEditPanel();
    void deleteLine(const ItemKind &kind);
    void ver();
    void obter();
    void escolheArquivo();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void showHeader(const std::optional<NotaCompra> &h);
    void loadLines();
    void fillGrid(const ItemKind &kind);
    void setLocked(bool locked);
    bool postHeader(); // false when the header was refused (the message shown)
    void selectCurrentHeader();
    NotaCompra fromFields() const;
    void reloadHeaders();
    void carregaPedidosNota();
    void applyFilter();
    int selectedLine(const ItemKind &kind) const;

    QSqlDatabase m_db;
    PurchaseInvoice m_invoice;
    std::optional<NotaCompra> m_current;
    bool m_isNew = false;
    bool m_locked = true;
    bool m_busy = false;
    InvoiceLines m_lines;
    HeaderFilter m_filter;
    QString m_filterName;
    QString m_docFolder;
    bool m_panelForFilter = false;
    const ItemKind *m_editKind = nullptr;
    int m_editContador = 0;

    QLineEdit *m_nf, *m_forn, *m_data, *m_doc, *m_vencto, *m_caminho;
    QLabel *m_fornNome, *m_total, *m_banner;
    QComboBox *m_pedido, *m_contrato;
    QPushButton *m_fornChoose, *m_fornReg, *m_contratoReg, *m_clearDoc, *m_chooseDoc, *m_obter, *m_ver;
    QPushButton *m_nova, *m_lock, *m_exclui, *m_localiza, *m_porPedido, *m_prev, *m_next, *m_imprime, *m_fecha;
    QList<QPushButton *> m_lineButtons; // add, edit, delete per kind
    QTabWidget *m_pages, *m_kinds;
    QTableView *m_headersGrid;
    HeadersModel *m_headers;
    QTableView *m_grids[3];
    RowsModel *m_models[3];
    QLineEdit *m_filterForn, *m_filterDate;
    SupplierPanel *m_supplierPanel;
    // The edit panel of a saved line.
    QFrame *m_editPanel;
    QLabel *m_editTitle, *m_editInfo;
    QComboBox *m_eContrato, *m_ePedido, *m_eFabricante, *m_eLocal;
    QLineEdit *m_eValor, *m_eQtd, *m_eCA, *m_eDataca, *m_eNfRemessa, *m_eDevolucao;
    QLabel *m_eCALabel, *m_eDatacaLabel, *m_eNfLabel, *m_eDevLabel;
};

} // namespace tav::purchases
