/*
 * Declares the entry, line-editing and listing windows for warehouse transfers. The document
 * window and the line editor are both built from the numbered templates on the same service and
 * header types, and fill in the hooks those templates leave open. Showing a header makes the
 * document window reload its lines, and deletion goes straight to the service. The listing dialog
 * stands apart: it derives from QDialog and keeps its own connection, service object, filter and
 * rows.
 */
#pragma once
// "Transferências de itens para almoxarifados" (TForm111), its line editor
// (TForm112) and "Relação e consulta transferências realizadas" (TForm129): thin
// windows over WarehouseTransfers, which holds the statements and books the stock.
#include "purchasing/core/windows/DocumentWindow.h"
#include "purchasing/transfers/WarehouseTransfers.h"

// Only pointers to the class appear here, so the declaration is enough; code that calls its
// methods needs the full header.
class QCheckBox;

namespace tav::transfers {

class TransferLineEditor : public numbered::LineEditor<WarehouseTransfers, TransferHeader, TransferLine> {
    Q_OBJECT
public:
    TransferLineEditor(QSqlDatabase db, const TransferHeader &header, QWidget *parent = nullptr);

    QComboBox *local() const { return m_local; }
    QLabel *estoque() const { return m_estoque; }

public slots:
    void novo();
    bool grava() override; // the current line, with its stock; false when refused
    void exclui();
    void codigoDeixado();

protected:
    // QDialog sends accept, reject and closing a visible dialog through done, so this one override
    // sees each of those ways out.
    void done(int r) override;

private:
    void load(int index);
    void showLine();
    void readLine();
    void showItem();
    // Zero until a line has been loaded.
    double m_stored = 0; // what the current line has booked
    QComboBox *m_local;
    QLineEdit *m_nf;
    QLabel *m_ncm, *m_estoque;
};

class TransfersWindow : public numbered::DocumentWindow<WarehouseTransfers, TransferHeader> {
    Q_OBJECT
public:
    explicit TransfersWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *destinoField() const { return m_destino; }
    QLineEdit *referencia() const { return m_ref; }
    QTableWidget *destinosGrid() const { return m_destGrid; }
    QCheckBox *adicionaLocais() const { return m_addLocais; }

public slots:
    void novaTransferencia() { startNew(); }
    void duplica();
    void ficha();
    void fichaExcel();
    void abreDestinos();
    void listaDestinos();

protected:
    void headerShown() override { reloadLines(); }
    QStringList headerCells(const TransferHeader &h) const override;
    void editLines() override;
    // The service's Outcome goes back unchanged; this window adds no check of its own.
    Outcome deleteDocument(int numero) override { return m_svc.excluiTransferencia(numero); }

private:
    void reloadLines();
    QList<TransferLine> m_curLines;
    QLineEdit *m_destino, *m_endereco, *m_fornecedor, *m_nf, *m_ref, *m_busca;
    QLabel *m_dupInfo;
    QTableWidget *m_destGrid;
    QWidget *m_dupPanel, *m_destPanel;
    QCheckBox *m_addLocais;
    QPushButton *m_realizadas;
    SupplierPanel *m_panel;
};

class TransfersDoneWindow : public QDialog {
    Q_OBJECT
public:
    explicit TransfersDoneWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QCheckBox *todo() const { return m_todo; }
    QComboBox *destino() const { return m_destino; }
    QComboBox *tipo() const { return m_tipo; }
    QTableWidget *grid() const { return m_grid; }
    DoneFilter filter() const;

public slots:
    void filtro();
    void imprime();
    void exporta();

private:
    // A QSqlDatabase copy is a handle on the same connection, so keeping one by value opens
    // nothing new.
    QSqlDatabase m_db;
    WarehouseTransfers m_tr;
    QList<DoneRow> m_rows;
    QCheckBox *m_todo;
    QDateEdit *m_de, *m_ate;
    QComboBox *m_destino, *m_tipo;
    QTableWidget *m_grid;
};

} // namespace tav::transfers
