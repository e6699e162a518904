#pragma once
// Tdevolucao, "Devolução de itens": the counter window that lists what employees
// hold (three paged lists) and starts every kind of return.
#include "returns/windows/HoldingsModel.h"
#include "returns/windows/HoldingsScreen.h"
#include "shell/helpers/FirstShow.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tav::returns {

class ReturnScreen : public HoldingsScreen {
    Q_OBJECT
public:
    explicit ReturnScreen(QSqlDatabase db, QWidget *parent = nullptr);

    // The screen's steps, as its controls run them (public for the tests).
    void filtro();                   // reload the three lists for the matrícula field
    void entradaEmpregado() override; // leaving the matrícula field
    void filtroItem() override;      // leaving the item field
    void selecionaLinha(const ItemKind &kind, int row, bool doubleClick);
    void devolveSelecionada();       // F8
    void abrePainel();               // "Devolver da matrícula" of the bottom bar
    void devolveMatricula();         // "Devolver da matrícula" of the panel
    void devolveComOpcao();
    void devolvePorTermo();
    void emiteTermo();
    void reset();

    HoldingsModel *model(const ItemKind &kind) const;

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void reloadLists() override { filtro(); }
    void rowPicked(const ItemKind &kind, int row, bool doubleClick) override { selecionaLinha(kind, row, doubleClick); }
    qint64 listCount(int tab) const override;
    QString codigoAt(const ItemKind &kind, int row) const override;

private:
    bool kindAllowed();

    QPushButton *m_emitir;
    HoldingsModel *m_models[3];
    QGroupBox *m_panel;
    QLabel *m_panelMatricula, *m_panelNome;
    QDateEdit *m_panelData;
    QLineEdit *m_panelHora, *m_panelRecibo;
    QComboBox *m_panelMotivo;
    helpers::FirstShow m_firstShow;
    QString m_codigoFiltro;
};

} // namespace tav::returns
