#pragma once
// TForm148: an employee's release requests, the request panel that edits them and
// their export. TForm130: the open releases, the requests still waiting and the
// consumed releases, the delivery-date frame and the two release lists.
#include "deliveries/releases/Releases.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/report/Report.h"
#include "platform/spreadsheet/Export.h"

#include <QDialog>
#include <QSqlDatabase>
#include <optional>

namespace tav::deliveries {

class PagedQueryModel;

class ReleaseRequestWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReleaseRequestWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void formShow();
    void maskEdit1Exit();  // leaving "Matricula"
    void solicitacao();    // "Solicitação"
    void novo();           // "Novo"
    void codigoExit();     // leaving "Código"
    void exclui();         // "Exclui"
    bool fechaPainel();    // the panel's "Fecha": false when the post was refused
    bool anterior();
    bool proximo();
    bool salva();          // posts the panel's row; false (shown) when refused
    sheet::ExportResult exportaExcel(const sheet::ExportOptions &options = {});

    QLineEdit *matricula() const { return m_employee.matricula; }
    QLabel *nome() const { return m_employee.nome; }
    QTableView *grid() const { return m_grid; }
    QGroupBox *painel() const { return m_painel; }
    QButtonGroup *tipo() const { return m_tipo; }
    QLineEdit *codigo() const { return m_codigo; }
    QLabel *descricao() const { return m_descricao; }
    QDateEdit *data() const { return m_data; }
    QTimeEdit *hora() const { return m_hora; }
    QLineEdit *quantidade() const { return m_quantidade; }
    QLineEdit *motivo() const { return m_motivo; }
    const QVector<ReleaseRequest> &lista() const { return m_lista; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void atualizaLista();
    void carregaPainel(int at);
    void mostraLinha();
    ReleaseRequest editada() const;
    QString tipoLetra() const;
    void setTipo(const QString &t);
    void setEditavel(bool on);

    QSqlDatabase m_db;
    ReleaseRequests m_requests;
    bool m_listaAberta = false;
    QVector<ReleaseRequest> m_lista;  // the grid's rows
    QVector<ReleaseRequest> m_linhas; // the panel's rows (the employee's)
    int m_atual = -1;                 // the panel's row; -1 a new one or none
    std::optional<RequestKey> m_original;
    bool m_dirty = false, m_loading = false;
    ReleaseRequest m_linha;           // what the panel shows
    parts::EmployeeField m_employee;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    // The request panel.
    QGroupBox *m_painel = nullptr;
    QButtonGroup *m_tipo = nullptr;
    QLabel *m_empregado = nullptr, *m_descricao = nullptr;
    QLineEdit *m_codigo = nullptr, *m_quantidade = nullptr, *m_motivo = nullptr;
    QDateEdit *m_data = nullptr;
    QTimeEdit *m_hora = nullptr;
};

// Aguardando / Entregue over the rows given.
report::Report relatorioLiberacoes(bool entregues, const QVector<Release> &rows);

class ReleasesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ReleasesWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void formShow();
    void editaLiberacao(int row); // double click on an open release
    bool fechaEdicao();           // the frame's "Fecha": false when the post was refused
    void imprimir();

    QTabWidget *tabs() const { return m_tabs; }
    QTableView *grid(int tab) const { return m_grids[tab]; }
    PagedQueryModel *model(int tab) const { return m_models[tab]; }
    QGroupBox *frame() const { return m_frame; }
    QLineEdit *dataDevolve() const { return m_dataDevolve; }
    // Data, Hora, Tipo, Código, Descrição, Patrimônio, Quantidade as the frame shows them.
    QLineEdit *frameField(int i) const { return m_frameFields[i]; }

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void reabre();

    QSqlDatabase m_db;
    Releases m_releases;
    ReleaseRequests m_requests;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    PagedQueryModel *m_models[3] = {};
    QGroupBox *m_frame = nullptr;
    QLineEdit *m_frameFields[7] = {};
    QLineEdit *m_dataDevolve = nullptr;
    int m_numero = 0;
    QString m_dataLida;
};

} // namespace tav::deliveries
