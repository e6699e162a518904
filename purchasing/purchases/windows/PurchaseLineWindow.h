/*
 * Declares the dialog that enters one purchase line, and the per-kind description that lets a
 * single class serve several windows. The item kind passed to the constructor selects a
 * LineWindowDesc, which the window holds by reference for its whole life. The slots act on shared
 * state: the entry flags, the open requisitions and the vector of typed units. Accessors expose
 * the controls and that state, so a test can fill a field and then call the matching slot
 * directly.
 */
#pragma once
// The purchase-line windows of tools (TFrmAquisicao), EPIs (TForm28) and miscellaneous
// items (TForm114): one window over a description of the kind. A line is entered
// ("Nova Compra"), its units typed in the panel "Entrada de Patrimônio", and saved
// with its stock in one go ("Registra compra"); nothing reaches the tables before.
#include "data/ItemKind.h"
#include "purchasing/purchases/core/PurchaseLookups.h"
#include "purchasing/purchases/core/PurchaseRecorder.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QVector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tav {
class RowsModel;
}

namespace tav::purchases {

// What differs between the three windows.
struct LineWindowDesc {
    // Not owned, and without a default: a description must set it, and the ItemKind must outlive
    // the description.
    const ItemKind *kind;
    QString objectName, caption, header, saveButton, unitPrice, historyTitle, itemPanel, dataCaption;
    // Off unless a description turns it on, so a new kind that leaves it out gets false.
    bool historyClearedOnCodeEntry = false;
};
const LineWindowDesc &lineWindowDesc(const ItemKind &kind);

class PurchaseLineWindow : public QDialog {
    Q_OBJECT
public:
    PurchaseLineWindow(QSqlDatabase db, const ItemKind &kind, QWidget *parent = nullptr);

    // Controls, for tests.
    QLineEdit *codigoEdit() const { return m_codigo; }
    QLineEdit *quantidadeEdit() const { return m_quantidade; }
    QLineEdit *valorEdit() const { return m_valor; }
    QComboBox *localBox() const { return m_local; }
    QComboBox *pedidoBox() const { return m_pedido; }
    QPushButton *novaButton() const { return m_nova; }
    QPushButton *saveButton() const { return m_registra; }
    QPushButton *unitsButton() const { return m_patrimonio; }
    QPushButton *requestsButton() const { return m_solicitacao; }
    QLineEdit *unitNumberEdit() const { return m_unitNo; }
    QLineEdit *unitAssetEdit() const { return m_unitPat; }
    QFrame *unitPanel() const { return m_unitPanel; }
    QFrame *requestsPanel() const { return m_reqPanel; }
    QTableView *requestsGrid() const { return m_reqGrid; }
    RowsModel *historyModel() const { return m_historyModel; }
    // Refers to the live vector, not a snapshot: later edits show through it, and it must not be
    // used once the window is destroyed.
    const QVector<PurchaseUnit> &units() const { return m_units; }

public slots:
    void novaCompra();
    void codeLeft();
    void quantityLeft();
    void openUnits();
    void unitNumberTyped();
    void geraPatrimonio();
    void registraCompra();
    void chooseRequest(int row);
    void consultaCA();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    // QDialog's accept() and reject() both end here, so this one override sees either way of
    // finishing, Escape included.
    void done(int r) override;

private:
    void setEntryEnabled(bool on);
    void discardLine();
    void showUnit(int n);
    void loadHistory();
    int maxUnits() const;

    // A QSqlDatabase copy shares its connection with the original, so work done through it belongs
    // to the same session and transaction.
    QSqlDatabase m_db;
    // A reference, so what lineWindowDesc() returns has to outlive the window; a temporary would
    // dangle.
    const LineWindowDesc &m_desc;
    PurchaseLookups m_lookups;
    bool m_entering = false;
    bool m_itemKnown = false;
    QList<OpenRequisition> m_open;
    QVector<PurchaseUnit> m_units; // DadosPatrimonio: 100 units
    // Starts at 1, whereas QVector indexes start at 0; keep the two apart when changing unit code.
    int m_unit = 1;
    bool m_showingUnit = false;

    QLabel *m_fornecedor, *m_nota, *m_nome, *m_itemNome, *m_itemQtd;
    QPlainTextEdit *m_itemDados, *m_itemObs;
    // The fields defaulting to null may not exist in a given window, so test them before use; the
    // others have no default and must be set by the constructor.
    QLineEdit *m_codigo, *m_quantidade, *m_valor, *m_ca = nullptr, *m_dataca = nullptr, *m_nfRemessa = nullptr,
        *m_devolucao = nullptr;
    QComboBox *m_fabricante, *m_pedido, *m_local, *m_contrato;
    QPushButton *m_picker, *m_solicitacao, *m_localReg, *m_contratoReg, *m_patrimonio, *m_nova, *m_registra, *m_fecha,
        *m_consultaCA = nullptr;
    QFrame *m_itemPanel;
    QTableView *m_history;
    RowsModel *m_historyModel;
    QFrame *m_reqPanel;
    QTableView *m_reqGrid;
    RowsModel *m_reqModel;
    QFrame *m_unitPanel;
    QLineEdit *m_unitNo, *m_unitPat, *m_unitDesc, *m_unitGar, *m_unitObs;
};

} // namespace tav::purchases
