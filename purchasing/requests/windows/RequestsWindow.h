#pragma once
// "Solicitações para fornecedores" (TForm79) and its line editor "Requisição"
// (TForm80): thin windows over SupplierRequests, which holds every statement.
#include "purchasing/requests/SupplierRequests.h"

#include <QDialog>
#include <QWidget>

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

namespace tav::requests {

class RequestLineEditor : public QDialog {
    Q_OBJECT
public:
    RequestLineEditor(QSqlDatabase db, const RequestHeader &header, QWidget *parent = nullptr);

    // Fields as the window shows them (tests drive them).
    QComboBox *tipo() const { return m_tipo; }
    QLineEdit *codigo() const { return m_codigo; }
    QLineEdit *fornecedor() const { return m_fornecedor; }
    QLineEdit *quantidade() const { return m_qtd; }
    QLineEdit *valor() const { return m_valor; }

public slots:
    void adiciona();
    void exclui();
    bool grava();          // the current line; false when nothing could be stored
    void codigoDeixado();  // pads, looks up, sets vlpagar := UltimoValor
    void fornecedorDeixado();

protected:
    void done(int r) override; // the clean-up at close

private:
    void load(int index);
    void showLine();
    void readLine();
    QSqlDatabase m_db;
    SupplierRequests m_req;
    RequestHeader m_header;
    QList<RequestLine> m_lines;
    int m_index = -1;
    RequestLine m_cur;
    QComboBox *m_tipo;
    QLineEdit *m_codigo, *m_fornecedor, *m_pedido, *m_qtd, *m_valor;
    QDateEdit *m_entrega;
    QLabel *m_nome, *m_nomeForn, *m_tempo, *m_fornecida, *m_dtReceb;
    QPlainTextEdit *m_obs;
    QTableWidget *m_grid;
    SupplierPanel *m_panel;
};

class RequestsWindow : public QWidget {
    Q_OBJECT
public:
    explicit RequestsWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~RequestsWindow() override;

    QTableWidget *headersGrid() const { return m_headers; }
    QTableWidget *linesGrid() const { return m_lines; }
    QTableWidget *aReceberGrid() const { return m_aReceber; }
    QLineEdit *numeroField() const { return m_numero; }
    QLineEdit *fornecedorField() const { return m_fornecedor; }
    const RequestHeader &current() const { return m_cur; }
    bool inserting() const { return m_new; }

public slots:
    void novaSolicitacao();
    void numeroDeixado();
    void fornecedorDeixado();
    bool salva(); // the header; false when it could not be stored
    void editaItens();
    void excluiTudo();
    void exporta();
    void consultaAReceber();
    void carregaAReceber(const QString &codigo);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void reloadHeaders(int numero);
    void showHeader(const RequestHeader &h);
    static QStringList headerCells(const RequestHeader &h);
    void refreshHeaderRow();
    void readHeader();
    void reloadLines();
    void atualizaLista();
    void acerto2();
    QSqlDatabase m_db;
    SupplierRequests m_req;
    RequestHeader m_cur;
    bool m_new = false, m_shown = false;
    QList<RequestHeader> m_all;
    QLineEdit *m_numero, *m_pedido, *m_fornecedor;
    QDateEdit *m_data;
    QLabel *m_nomeForn;
    QComboBox *m_aplicacao, *m_formaPagto;
    QPlainTextEdit *m_obs;
    QTableWidget *m_headers, *m_lines, *m_aReceber;
    QWidget *m_aReceberPanel;
    QLineEdit *m_aReceberCodigo;
    QPushButton *m_relacao;
    SupplierPanel *m_panel;
};

} // namespace tav::requests
