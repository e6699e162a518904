#pragma once
// "Emissão de termo de Responsabilidade" at the end of a counter delivery: the custody
// term of the employee the caller left current, for the kind of TipoItemAtual, with
// the titles of the settings file. Modal.
#include "terms/core/TermIssue.h"
#include "terms/windows/TermDialog.h"

namespace tav::terms {

class SingleTermWindow : public TermDialog {
    Q_OBJECT
public:
    SingleTermWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {},
                     QString settingsPath = QString());

    void formShow() override;
    void verificaPendentes();
    void imprime();
    void consulta();
    QString title(const QString &key) const { return m_titles.value(key); }

private:
    int kindIndex() const;
    IssueOptions options() const;
    IssueContext context() const;
    // The employee given and something of the kind to issue; else the warning.
    bool readyToIssue();

    TermIssuer m_issuer;
    QHash<QString, QString> m_titles;
    QString m_matriculaTermo;
    bool m_temPendentes = false;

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
