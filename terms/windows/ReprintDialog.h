#pragma once
// What the custody and the return reprint dialogs hold alike: the employee, the term
// lists per kind with their kind buttons, the number and observations, the ticket
// printers, the value switch, the hidden fields and the buttons.
#include "terms/windows/TermDialog.h"

namespace tav::terms {

class ReprintDialog : public TermDialog {
    Q_OBJECT
public:
    QLineEdit *matricula() const { return m_matricula; }
    QSpinBox *numero() const { return m_numero; }
    QPlainTextEdit *observacoes() const { return m_obs; }
    QTabWidget *tabs() const { return m_tabs; }
    int kindIndex() const;

protected:
    // current: the employee the dialog opens on (the data module's when empty).
    ReprintDialog(QSqlDatabase db, QWidget *parent, CurrentEmployee current);

    QLineEdit *m_matricula = nullptr;
    QToolButton *m_picker = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    QStandardItemModel *m_models[3] = {};
    QRadioButton *m_kind[3] = {};
    QSpinBox *m_numero = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QCheckBox *m_colunas40 = nullptr, *m_termica = nullptr, *m_valor = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QPushButton *m_nova = nullptr, *m_imprimir = nullptr, *m_fecha = nullptr;
};

} // namespace tav::terms
