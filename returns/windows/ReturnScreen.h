#pragma once
// Tdevolucao, "Devolução de itens": the counter window that lists what employees
// hold (three paged lists) and starts every kind of return.
#include "returns/core/ReturnLookups.h"
#include "returns/windows/HoldingsModel.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav::returns {

class KindBoxes;

class ReturnScreen : public QWidget {
    Q_OBJECT
public:
    explicit ReturnScreen(QSqlDatabase db, QWidget *parent = nullptr);

    // The screen's steps, as its controls run them (public for the tests).
    void filtro();                   // reload the three lists for the matrícula field
    void entradaEmpregado();         // leaving the matrícula field
    void filtroItem();               // leaving the item field
    void escolheTipo(const ItemKind &kind); // a kind box, F5-F7 or a tab
    void selecionaLinha(const ItemKind &kind, int row, bool doubleClick);
    void devolveSelecionada();       // F8
    void abrePainel();               // "Devolver da matrícula" of the bottom bar
    void devolveMatricula();         // "Devolver da matrícula" of the panel
    void devolveComOpcao();
    void devolvePorTermo();
    void emiteTermo();
    void leitorBiometrico();         // F2
    void reset();

    bool linhaSelecionada() const { return m_linhaSelecionada; }
    HoldingsModel *model(const ItemKind &kind) const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    bool kindAllowed();
    void showEmployee(const std::optional<EmployeeInfo> &e);
    void setTabCaptions(bool withCounts);
    QTableView *grid(const ItemKind &kind) const;

    QSqlDatabase m_db;
    ReturnLookups m_look;
    QLineEdit *m_matricula, *m_codigo;
    QLabel *m_nome, *m_foto, *m_itemNome;
    QPushButton *m_f2, *m_f8, *m_emitir;
    QCheckBox *m_boxes[3];
    KindBoxes *m_kinds;
    QTabWidget *m_tabs;
    QTableView *m_grids[3];
    HoldingsModel *m_models[3];
    QGroupBox *m_panel;
    QLabel *m_panelMatricula, *m_panelNome;
    QDateEdit *m_panelData;
    QLineEdit *m_panelHora, *m_panelRecibo;
    QComboBox *m_panelMotivo;
    bool m_linhaSelecionada = false;
    bool m_shownOnce = false;
    QString m_codigoFiltro;
};

} // namespace tav::returns
