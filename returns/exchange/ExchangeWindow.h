#pragma once
// TForm43, "Sistema de troca": every custody row of one employee in a grid where the
// clerk marks what to exchange and what comes back; "Efetuar Trocas" records all
// marked rows as one exchange.
#include "returns/exchange/Exchange.h"
#include "returns/exchange/ExchangeModel.h"
#include "shell/helpers/FirstShow.h"

#include <QSqlDatabase>
#include <QWidget>

class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tav {
class BiometricReader;
}

namespace tav::returns {

class ExchangeWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExchangeWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void carrega();                 // MaskEdit1Exit
    void navega(bool anterior);     // the previous / next buttons
    void efetuaTrocas();            // "Efetuar Trocas"
    void emissaoTermo();            // "Emissão de Termo"
    void leitorBiometrico();        // "F2"
    void editaLinha(int row);       // double click: the edit panel
    void gravaEdicao();             // the edit panel's "Grava"
    void helper(int which);         // the six bulk helpers, 0..5 in the window's order

    QLineEdit *matricula() const { return m_edit; }
    QTableView *grid() const { return m_grid; }
    ExchangeModel *model() const { return m_model; }
    QLineEdit *recibo() const { return m_recibo; }
    QLineEdit *dataTroca() const { return m_data; }
    QLineEdit *horaTroca() const { return m_hora; }
    QGroupBox *editPanel() const { return m_editPanel; }
    QGroupBox *employeePanel() const { return m_empPanel; }
    QDialog *observationPanel() const { return m_obs; }
    QLineEdit *obsMotivo() const { return m_obsMotivo; }
    QPlainTextEdit *obsDefeito() const { return m_obsDefeito; }
    void setReader(BiometricReader *reader) { m_reader = reader; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void mostraEmpregado(const std::optional<ExchangeEmployee> &e);
    bool pedeObservacao(const QVector<ExchangeRow> &rows);

    QSqlDatabase m_db;
    Exchange m_ex;
    QString m_matricula; // the employee loaded
    helpers::FirstShow m_firstShow;
    BiometricReader *m_reader = nullptr;
    QLineEdit *m_edit, *m_recibo, *m_data, *m_hora;
    QGroupBox *m_empPanel;
    QLabel *m_foto, *m_nome, *m_setor, *m_supervisor, *m_turma;
    QTableView *m_grid;
    ExchangeModel *m_model;
    QPushButton *m_f2, *m_termo;
    // the edit panel
    QGroupBox *m_editPanel;
    int m_editRow = -1;
    QLabel *m_edCodigo, *m_edNome;
    QLineEdit *m_edVida, *m_edPatrimonio, *m_edData, *m_edHora, *m_edTrocar, *m_edRetorna;
    // the observation panel for irrecoverable items
    QDialog *m_obs;
    QLabel *m_obsCodigo, *m_obsItem;
    QLineEdit *m_obsMotivo;
    QPlainTextEdit *m_obsDefeito;
};

} // namespace tav::returns
