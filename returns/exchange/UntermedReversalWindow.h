#pragma once
// TForm15, "Estorno de itens com status de a enviar": one employee's deliveries still
// waiting for their custody term, one tab per kind, reversed one by one or all.
#include "returns/exchange/Exchange.h"
#include "returns/exchange/UntermedReversal.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace tav {
class BiometricReader;
class RowsModel;
}

namespace tav::returns {

class UntermedReversalWindow : public QDialog {
    Q_OBJECT
public:
    explicit UntermedReversalWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void carrega();                              // Edit1Exit
    void navega(bool anterior);
    void estornaSelecionado(const ItemKind &kind); // "Estorna item selecionado"
    void estornaGeral(const ItemKind &kind);       // "Estorna geral"
    void novoFuncionario();                      // "Novo funcionário"
    void leitorBiometrico();                     // "F2"

    QLineEdit *matricula() const { return m_edit; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *grid(const ItemKind &kind) const;
    int tabIndex(const ItemKind &kind) const;   // the kind's tab (tools, EPIs, misc items)
    void setReader(BiometricReader *reader) { m_reader = reader; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void limpa();
    void montaListas();

    QSqlDatabase m_db;
    Exchange m_employees;
    UntermedReversal m_rev;
    QString m_matricula;
    BiometricReader *m_reader = nullptr;
    QLineEdit *m_edit;
    QLabel *m_nome, *m_foto;
    QTabWidget *m_tabs;
    QTableView *m_grids[3];
    RowsModel *m_models[3];
    QVector<UntermedRow> m_rows[3];
};

} // namespace tav::returns
