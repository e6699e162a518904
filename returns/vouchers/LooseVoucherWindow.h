#pragma once
// "Entrada de vales avulsos" (TForm35): one employee's vouchers corrected in tab
// "Manutenção" (fields bound to the selected voucher, saved when another voucher
// is chosen or the window closes; the payment date marks it paid), deleted, and
// loose vouchers typed by hand in tab "Registra vale".
#include "returns/core/ReturnLookups.h"
#include "returns/vouchers/VoucherBook.h"

#include <QDialog>
#include <QSqlDatabase>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav {
class RowsModel;
}

namespace tav::vouchers {

class LooseVoucherWindow : public QDialog {
    Q_OBJECT
public:
    // matricula: the employee now current (MatriculaAtual).
    LooseVoucherWindow(QSqlDatabase db, const QString &matricula, QWidget *parent = nullptr);

    // The handlers, public for the tests.
    void saiCodigo();             // Edit2Exit
    void escolheItem();           // the picker button
    void saiQuantidade();         // XNumEdit2Exit
    void registraVale();          // "Registra vale"
    void saiPatrimonioManut();    // DBEdit4Exit
    void excluiSelecionado();     // "Excluir selecionado"
    // Saves the pending edit of the selected voucher; false when the save failed.
    bool salvaPendente();
    void selecionaLinha(int row);
    int linhaAtual() const { return m_atual; }
    const QList<Vale> &vales() const { return m_vales; }

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    void carregaLista(int contadorSelecionado = 0);
    void mostraAtual();
    Vale valeDosCampos() const;
    void limpaEntrada();
    QString tipoEscolhido() const;

    QSqlDatabase m_db;
    VoucherBook m_book;
    returns::ReturnLookups m_look;
    QString m_matricula;
    QList<Vale> m_vales;
    int m_atual = -1;
    bool m_carregando = false;
    bool m_sujo = false;
    double m_ultimoValor = 0;

    QTabWidget *m_tabs;
    QTableView *m_grid;
    RowsModel *m_model;
    // Maintenance fields.
    QLineEdit *m_fData, *m_fHora, *m_fParcela, *m_fTermo, *m_fQtd, *m_fValor, *m_fPat, *m_fVencto, *m_fImpresso,
        *m_fPagto;
    QComboBox *m_fTipo, *m_fRef;
    // Entry fields.
    QRadioButton *m_kind[3];
    QLineEdit *m_codigo, *m_pat, *m_data, *m_hora, *m_parcela, *m_termo, *m_qtd, *m_valor, *m_vencto, *m_pagto;
    QLabel *m_nomeItem;
    QRadioButton *m_refVale, *m_refVenda;
};

} // namespace tav::vouchers
