#pragma once
// "Emissão de termo de Responsabilidade" at the end of a counter delivery: the custody
// term of the employee the caller left current, for the kind of TipoItemAtual, with
// the titles of the settings file. Modal.
#include "terms/core/TermIssue.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>

namespace tav::terms {

class SingleTermWindow : public QDialog {
    Q_OBJECT
public:
    SingleTermWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {},
                     QString settingsPath = QString());

    void formShow();
    void verificaPendentes();
    void imprime();
    void consulta();
    QString title(const QString &key) const { return m_titles.value(key); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    int kindIndex() const;
    IssueOptions options() const;
    IssueContext context() const;
    // The employee given and something of the kind to issue; else the warning.
    bool readyToIssue();

    QSqlDatabase m_db;
    TermIssuer m_issuer;
    CurrentEmployee m_current;
    QHash<QString, QString> m_titles;
    QString m_matriculaTermo;
    bool m_temPendentes = false;
    bool m_shown = false;

    QLabel *m_numero = nullptr, *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QLineEdit *m_caixa = nullptr;
    QComboBox *m_kit = nullptr;
    QCheckBox *m_kinds[3] = {};
    QPlainTextEdit *m_obs = nullptr;
    QRadioButton *m_order[3] = {};
    QCheckBox *m_assinatura = nullptr, *m_direta = nullptr, *m_colunas40 = nullptr, *m_termica = nullptr;
    QCheckBox *m_valor = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QPushButton *m_consulta = nullptr, *m_imprime = nullptr, *m_fecha = nullptr;
    QProgressBar *m_gauge = nullptr;
};

} // namespace tav::terms
