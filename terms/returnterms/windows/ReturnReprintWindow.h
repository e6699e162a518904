#pragma once
// "Reimpressão de termo de devolução" (TForm12): the return terms registered for an
// employee, per kind, and the print of one of them again from its history rows.
#include "terms/returnterms/core/ReturnTermReprint.h"
#include "terms/windows/TermWidgets.h"

#include <QDialog>
#include <QHash>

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

class ReturnReprintWindow : public QDialog {
    Q_OBJECT
public:
    ReturnReprintWindow(QSqlDatabase db, QWidget *parent = nullptr, CurrentEmployee current = {},
                        QString settingsPath = QString());
    ~ReturnReprintWindow() override;

    void formShow();
    void entraMatricula(); // leaving "Matrícula"
    void verifica();       // the three lists and their counts
    void saiNumero();      // leaving "Número"
    void escolhe(int kind, int row);
    void novaMatricula();
    void imprimir();

    QLineEdit *matricula() const { return m_matricula; }
    QSpinBox *numero() const { return m_numero; }
    QPlainTextEdit *observacoes() const { return m_obs; }
    QTabWidget *tabs() const { return m_tabs; }
    int kindIndex() const;
    ReturnTermReprint &reprint() { return m_reprint; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void selectKind(int k);
    void picker();

    QSqlDatabase m_db;
    ReturnTermReprint m_reprint;
    CurrentEmployee m_current;
    QHash<QString, QString> m_titles;
    QString m_listed; // the employee whose terms are listed
    bool m_shown = false;

    QLineEdit *m_matricula = nullptr;
    QToolButton *m_picker = nullptr;
    QLabel *m_nome = nullptr, *m_foto = nullptr, *m_valueLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    QStandardItemModel *m_models[3] = {};
    QRadioButton *m_kind[3] = {};
    QRadioButton *m_types[3] = {};
    QWidget *m_ticketPanel = nullptr;
    QSpinBox *m_numero = nullptr;
    QPlainTextEdit *m_obs = nullptr;
    QCheckBox *m_colunas40 = nullptr, *m_termica = nullptr, *m_valor = nullptr, *m_semVale = nullptr;
    HiddenFieldsBox *m_hidden = nullptr;
    QPushButton *m_nova = nullptr, *m_imprimir = nullptr, *m_fecha = nullptr;
};

} // namespace tav::terms
