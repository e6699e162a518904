#pragma once
// "Transferências de itens para almoxarifados" (TForm111), its line editor
// (TForm112) and "Relação e consulta transferências realizadas" (TForm129): thin
// windows over WarehouseTransfers, which holds the statements and books the stock.
#include "purchasing/transfers/WarehouseTransfers.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace tav {
class SupplierPanel;
}

namespace tav::transfers {

class TransferLineEditor : public QDialog {
    Q_OBJECT
public:
    TransferLineEditor(QSqlDatabase db, const TransferHeader &header, QWidget *parent = nullptr);

    QComboBox *tipo() const { return m_tipo; }
    QLineEdit *codigo() const { return m_codigo; }
    QComboBox *local() const { return m_local; }
    QLineEdit *quantidade() const { return m_qtd; }
    QLabel *estoque() const { return m_estoque; }
    QTableWidget *grid() const { return m_grid; }

public slots:
    void novo();
    bool grava(); // the current line, with its stock; false when refused
    void exclui();
    void codigoDeixado();

protected:
    void done(int r) override;

private:
    void load(int index);
    void showLine();
    void readLine();
    void showItem();
    QSqlDatabase m_db;
    WarehouseTransfers m_tr;
    TransferHeader m_header;
    QList<TransferLine> m_lines;
    int m_index = -1;
    TransferLine m_cur;
    double m_stored = 0; // what the current line has booked
    QComboBox *m_tipo, *m_local;
    QLineEdit *m_codigo, *m_fornecedor, *m_nf, *m_qtd;
    QLabel *m_nome, *m_ncm, *m_estoque, *m_nomeForn;
    QPlainTextEdit *m_obs;
    QTableWidget *m_grid;
    SupplierPanel *m_panel;
};

class TransfersWindow : public QWidget {
    Q_OBJECT
public:
    explicit TransfersWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~TransfersWindow() override;

    QLineEdit *numeroField() const { return m_numero; }
    QLineEdit *destinoField() const { return m_destino; }
    QTableWidget *headersGrid() const { return m_headers; }
    QLineEdit *referencia() const { return m_ref; }
    QTableWidget *linesGrid() const { return m_lines; }
    QTableWidget *destinosGrid() const { return m_destGrid; }
    QCheckBox *adicionaLocais() const { return m_addLocais; }
    const TransferHeader &current() const { return m_cur; }

public slots:
    void novaTransferencia();
    void numeroDeixado();
    bool salva();
    void editaItens();
    void excluiTudo();
    void duplica();
    void ficha();
    void fichaExcel();
    void abreDestinos();
    void listaDestinos();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void reloadHeaders(int numero);
    void showHeader(const TransferHeader &h);
    static QStringList headerCells(const TransferHeader &h);
    void refreshHeaderRow();
    void readHeader();
    void reloadLines();
    QSqlDatabase m_db;
    WarehouseTransfers m_tr;
    TransferHeader m_cur;
    QList<TransferHeader> m_all;
    QList<TransferLine> m_curLines;
    bool m_new = false, m_shown = false;
    QLineEdit *m_numero, *m_destino, *m_endereco, *m_fornecedor, *m_nf, *m_ref, *m_busca;
    QDateEdit *m_data;
    QLabel *m_nomeForn, *m_dupInfo;
    QPlainTextEdit *m_obs;
    QTableWidget *m_headers, *m_lines, *m_destGrid;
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
    QSqlDatabase m_db;
    WarehouseTransfers m_tr;
    QList<DoneRow> m_rows;
    QCheckBox *m_todo;
    QDateEdit *m_de, *m_ate;
    QComboBox *m_destino, *m_tipo;
    QTableWidget *m_grid;
};

} // namespace tav::transfers
