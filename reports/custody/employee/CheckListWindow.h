#pragma once
// TForm52, "Check-list de ferramentas, EPIs e itens diversos em poder dos
// empregados": the EPIs, tools and miscellaneous items one employee holds, in three
// tabs, the inspection check-list and the signed list of items delivered per kind,
// and the panel that edits the check-list's term text. The statements and the
// printouts are in CheckList.
#include "reports/custody/core/CheckList.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::custody {

class RowsModel;

class CheckListWindow : public QDialog {
    Q_OBJECT
public:
    explicit CheckListWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~CheckListWindow() override;

    void saiMatricula();  // leaving the number field
    void pesquisa();      // the picker
    bool filtra();        // the refresh
    void novo();          // "Novo"
    void ordena();        // "Ordenação" clicked
    bool imprimeCheckList(); // "Imprimir / Check List"
    bool imprimeRelacao();   // "Imprimir / Relação"
    void abreTermo();     // "T"
    bool fechaTermo();    // "Fechar" of the panel, its close and the window's close

    QLineEdit *matricula() const { return m_matricula; }
    QLabel *nome() const { return m_nome; }
    QLabel *foto() const { return m_foto; }
    QTabWidget *abas() const { return m_tabs; }
    RowsModel *modelo(int kind) const { return m_models[kind]; }
    QRadioButton *tipo(int kind) const { return m_tipos[kind]; }
    QRadioButton *ordem(int i) const { return m_ordens[i]; }
    QCheckBox *incluiTermo() const { return m_incluiTermo; }
    QFrame *painelTermo() const { return m_painel; }
    QPlainTextEdit *textoTermo() const { return m_termo; }
    const CheckLists &listas() const { return m_listas; }
    const QString &empregado() const { return m_empregado; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;
    void showEvent(QShowEvent *e) override;

private:
    void mostra();
    bool imprime(bool checkList);
    int kindEscolhido() const;

    QSqlDatabase m_db;
    CheckLists m_listas;
    QString m_empregado; // whose lists are shown
    QString m_matriculaAgora, m_matriculaAntes; // the field's text and the one before it
    bool m_termoAberto = false;
    helpers::FirstShow m_firstShow;

    QLineEdit *m_matricula = nullptr;
    QToolButton *m_pick = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr;
    QTabWidget *m_tabs = nullptr;
    RowsModel *m_models[3] = {};
    QTableView *m_grids[3] = {};
    QRadioButton *m_tipos[3] = {};
    QRadioButton *m_ordens[4] = {};
    QCheckBox *m_incluiTermo = nullptr;
    QFrame *m_painel = nullptr;
    QPlainTextEdit *m_termo = nullptr;
};

} // namespace tav::custody
