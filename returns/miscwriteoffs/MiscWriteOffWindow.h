#pragma once
// TForm119, "Baixa de itens diversos": the holdings of employees, the stock and the
// write-offs made, in three tabs; the employee write-off panel with its working
// list and row editor, the write-off from stock, the supplier search panels and the
// report window TForm120. The statements are in MiscWriteOffs.
#include "returns/miscwriteoffs/MiscWriteOffs.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav {
class SupplierPanel;
}

namespace tav::returns::misc {

class WorkListModel;

class MiscWriteOffWindow : public QDialog {
    Q_OBJECT
public:
    explicit MiscWriteOffWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~MiscWriteOffWindow() override;

    // Handlers, callable as the clerk's actions.
    void prepareSelected();   // "Dar baixa na selecionada" (employee tab)
    void prepareEmployee();   // "Baixar da matrícula" / "Baixar de uma matrícula"
    void leaveCodigo();       // Edit1Exit
    void leaveMatricula();    // MaskEdit1Exit
    void leaveSupplier(QLineEdit *code, QLabel *name); // Edit6Exit / Edit10Exit
    void filtra();
    void totaliza();
    void enterDocuments();    // ComboBox1Enter
    void leaveDocuments();    // ComboBox1Exit
    void leaveNfRemessa();    // Edit2Exit
    void editRow(int row);    // double click on the working list
    void saveRowEditor(bool hide); // the row editor's fields into its row
    void importValue();       // "Importa valor unitário da última compra."
    void baixar();            // "Baixar" of the employee write-off
    void prepareStock();      // "Dar baixa na selecionada" (stock tab)
    void baixarEstoque();     // "Baixar" of the write-off from stock
    void openReport();        // "Emitir relação de itens baixados"

    const QList<WorkRow> &workRows() const { return m_rows; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *holdingsGrid() const { return m_holdingsGrid; }
    QTableView *stockGrid() const { return m_stockGrid; }
    QTableView *workGrid() const { return m_workGrid; }
    QGroupBox *employeePanel() const { return m_empPanel; }
    QGroupBox *stockPanel() const { return m_stockPanel; }
    QFrame *rowEditor() const { return m_editor; }
    SupplierPanel *supplierPanel(bool stock) const { return stock ? m_stockSuppliers : m_empSuppliers; }

private:
    void buildHoldingsTab();
    void buildStockTab();
    void buildWrittenOffTab();
    QWidget *tabButtons(QWidget *page, bool employeeTab, bool stockTab);
    void refreshLists();
    void prepareFromHoldings(bool everyItem); // the panel over the current holding: its item or all
    QHBoxLayout *panelButtons(QGroupBox *panel, const char *go, const char *hide, void (MiscWriteOffWindow::*baixa)());
    void wireSupplier(QLineEdit *code, QLabel *name, QPushButton *search, SupplierPanel *panel);
    int currentRow(QTableView *grid) const;

    QSqlDatabase m_db;
    MiscWriteOffs m_w;
    QList<WorkRow> m_rows;
    int m_editRow = -1;

    QTabWidget *m_tabs = nullptr;
    QTableView *m_holdingsGrid = nullptr, *m_stockGrid = nullptr, *m_writtenGrid = nullptr;

    // Employee write-off.
    QGroupBox *m_empPanel = nullptr;
    QLineEdit *m_codigo = nullptr, *m_matricula = nullptr, *m_fornecedor = nullptr, *m_nf = nullptr, *m_total = nullptr;
    QLabel *m_nomeItem = nullptr, *m_nomeEmpregado = nullptr, *m_nomeFornecedor = nullptr;
    QDateEdit *m_data = nullptr;
    QComboBox *m_motivo = nullptr, *m_documento = nullptr;
    QTableView *m_workGrid = nullptr;
    WorkListModel *m_workModel = nullptr;
    SupplierPanel *m_empSuppliers = nullptr;

    // Row editor.
    QFrame *m_editor = nullptr;
    QLabel *m_edMatricula = nullptr, *m_edCodigo = nullptr;
    QLineEdit *m_edBaixar = nullptr, *m_edValor = nullptr, *m_edNf = nullptr, *m_edDoc = nullptr;

    // Write-off from stock.
    QGroupBox *m_stockPanel = nullptr;
    QLineEdit *m_sCodigo = nullptr, *m_sNome = nullptr, *m_sPatrimonio = nullptr, *m_sFornecedor = nullptr,
              *m_sDocumento = nullptr, *m_sNf = nullptr, *m_sQuantidade = nullptr, *m_sValor = nullptr;
    QLabel *m_sNomeFornecedor = nullptr;
    QDateEdit *m_sData = nullptr;
    QComboBox *m_sMotivo = nullptr, *m_sLocal = nullptr;
    SupplierPanel *m_stockSuppliers = nullptr;
};

// TForm120, "Emissão de relação de itens baixados".
class WriteOffReportWindow : public QDialog {
    Q_OBJECT
public:
    explicit WriteOffReportWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void imprime(); // filtro, then the preview of Relato
    QLineEdit *de() const { return m_de; }
    QLineEdit *ate() const { return m_ate; }
    QComboBox *fornecedor() const { return m_fornecedor; }

private:
    QSqlDatabase m_db;
    QLineEdit *m_de, *m_ate;
    QComboBox *m_fornecedor;
};

} // namespace tav::returns::misc
