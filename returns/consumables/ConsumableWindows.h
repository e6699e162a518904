#pragma once
// TForm146, "Baixa item consumível que está em poder do empregado": the three
// paged lists of consumables held, the single and multiple write-off panels; and
// TForm151, "Baixa múltipla de um item consumível": one item for many employees.
// Thin windows over ConsumableWriteOff / ConsumableLists.
#include "returns/consumables/ConsumableWriteOff.h"
#include "returns/core/ReturnLookups.h"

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

class ConsumableWriteOffWindow : public QWidget {
    Q_OBJECT
public:
    explicit ConsumableWriteOffWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // The window's steps, as its controls run them (public for the tests).
    void filtraConsumiveis();          // the three lists for the employee field
    void entradaEmpregado();           // leaving the employee field
    void filtroItem();                 // leaving the code field
    void escolheTipo(const ItemKind &kind);
    void selecionaLinha(const ItemKind &kind, int row);
    void abrePainelUma();              // "Baixar a selecionada - F8"
    void baixaEsteItem();              // "Baixar este item"
    void abrePainelVarias();           // "Baixar múltiplas do empregado"
    void baixaSelecionadas();          // "Baixar as selecionadas"
    void baixaDeUmItem();              // "Baixar múltiplas de um item"
    void leitorBiometrico();           // F2
    void reset();                      // the state the window opens in

    bool linhaSelecionada() const { return m_linhaSelecionada; }
    deliveries::PagedQueryModel *model(const ItemKind &kind) const;

private:
    void showEmployee(const std::optional<EmployeeInfo> &e);
    void setTabCaptions(bool withCounts);
    QTableView *grid(const ItemKind &kind) const;
    const ItemKind &currentKind() const;
    int counterColumn(const ItemKind &kind) const;
    bool selectCounter(const ItemKind &kind, int contador);
    void closePanels();

    QSqlDatabase m_db;
    ReturnLookups m_look;
    ConsumableLists m_lists;
    QLineEdit *m_matricula, *m_codigo;
    QLabel *m_nome, *m_foto, *m_itemNome;
    QPushButton *m_f2;
    QCheckBox *m_boxes[3];
    KindBoxes *m_kinds;
    QTabWidget *m_tabs;
    QTableView *m_grids[3];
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
    bool m_linhaSelecionada = false;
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
