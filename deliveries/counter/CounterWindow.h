#pragma once
// "Balcão" (TForm70): one employee at a time gets EPIs, tools and miscellaneous items
// in one list, by keyboard and scanner. Each confirmed item takes its stock at once and
// lives on the counter's work table (CounterList), so a killed program loses nothing;
// the finish writes the list as pending rows. The window only shows: the decisions are
// in CounterDelivery, the rows in CounterList.
//
// Keys: Shift and Ctrl act on a lone press and release (a capital letter or a chord
// such as Ctrl+C does nothing); Esc, End, Insert, F2 and F4 act on the press, whatever
// the focus; Enter moves to the next field.
#include "deliveries/counter/CounterDelivery.h"
#include "deliveries/counter/CounterList.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "shell/helpers/FirstShow.h"

#include <QSqlDatabase>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace tav {
class BiometricReader;
class WindowRegistry;
}

namespace tav::deliveries {

class CounterWindow : public QWidget {
    Q_OBJECT
public:
    // estacao: the workstation name (tests); empty: this machine's.
    explicit CounterWindow(QSqlDatabase db, QWidget *parent = nullptr, const QString &estacao = QString());
    ~CounterWindow() override;

    CounterList &lista() { return *m_list; }
    void setReader(BiometricReader *reader) { m_reader = reader; }
    QTimer &timer1() { return m_timer1; }

    // The counter whose lists the back-to-stock window works on (TelaOrigem "70"):
    // set while that window is open from here.
    static CounterList *listaEmUso();

public slots:
    void sBitBtn4Click();  // select employee (Shift)
    void sBitBtn1Click();  // next item (Insert)
    void sBitBtn5Click();  // confirm (Ctrl)
    void sBitBtn6Click();  // finish (Esc)
    void sBitBtn2Click();  // custody term (F4)
    void sBitBtn7Click();  // back to stock
    void sBitBtn3Click();  // close (End)
    void bitBtn1Click();   // biometric reader (F2)
    void bitBtn2Click();   // the panel of what is delivered, held and in the kit
    void speedButton1Click(); // employee picker
    void speedButton2Click(); // item picker
    void speedButton3Click(); // expired held items
    void speedButton6Click(); // stock per location
    void edit3Exit();
    void edit2Exit();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void formCreate();
    void formShow();
    bool empregadoDaEntrega(); // true when the lists are empty
    bool guarda();             // false (and the notice) while another employee's rows are held
    void edit3Enter();
    void edit2Enter();
    void kindClicked(QCheckBox *box);
    void atualizaEstoque();
    void listaPatrimonios();
    void listaCA();
    void localExit();
    void patrimonioExit();
    void caExit();
    void motivoExit();
    void quantidadeExit();
    void atualizaAbas();
    void resetAbas();
    void resetMotivo();
    void clearEmployee();
    void clearItem();
    void clearAfterConfirm();
    void adiciona(const ItemKind &kind);
    void gravaPendentes();
    void carregaItensEmPoder();
    void carregaKitEmpregado();
    void showEmployeePhoto(const QByteArray &photo);
    void posicionaEmpregado(const QString &matricula);
    const ItemKind *tickedKind() const;
    QString tipoPorLetra(bool epiFirst) const;
    QString tipoPorPalavra() const;
    QPushButton *button(const QString &name, const QString &text, void (CounterWindow::*slot)());
    void keyAction(int key);

    QSqlDatabase m_db;
    std::unique_ptr<CounterList> m_list;
    BiometricReader *m_reader = nullptr;
    QTimer m_timer1;
    EmployeeInfo m_emp;
    ItemInfo m_item;
    CaList m_cas;
    bool m_busy = false;
    helpers::FirstShow m_firstShow;
    int m_loneModifier = 0;

    QLineEdit *m_edit3 = nullptr, *m_edit2 = nullptr, *m_edit4 = nullptr, *m_edit1 = nullptr, *m_edit5 = nullptr;
    QLabel *m_nome = nullptr, *m_setor = nullptr, *m_cargo = nullptr, *m_foto = nullptr, *m_sizes = nullptr,
           *m_itemNome = nullptr, *m_estoque = nullptr, *m_unidade = nullptr, *m_itemFoto = nullptr,
           *m_caLabel = nullptr, *m_vdLabel = nullptr, *m_bigFoto = nullptr, *m_bigNome = nullptr;
    QFrame *m_panel1 = nullptr, *m_panel = nullptr, *m_sizesPanel = nullptr;
    QCheckBox *m_cbEpi = nullptr, *m_cbFer = nullptr, *m_cbIns = nullptr;
    QComboBox *m_local = nullptr, *m_patrimonio = nullptr, *m_ca = nullptr, *m_motivo = nullptr, *m_contrato = nullptr;
    QDateEdit *m_devolver = nullptr, *m_data = nullptr;
    QPushButton *m_btLeitor = nullptr, *m_btSeleciona = nullptr, *m_btNova = nullptr, *m_btConfirma = nullptr,
                *m_btFinaliza = nullptr, *m_btTermo = nullptr, *m_btRetorna = nullptr, *m_btFecha = nullptr,
                *m_btPainel = nullptr, *m_btEmpPicker = nullptr, *m_btItemPicker = nullptr, *m_btVencidos = nullptr,
                *m_btV = nullptr;
    // the panel
    QTabWidget *m_panelTabs = nullptr, *m_listTabs = nullptr, *m_kitTabs = nullptr;
    QTableWidget *m_tblEPIs = nullptr, *m_tblFerramentas = nullptr, *m_tblInsumos = nullptr, *m_tblTrocas = nullptr,
                 *m_kitEPI = nullptr, *m_kitFer = nullptr, *m_kitIns = nullptr;
};

// Registers TForm70.
void registerCounterWindow(WindowRegistry &registry, std::function<QSqlDatabase()> connection = {});

} // namespace tav::deliveries
