#pragma once
// TForm85, "Consulta histórico diversos": every movement of one item code or of the
// items of a kind (tab "Código do item"), and the numbered units whose asset number
// contains a text, with their status and holder, and their movements (tab
// "Patrimônio/referência"). One filter panel for both; every change of a filter is
// one refresh of both lists (the asset history first). Each tab prints and exports
// its own list. The statements are in MovementHistory.
#include "reports/custody/history/MovementHistory.h"
#include "shell/reporting/ReportWindow.h"

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::custody {

class MovementHistoryWindow : public reporting::ReportWindow {
    Q_OBJECT
public:
    explicit MovementHistoryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    enum Aba { AbaCodigo, AbaPatrimonio };
    QTabWidget *abas() const { return m_abas; }
    reporting::CampoData *de() const { return m_de; }
    reporting::CampoData *ate() const { return m_ate; }
    QCheckBox *todo() const { return m_todo; }
    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nomeEmpregado() const { return m_nomeEmpregado; }
    QCheckBox *fonte(int i) const { return m_fontes[i]; }
    QRadioButton *tipo(int i) const { return m_tipos[i]; } // Ferramentas, EPIs, Itens diversos
    QRadioButton *itensTodos() const { return m_todos; }
    QRadioButton *itemSelecionado() const { return m_selecionado; }
    reporting::CampoItem *item() const { return m_item; }
    QLineEdit *patrimonio() const { return m_patrimonio; }
    HistoryListModel *listaCodigo() const { return m_listaCodigo; }
    HistoryListModel *unidades() const { return m_unidades; }
    HistoryListModel *listaPatrimonio() const { return m_listaPatrimonio; }
    QTableView *gradeUnidades() const { return m_gradeUnidades; }
    int refreshes() const { return m_refreshes; }

    // Both lists: the asset history, then the item-code list.
    void atualiza();
    // The asset list and the asset history only; false when no box it counts was
    // ticked: "A serem enviados" was ticked again, which refreshed both lists.
    bool atualizaPatrimonio();
    void saiMatricula();
    void pesquisaEmpregado();
    HistoryFilter filtroAtual() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;
    bool leFiltros() override;
    bool montaRelatorios(reporting::ReportBuild &build, std::vector<Relatorio> *out) override;
    bool montaDataset(reporting::ReportBuild &build, reporting::DatasetExport *out) override;

private:
    bool periodoValido() const;
    bool periodoLegivel();
    void atualizaCodigo();
    QString linhaPeriodo() const;
    QTableView *grade(HistoryListModel *m, QWidget *parent);

    reporting::CampoData *m_de = nullptr, *m_ate = nullptr;
    QCheckBox *m_todo = nullptr;
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nomeEmpregado = nullptr;
    QToolButton *m_pickEmpregado = nullptr;
    QCheckBox *m_fontes[kFontes] = {};
    QTabWidget *m_abas = nullptr;
    QRadioButton *m_tipos[3] = {};
    QRadioButton *m_todos = nullptr, *m_selecionado = nullptr;
    QLabel *m_todosItens = nullptr;
    reporting::CampoItem *m_item = nullptr;
    QLineEdit *m_patrimonio = nullptr;
    HistoryListModel *m_listaCodigo = nullptr, *m_unidades = nullptr, *m_listaPatrimonio = nullptr;
    QTableView *m_gradeUnidades = nullptr;
    HistoryFilter m_filtro; // what the print and export read
    int m_refreshes = 0;
    bool m_montando = true;
};

} // namespace tav::custody
