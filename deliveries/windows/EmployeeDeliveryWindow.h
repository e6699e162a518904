#pragma once
// The three delivery-by-employee windows (tools TForm5, EPIs TForm64, miscellaneous
// items TForm115): one class over a description of what differs between them (texts,
// the order of the checks, what a reset clears). The window only shows: the checks
// come from deliveries/rules, the recording from DeliveryRecorder, the lists and
// corrections from PendingDeliveries.
#include "data/ItemKind.h"
#include "deliveries/recording/DeliveryRecorder.h"
#include "deliveries/recording/PendingDeliveries.h"
#include "deliveries/rules/DeliveryRules.h"
#include "deliveries/windows/PagedQueryModel.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "shell/helpers/FirstShow.h"

#include <QSqlDatabase>
#include <QWidget>

namespace tav {
class BiometricReader;
}

namespace tav::deliveries {

// The confirmation's checks, in the order a window runs them.
enum class Check {
    Matricula, Codigo, Motivo, QuantidadeVazia, QuantidadeConverte, Local, PatrimonioObrigatorio, Hora,
    QuantidadePositiva, DataBranca, DataConverte, PatrimonioNaoInformado
};

struct DeliveryWindowSpec {
    QString name;              // TForm5 / TForm64 / TForm115
    const ItemKind *kind = nullptr;
    int numero = 0;            // report header key: 5 / 64 / 115
    QString title, header, entryGroup, codeCaption, itemGroup, stockCaption, sectorCaption, returnCaption, note;
    QString newItemButton, returnButton, listTab, listGroup, hint;
    QString searchTitle, searchNotFound, searchNotAvailable, exitNotFound, exitNotAvailable, pickerNotFound;
    QString biometricNotFound;
    QString tipoRetorno, telaOrigem; // TipoItemAtual and TelaOrigem for "Retorna ao estoque"
    QString invalidQuantity, noLocation, blankDate, badDate;
    QList<Check> checks;
    bool hasCA = false, hasDailyValue = false, hasMvPendencias = false;
    bool liveFilter = true;    // the filter fields re-run the list as they change
    bool storesHoraAtual = false;
    QString resetQuantity = QStringLiteral("1");
    CaValidity caRule = CaValidity::LaterThanToday;
};
const DeliveryWindowSpec &toolWindowSpec();
const DeliveryWindowSpec &epiWindowSpec();
const DeliveryWindowSpec &miscWindowSpec();

class EmployeeDeliveryWindow : public QWidget {
    Q_OBJECT
public:
    EmployeeDeliveryWindow(QSqlDatabase db, const DeliveryWindowSpec &desc, QWidget *parent = nullptr);
    ~EmployeeDeliveryWindow() override;

    const DeliveryWindowSpec &desc() const { return m_spec; }
    QString modoEntrega() const { return m_modo; }
    // The employee this window identified (in locked mode the only one it takes).
    QString empregadoIdentificado() const { return m_identificado; }
    int pendingRows() const;
    PagedQueryModel *pendingModel() const { return m_model; }
    // The reader answered this employee (what "F2" does after a match).
    void aceitaEmpregadoDoLeitor(const QString &matricula);
    void setReader(BiometricReader *reader) { m_reader = reader; }

public slots:
    void novaMatricula();
    void novoItem();
    void entrega();
    void cancela();
    void procurar();
    void leitor();
    void emiteTermo();
    void retornaEstoque();
    void mvPendencias();
    void limpaFiltro();
    void filtro();
    void relacaoDeEntregas();
    void alteraRegistro();
    void identificaEmpregado();
    void edit2Enter();
    void edit2Exit();
    void quantidadeExit();
    void caExit();
    void motivoExit();
    void localChanged();
    void patrimonioExit();
    void procuraPatrimonio();
    void corrigeCA();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void formCreate();
    void preparaNovoItem();
    void clearItem(bool focusCode);
    void resetEntry();
    void verHistorico();
    void listaPatrimonios();
    void loadLocations();
    void fillContracts();
    PendingFilter currentFilter() const;
    int selectedContador() const;
    QPushButton *button(const QString &text, const char *slot);
    void openRegistered(const QString &name, bool refilter);

    QSqlDatabase m_db;
    helpers::FirstShow m_firstShow;
    const DeliveryWindowSpec &m_spec;
    const ItemKind &m_kind;
    PendingDeliveries m_pending;
    BiometricReader *m_reader = nullptr;

    QString m_modo = QStringLiteral("OK");
    QString m_identificado;  // the employee this window identified
    EmployeeInfo m_emp;
    ItemInfo m_item;
    CaList m_cas;
    GroupLimits m_limits;
    double m_entregue = 0;
    bool m_busy = false;     // an exit handler is running (its messages move the focus)

    QTabWidget *m_tabs = nullptr;
    QFrame *m_panel = nullptr;
    QLineEdit *m_matricula = nullptr, *m_codigo = nullptr, *m_quantidade = nullptr, *m_hora = nullptr,
              *m_vida = nullptr, *m_valordia = nullptr, *m_recibo = nullptr;
    QLabel *m_nome = nullptr, *m_itemNome = nullptr, *m_liberado = nullptr, *m_valordiaLabel = nullptr,
           *m_limite = nullptr, *m_periodo = nullptr, *m_entregas = nullptr, *m_estoque = nullptr,
           *m_itemCodigo = nullptr, *m_uso = nullptr, *m_unidade = nullptr, *m_empInfo = nullptr;
    QComboBox *m_local = nullptr, *m_patrimonio = nullptr, *m_motivo = nullptr, *m_ca = nullptr, *m_contrato = nullptr;
    QLineEdit *m_data = nullptr;
    QDateEdit *m_devolver = nullptr;
    QPushButton *m_btEntrega = nullptr, *m_btLeitor = nullptr, *m_btNovoItem = nullptr, *m_btEmpPicker = nullptr,
                *m_btTermo = nullptr, *m_btRetorna = nullptr, *m_btMv = nullptr, *m_btContrato = nullptr,
                *m_btMotivo = nullptr, *m_btVencidos = nullptr;
    QGroupBox *m_itemGroup = nullptr, *m_empGroup = nullptr, *m_histGroup = nullptr;
    QTableWidget *m_hist = nullptr;
    // list tab
    QDateEdit *m_de = nullptr, *m_ate = nullptr;
    QCheckBox *m_todas = nullptr;
    QLineEdit *m_fMatricula = nullptr, *m_fCodigo = nullptr, *m_fPatrimonio = nullptr, *m_fLocal = nullptr;
    QTableView *m_grid = nullptr;
    PagedQueryModel *m_model = nullptr;
    // CA correction
    QFrame *m_caPanel = nullptr;
    QLineEdit *m_caEdit = nullptr;
    QDateEdit *m_caDate = nullptr;
    QRadioButton *m_caSel = nullptr, *m_caSem = nullptr, *m_caTodos = nullptr;
    // F12
    QFrame *m_editPanel = nullptr;
    QDateEdit *m_eData = nullptr, *m_eDevolver = nullptr, *m_eDtCA = nullptr;
    QLineEdit *m_eHora = nullptr, *m_eRecibo = nullptr, *m_eCA = nullptr;
    QComboBox *m_ePatrimonio = nullptr;
    QLabel *m_eTitulo = nullptr;
    PendingRow m_editing;
};

} // namespace tav::deliveries
