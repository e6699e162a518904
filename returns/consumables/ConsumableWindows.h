#pragma once
// TForm146, "Baixa item consumível que está em poder do empregado": the three
// paged lists of consumables held, the single and multiple write-off panels; and
// TForm151, "Baixa múltipla de um item consumível": one item for many employees.
// Thin windows over ConsumableWriteOff / ConsumableLists.
#include "returns/consumables/ConsumableWriteOff.h"
#include "returns/core/ReturnLookups.h"
#include "returns/windows/HoldingsScreen.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTableView;

namespace tav::deliveries {
class PagedQueryModel;
}

namespace tav::returns {

class KindBoxes;

class ConsumableWriteOffWindow : public HoldingsScreen {
    Q_OBJECT
public:
    explicit ConsumableWriteOffWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The window's steps, as its controls run them (public for the tests).
    void filtraConsumiveis();          // the three lists for the employee field
    void entradaEmpregado() override;  // leaving the employee field
    void filtroItem() override;        // leaving the code field
    void selecionaLinha(const ItemKind &kind, int row);
    void abrePainelUma();              // "Baixar a selecionada - F8"
    void baixaEsteItem();              // "Baixar este item"
    void abrePainelVarias();           // "Baixar múltiplas do empregado"
    void baixaSelecionadas();          // "Baixar as selecionadas"
    void baixaDeUmItem();              // "Baixar múltiplas de um item"
    void reset();                      // the state the window opens in

    deliveries::PagedQueryModel *model(const ItemKind &kind) const;

protected:
    void reloadLists() override { filtraConsumiveis(); }
    void rowPicked(const ItemKind &kind, int row, bool) override { selecionaLinha(kind, row); }
    bool quietRows() const override { return m_reloading; }
    qint64 listCount(int tab) const override { return m_counts[tab]; }
    QString codigoAt(const ItemKind &kind, int row) const override;

private:
    int counterColumn(const ItemKind &kind) const;
    bool selectCounter(const ItemKind &kind, int contador);
    void closePanels();

    ConsumableLists m_lists;
    deliveries::PagedQueryModel *m_models[3];
    qint64 m_counts[3] = {0, 0, 0};
    int m_shownColumns[3] = {0, 0, 0};
    // The single panel.
    QGroupBox *m_one;
    QLabel *m_oneEmpregado, *m_oneItem, *m_oneNomeItem, *m_oneQtd, *m_oneData, *m_oneHora, *m_oneRecibo, *m_oneTermo,
        *m_oneContrato;
    QLineEdit *m_oneDevolver;
    QCheckBox *m_retorna;
    ConsumableRow m_oneRow;
    const ItemKind *m_oneKind = nullptr;
    // The multiple panel.
    QGroupBox *m_many;
    QLabel *m_manyEmpregado;
    QListWidget *m_manyList;
    QString m_manyMatricula;
    const ItemKind *m_manyKind = nullptr;
    bool m_reloading = false;
};

class ItemWriteOffDialog : public QDialog {
    Q_OBJECT
public:
    explicit ItemWriteOffDialog(QSqlDatabase db, QWidget *parent = nullptr);

    void escolheTipo(const ItemKind *kind); // a kind box clicked
    void confereCodigo();                   // leaving the code field
    void listaDetentores();
    void escolheItem();                     // the picker button
    void baixa();                           // "Baixar"

private:
    QSqlDatabase m_db;
    ReturnLookups m_look;
    ConsumableLists m_lists;
    KindBoxes *m_kinds;
    QLineEdit *m_codigo;
    QLabel *m_nome;
    QListWidget *m_list;
    const ItemKind *m_listKind = nullptr; // the kind the list was filled for
};

} // namespace tav::returns
