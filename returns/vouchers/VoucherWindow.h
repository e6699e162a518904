#pragma once
// "Relação de vales para o período" (TForm73): the vouchers of a period, for one
// employee or all, not printed and printed; the employee's receipt and its print
// marking, the reprint, the list printed or exported, the discount-term text, and
// the loose vouchers and maintenance of the chosen employee.
#include "returns/core/ReturnLookups.h"
#include "returns/vouchers/VoucherBook.h"
#include "shell/helpers/FirstShow.h"

#include <QDialog>
#include <QSqlDatabase>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace tav::vouchers {

class VoucherListModel;

class VoucherWindow : public QDialog {
    Q_OBJECT
public:
    explicit VoucherWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The handlers, public for the tests.
    void filtrar();
    void saiEmpregado();               // Edit1Exit
    void recibo();                     // "Recibo"
    void reimpressao();                // "Recibo reimpressão"
    void abrePainel(bool exportar);    // "Imprimir relação" / "Exporta para planilha"
    void executaPainel();              // the panel's "Imprimir" / "Exportar"
    void termo();                      // "Termo"
    void fechaTermo();                 // "X" of the discount-term panel
    void manutencao();                 // "Manutenção e Vale avulso"

    Filtro filtro() const;
    VoucherListModel *lista(Lista l) const;

protected:
    void showEvent(QShowEvent *e) override;
    void done(int r) override;

private:
    bool periodoValido() const;
    QString nomeDaLinha(QTableView *grid, VoucherListModel *model) const;
    bool salvaTermoPendente();
    void imprimeRecibo(bool reimpressao);

    QSqlDatabase m_db;
    VoucherBook m_book;
    returns::ReturnLookups m_look;
    QString m_matricula = kTodos; // the filter number
    bool m_exportar = false;
    helpers::FirstShow m_firstShow;
    QString m_empresaTermo;
    QString m_termoLido;

    QLineEdit *m_de, *m_ate, *m_emp;
    QRadioButton *m_porGeracao, *m_porVencimento;
    QRadioButton *m_pag[3], *m_venc[3];
    QGroupBox *m_vencGroup;
    QLabel *m_nome, *m_foto;
    QCheckBox *m_comTermo;
    QTabWidget *m_tabs;
    QTableView *m_gridNao, *m_gridImp;
    VoucherListModel *m_nao, *m_imp;
    QGroupBox *m_painel;
    QRadioButton *m_escolha[3];
    QPushButton *m_acao;
    QGroupBox *m_termoPainel;
    QPlainTextEdit *m_termo;
};

} // namespace tav::vouchers
