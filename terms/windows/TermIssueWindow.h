#pragma once
// "Emissão de termo de responsabilidade": the employees with pending lines per kind,
// and the issue of their custody terms, one employee ("Imprimir") or all of a kind
// ("Impressão Geral"), or their consultation. Holds no SQL: the term core does.
#include "shell/helpers/FirstShow.h"
#include "terms/core/TermIssue.h"
#include "terms/windows/TermWidgets.h"

#include <QWidget>

class QDateEdit;

namespace tav::terms {

class TermIssueWindow : public QWidget {
    Q_OBJECT
public:
    explicit TermIssueWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // What the buttons do (public for the flows' tests).
    void verificaPendentes();
    void imprimir();
    void impressaoGeral();
    void consulta();
    void formShow();

    QTabWidget *tabs() const { return m_tabs; }
    bool temPendentes() const { return m_temPendentes; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reloadLists();
    void selectKind(int index); // 0 EPI, 1 tools, 2 misc
    int kindIndex() const;
    void gridDoubleClicked(int kind, int row);
    bool checkPeriod();
    IssueOptions options() const;

    QSqlDatabase m_db;
    TermIssuer m_issuer;
    QString m_matriculaTermo;
    bool m_temPendentes = false;
    helpers::FirstShow m_firstShow;

    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    QStandardItemModel *m_models[3] = {};
    QLineEdit *m_matricula = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QCheckBox *m_kinds[3] = {};
    QLineEdit *m_caixa = nullptr;
    QComboBox *m_kit = nullptr;
    QCheckBox *m_todos = nullptr;
    QDateEdit *m_de = nullptr, *m_ate = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QRadioButton *m_order[3] = {};
    QCheckBox *m_assinatura = nullptr, *m_sintetica = nullptr, *m_colunas40 = nullptr, *m_termica = nullptr;
    QCheckBox *m_direta = nullptr, *m_valor = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QPushButton *m_consulta = nullptr, *m_imprimir = nullptr, *m_geral = nullptr, *m_fecha = nullptr;
    QProgressBar *m_gauge = nullptr;
};

} // namespace tav::terms
