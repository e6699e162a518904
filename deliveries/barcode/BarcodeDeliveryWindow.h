#pragma once
// "Entrega de itens - leitura de código de barras" (TForm143): the clerk identifies
// one employee and reads items one unit at a time into a list, adjusts rows in the
// row panel and records the list ("Registrar", or "Emissão Termo" and the one-employee
// term window). The window only shows: the list, reads, checks and the recording are
// BarcodeDelivery's.
#include "deliveries/barcode/BarcodeDelivery.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "shell/helpers/FirstShow.h"

#include <QAbstractTableModel>
#include <QSqlDatabase>
#include <QWidget>

namespace tav {
class BiometricReader;
}

namespace tav::deliveries {

// TblCaptado as the grid shows it; "Qtdade" is edited in place (above 0 only).
class CaptadoModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Codigo, Patrimonio, Nome, Tipo, Data, Hora, Quantidade, Count };
    explicit CaptadoModel(BarcodeDelivery *list, QObject *parent = nullptr) : QAbstractTableModel(parent), m_list(list) {}
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(m_list->rows().size()); }
    int columnCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : Count; }
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    void reload() { beginResetModel(); endResetModel(); }

private:
    BarcodeDelivery *m_list;
};

class BarcodeDeliveryWindow : public QWidget {
    Q_OBJECT
public:
    explicit BarcodeDeliveryWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~BarcodeDeliveryWindow() override;

    BarcodeDelivery &list() { return m_list; }
    CaptadoModel *model() const { return m_model; }
    void setReader(BiometricReader *reader) { m_reader = reader; }
    QString counters() const; // "Qt Estoque|Neste envio|Saldo", for tests
    bool panelVisible() const;

public slots:
    void formShow();
    void edit3Enter();
    void edit3Exit();
    void escolheEmpregado();   // SpeedButton1
    void leitor();             // sBitBtn1 "F2"
    void selecionaEmpregado(); // sButton2
    void finalizaEntrega();    // sButton6
    void edit2Exit();
    void escolheItem();        // SpeedButton4
    void consultaVencidos();   // SpeedButton2
    void estoquePorLocal();    // SpeedButton6 "V"
    void motivoExit();         // RxLookupEdit3Exit
    void registrar();          // sButton1
    void emissaoTermo();       // sButton5
    void excluiLinha();        // Delete
    void abrePainel(int row);  // SMDBGrid1DblClick
    void quantidadePainelExit();
    void verificaPatrimonio(); // SpeedButton3
    void fechaPainel();        // sButton3 "Fecha"
    void fechaMoldura();       // the panel's own close
    void setKind(QChar letter); // CheckBox1..3 as clicked
    void setReadMode(bool patrimonio);

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void formCreate();
    const ItemKind *tickedKind() const;
    void limpaEmpregado(bool clearField);
    void mostraEmpregado(const EmployeeInfo &e);
    void loadReasons();
    void loadLocations();
    void showCounters(const ReadResult &r);
    int currentRowId() const;
    bool handleKey(QKeyEvent *e, QObject *watched);

    QSqlDatabase m_db;
    BarcodeDelivery m_list;
    CaptadoModel *m_model = nullptr;
    BiometricReader *m_reader = nullptr;
    EmployeeInfo m_emp;
    RowPanel m_panel;
    bool m_busy = false;
    int m_lastRecorded = 0;
    helpers::FirstShow m_firstShow;

    QLineEdit *m_matricula = nullptr, *m_item = nullptr, *m_qtd = nullptr;
    QLabel *m_nome = nullptr, *m_setor = nullptr, *m_supervisor = nullptr, *m_cargo = nullptr, *m_encarregado = nullptr;
    QLabel *m_foto = nullptr, *m_sizes = nullptr, *m_itemLabel = nullptr;
    QLabel *m_qtEstoque = nullptr, *m_neste = nullptr, *m_saldo = nullptr;
    QPushButton *m_btPicker = nullptr, *m_btLeitor = nullptr, *m_btTermo = nullptr, *m_btVencidos = nullptr,
                *m_btV = nullptr, *m_btLocal = nullptr, *m_btMotivo = nullptr;
    QCheckBox *m_kinds[3] = {};
    QRadioButton *m_porCodigo = nullptr, *m_porPatrimonio = nullptr;
    QComboBox *m_local = nullptr, *m_motivo = nullptr;
    QTableView *m_grid = nullptr;
    // row panel
    QFrame *m_panelFrame = nullptr;
    QLabel *m_pCodigo = nullptr, *m_pNome = nullptr, *m_pCaLabel = nullptr;
    QComboBox *m_pUnit = nullptr, *m_pCa = nullptr;
    QDateEdit *m_pDevolucao = nullptr;
};

} // namespace tav::deliveries
