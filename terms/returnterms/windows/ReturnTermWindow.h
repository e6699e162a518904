#pragma once
// "Emissão de termo de devolução" (TForm68): the employees with pending returns per
// kind, the issue of their return terms for one employee ("Imprime termo") or all of
// a kind ("Impressão Todos os termos"), and the consultation. Holds no SQL.
#include "shell/helpers/FirstShow.h"
#include "terms/returnterms/core/ReturnTermIssue.h"
#include "terms/windows/TermWidgets.h"

#include <QHash>
#include <QWidget>

namespace tav::terms {

class ReturnTermWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReturnTermWindow(QSqlDatabase db, QWidget *parent = nullptr, QString settingsPath = QString());
    ~ReturnTermWindow() override;

    // The handlers (public for the flows' tests).
    void localizaEmpregado();
    void imprimeTermo();      // sButton1
    void imprimeTodos();      // sButton5
    void consulta();          // sButton4
    void formShow();

    QTabWidget *tabs() const { return m_tabs; }
    bool temPendencia() const { return m_temPendencia; }
    QString title(Kind kind) const;
    ReturnTermIssuer &issuer() { return m_issuer; }
    // What the last registering run ended in (for the flows' tests).
    const ReturnIssueOutcome &lastOutcome() const { return m_last; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void reloadLists();
    int kindIndex() const;
    void tickKind(int index);
    void gridDoubleClicked(int kind, int row);
    ReturnIssueOptions options() const;
    void registraTermos(const QStringList &matriculas);

    QSqlDatabase m_db;
    ReturnTermIssuer m_issuer;
    QHash<QString, QString> m_titles;
    QString m_matriculaTermo;
    bool m_temPendencia = false;
    helpers::FirstShow m_firstShow;
    ReturnIssueOutcome m_last;

    QLineEdit *m_matricula = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QCheckBox *m_kinds[3] = {};
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    QStandardItemModel *m_models[3] = {};
    QRadioButton *m_types[3] = {};
    QWidget *m_panel1 = nullptr;
    QCheckBox *m_colunas40 = nullptr, *m_termica = nullptr, *m_direta = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QCheckBox *m_semVale = nullptr, *m_valor = nullptr;
    QPushButton *m_consulta = nullptr, *m_imprime = nullptr, *m_todos = nullptr, *m_fecha = nullptr;
};

} // namespace tav::terms
