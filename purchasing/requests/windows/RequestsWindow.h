/*
 * Declares the browsing window for supplier requests and the dialog that edits the lines of one
 * request. Both derive from shared templates in the numbered namespace and fill in their behaviour
 * through overrides: showing a header reloads its lines, preparing a new document runs
 * atualizaLista, and deleting goes to the service in m_svc. Public slots cover what the user
 * triggers, and a few getters expose live widgets.
 */
#pragma once
// "Solicitações para fornecedores" (TForm79) and its line editor "Requisição"
// (TForm80): thin windows over SupplierRequests, which holds every statement.
#include "purchasing/core/windows/DocumentWindow.h"
#include "purchasing/requests/SupplierRequests.h"


namespace tav::requests {

class RequestLineEditor : public numbered::LineEditor<SupplierRequests, RequestHeader, RequestLine> {
    Q_OBJECT
public:
    RequestLineEditor(QSqlDatabase db, const RequestHeader &header, QWidget *parent = nullptr);

    // Hands out the widget itself, not a copy of its text, so a caller can also change what the
    // editor shows.
    QLineEdit *valor() const { return m_valor; }

public slots:
    void adiciona();
    void exclui();
    bool grava() override; // the current line; false when nothing could be stored
    void codigoDeixado();  // pads, looks up, sets vlpagar := UltimoValor
    void fornecedorDeixado();

protected:
    void done(int r) override; // the clean-up at close

private:
    void load(int index);
    void showLine();
    void readLine();
    QLineEdit *m_pedido, *m_valor;
    QDateEdit *m_entrega;
    QLabel *m_tempo, *m_fornecida, *m_dtReceb;
};

class RequestsWindow : public numbered::DocumentWindow<SupplierRequests, RequestHeader> {
    Q_OBJECT
public:
    explicit RequestsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableWidget *aReceberGrid() const { return m_aReceber; }
    QLineEdit *fornecedorField() const { return m_fornecedor; }
    bool inserting() const { return m_new; }

public slots:
    void novaSolicitacao() { startNew(); }
    void fornecedorDeixado();
    void exporta();
    void consultaAReceber();
    void carregaAReceber(const QString &codigo);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    // Keeps the lines on screen in step with the header: each header shown brings its own lines.
    void headerShown() override { reloadLines(); }
    QStringList headerCells(const RequestHeader &h) const override;
    void editLines() override;
    // The service's Outcome is returned unchanged, so the base class gets the service's own
    // result.
    Outcome deleteDocument(int numero) override { return m_svc.excluiSolicitacao(numero); }
    void prepareNew() override { atualizaLista(); }
    void firstShow() override;

private:
    void reloadLines();
    void atualizaLista();
    void acerto2();
    QLineEdit *m_pedido, *m_fornecedor;
    QComboBox *m_aplicacao, *m_formaPagto;
    QTableWidget *m_aReceber;
    QWidget *m_aReceberPanel;
    QLineEdit *m_aReceberCodigo;
    QPushButton *m_relacao;
    SupplierPanel *m_panel;
};

} // namespace tav::requests
