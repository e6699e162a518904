#pragma once
// The counter windows over what employees hold (the return screen, the consumables
// write-off): the heading, the employee and item fields with their pickers, the
// three kind boxes, the photo and the three lists, one per kind, with the keys and
// field exits both windows run. Each window gives its names and its own steps.
#include "returns/core/ReturnLookups.h"

#include <QSqlDatabase>
#include <QWidget>
#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace tav::returns {

class KindBoxes;

// The tab of a kind (EPIs, tools, miscellaneous) and the kind of a tab.
int kindTab(const ItemKind &kind);
const ItemKind &tabKind(int tab);
// The list of a tab ("DBGrid2", "DBGrid1", "DBGrid3").
QString kindGridName(int tab);

// What differs between the windows' common parts: names, captions, the item table.
struct HoldingsScreenSpec {
    const char *objectName;
    QString title, heading;
    qreal headingScale;
    const char *matricula, *pickEmployee, *f2, *nome;
    QString matriculaTip;   // none when empty
    int afterNameStretch;   // the stretch that keeps the field in place while no name shows
    const char *codigo;
    QString codigoTable;    // the table whose Codigo bounds the code field
    const char *pickItem, *itemNome;
    const char *boxes[3];   // EPI, tools, miscellaneous
    QString f8Caption;      // a button after the kind boxes, when not empty
    const char *f8;
    const char *foto;
    bool kindRights;        // kinds the user has no right to are disabled
    bool tabKeepsKind;      // a tab of the kind already chosen runs no step
};

class HoldingsScreen : public QWidget {
    Q_OBJECT
public:
    // The steps the common controls run.
    virtual void entradaEmpregado() = 0; // leaving the matrícula field
    virtual void filtroItem() = 0;       // leaving the item field
    void escolheTipo(const ItemKind &kind); // a kind box, F5-F7 or a tab
    void leitorBiometrico();             // F2

    bool linhaSelecionada() const { return m_linhaSelecionada; }

protected:
    HoldingsScreen(QSqlDatabase db, const HoldingsScreenSpec &desc, QWidget *parent);

    // The three lists over the models `model` builds, picked rows going to rowPicked.
    void addLists(const std::function<QAbstractItemModel *(const ItemKind &, int tab)> &model, int stretchColumn);
    // The fields' exits, the pickers, the boxes, the tabs and the keys F2 to F8.
    void wire(std::function<void()> f8);

    virtual void reloadLists() = 0;                                       // the lists for the matrícula field
    virtual void rowPicked(const ItemKind &kind, int row, bool doubleClick) = 0;
    virtual bool quietRows() const { return false; }                     // a reload moving the current row
    virtual qint64 listCount(int tab) const = 0;
    virtual QString codigoAt(const ItemKind &kind, int row) const = 0; // the item code of a listed row

    // The kind and employee of a return from the lists; false (said) when no employee is chosen.
    bool employeeChosen(const ItemKind &kind);
    // The chosen row handed to the return steps through the session. clearOthers: the
    // sector, CA and its expiry of a kind without them are emptied, else left as they were.
    static void handOver(const CustodyRow &r, const ItemKind &kind, bool clearOthers);

    void showEmployee(const std::optional<EmployeeInfo> &e);
    void setTabCaptions(bool withCounts);
    const ItemKind &currentKind() const;
    QTableView *grid(const ItemKind &kind) const;

    QSqlDatabase m_db;
    ReturnLookups m_look;
    QVBoxLayout *m_main;
    QLineEdit *m_matricula, *m_codigo;
    QLabel *m_nome, *m_foto, *m_itemNome;
    QPushButton *m_pickEmployee, *m_pickItem, *m_f2, *m_f8 = nullptr;
    QCheckBox *m_boxes[3];
    KindBoxes *m_kinds;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    bool m_linhaSelecionada = false;

private:
    bool m_tabKeepsKind;
};

} // namespace tav::returns
