#pragma once
// "Reimpressão de termo de responsabilidade": the terms registered for an employee,
// per kind, and the print of one of them again from its history rows. Modal.
#include "terms/core/TermReprint.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QToolButton;

namespace tav::terms {

class TermReprintWindow : public QDialog {
    Q_OBJECT
public:
    TermReprintWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {});

    void formShow();
    void entraMatricula();   // leaving "Matrícula"
    void listaTermos();
    void saiNumero();        // leaving "Número"
    void escolhe(int kind, int row); // double click on a term grid
    void novaMatricula();
    void imprimir();

    QLineEdit *matricula() const { return m_matricula; }
    QSpinBox *numero() const { return m_numero; }
    QPlainTextEdit *observacoes() const { return m_obs; }
    QTabWidget *tabs() const { return m_tabs; }
    int kindIndex() const;
    TermReprint &reprint() { return m_reprint; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void selectKind(int k);
    void picker();

    QSqlDatabase m_db;
    TermReprint m_reprint;
    CurrentEmployee m_current;
    QString m_matriculaTermo;
    bool m_shown = false;

    QLineEdit *m_matricula = nullptr;
    QToolButton *m_picker = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    QStandardItemModel *m_models[3] = {};
    QRadioButton *m_kind[3] = {};
    QSpinBox *m_numero = nullptr;
    QLineEdit *m_caixa = nullptr;
    QRadioButton *m_order[3] = {};
    QPlainTextEdit *m_obs = nullptr;
    QCheckBox *m_assinatura = nullptr, *m_sintetica = nullptr, *m_colunas40 = nullptr, *m_termica = nullptr;
    QCheckBox *m_valor = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QPushButton *m_nova = nullptr, *m_imprimir = nullptr, *m_fecha = nullptr;
};

} // namespace tav::terms
