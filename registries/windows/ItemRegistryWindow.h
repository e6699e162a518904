#pragma once
// The item registry window, one class for tools (TForm4), EPIs (TForm63) and
// miscellaneous items (TForm113) over a registry kind description. It edits the catalogue dataset of the data module
// (its current row is the current item) and calls the registry's domain classes for
// every recording; it holds no SQL.
// Its pages and panels are built in files of their own (ItemDataPage.cpp, ItemPurchasesPage.cpp,
// ItemUnitsPage.cpp, ItemCompositionPage.cpp, ItemTestsPage.cpp, ItemHoldersPage.cpp,
// ItemListPage.cpp, ItemPanels.cpp); this file keeps the frame, the bar and the wiring.
#include "registries/core/ItemRegistry.h"
#include "registries/core/ItemTabs.h"
#include "registries/core/Units.h"
#include "registries/widgets/RecordWindow.h"

#include <QSqlDatabase>

class QButtonGroup;
class QCheckBox;
class QPlainTextEdit;
class QDateEdit;
class QTimeEdit;

namespace tav {
class RowsModel;
class SupplierPanel;
namespace dm {
class Dataset;
class DatasetModel;
}

class CodeBarcodeView;
class SalePanel;

class ItemRegistryWindow : public RecordWindow {
    Q_OBJECT
public:
    ItemRegistryWindow(const registry::RegistryKind &kind, QSqlDatabase db, QWidget *parent = nullptr);
    ~ItemRegistryWindow() override;

    const registry::RegistryKind &kind() const { return m_kind; }
    dm::Dataset *catalogue() const { return m_cat; }
    QString currentCode() const;

    // The window's actions, one per button (tests call them as a user clicks).
    void novo();
    void grava();
    void exclui();
    void procurar();
    void busca();
    void patrimonio();
    void toggleLock();
    void codeLeft();            // leaving the code field
    void openCodeChange();      // "T"
    void applyCodeChange();     // "Altera"
    void revalida();            // "R"
    void openExtraEntries();
    void closeExtraEntries();
    void unitNovo();
    void unitGrava();
    void unitExclui();
    void unitGera();            // "G"
    void unitRenumber(const QString &newNumber); // "T" of the units page, then "Altera"
    void showTotals();
    void showSituation(const QString &situacao);
    void ajustaPatrimonio();
    void createUnits(int quantity);
    // Every list of the other tabs for the current item (AtualizaCompra).
    void atualizaCompra();
    // Moves to the item of the given code; false when there is none.
    bool moveToCode(const QString &codigo);
    // Misc items: "Venda" of the units page (the sale panel of the current unit).
    void venda();
    SalePanel *salePanel() const { return m_salePanel; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildItemPage();
    void buildPurchasesPage();
    void buildUnitsPage();
    void buildCompositionPage();
    void buildTestsPage();
    void buildHoldersPage();
    void buildListPage();
    void buildBar();
    void buildPanels();
    QFrame *panel(const QString &title, const QString &objectName);
    void showPanel(QFrame *p);

    void loadItem();
    bool writeFieldsToDataset() override;
    bool postPending();
    void applyLock();
    void lockWindow();
    void relock();     // after a save, search, move or delete: misc items keep the lock
    void enableSale(); // misc items: "Venda" enabled again
    void setOrder(int which);
    void fillLookups();
    void refreshUnits();
    void ensureUnits(); // the units list, read when it was left stale
    void loadUnit(int row);
    registry::Unit unitFromFields() const;
    void refreshComposition();
    void refreshTests();
    void refreshExtras();
    void openRegistry(const QString &name) override;
    QTableView *grid(RowsModel **model, const QStringList &headers, QWidget *parent);

    const registry::RegistryKind &m_kind;
    QSqlDatabase m_db;
    registry::ItemRegistry m_reg;
    registry::Units m_units;
    registry::ItemTabs m_tabs;
    dm::Dataset *m_cat = nullptr;
    dm::DatasetModel *m_listModel = nullptr;

    QList<QWidget *> m_unitLocked;  // also needs autorizapatr
    QString m_codeOnEntry;
    bool m_inserting = false;
    bool m_generatedUnit = false;
    bool m_newUnit = false;
    QString m_loadedCode;
    bool m_unitsStale = true;
    int m_unitsPage = -1;

    CodeBarcodeView *m_barcode = nullptr;
    RowsModel *m_reqModel = nullptr, *m_purchModel = nullptr, *m_unitsModel = nullptr, *m_holdModel = nullptr,
              *m_compModel = nullptr, *m_testModel = nullptr, *m_extraModel = nullptr, *m_sitModel = nullptr;
    QTableView *m_unitsGrid = nullptr, *m_extraGrid = nullptr, *m_testGrid = nullptr, *m_compGrid = nullptr;
    QLabel *m_totalLabel = nullptr, *m_adjustLabel = nullptr, *m_totalsText = nullptr;
    QList<registry::UnitWithStatus> m_unitRows;
    QList<registry::ExtraEntry> m_extraRows;
    QList<registry::Calibration> m_testRows;
    QList<registry::Component> m_compRows;
    QList<registry::Purchase> m_purchRows;
    QPushButton *m_lockButton = nullptr, *m_closeButton = nullptr, *m_extraButton = nullptr;
    QFrame *m_codePanel = nullptr, *m_renumberPanel = nullptr, *m_totalsPanel = nullptr, *m_situationPanel = nullptr,
           *m_createPanel = nullptr, *m_extraPanel = nullptr, *m_generatePanel = nullptr;
    SupplierPanel *m_supplierPanel = nullptr;
    SalePanel *m_salePanel = nullptr;
    QPushButton *m_sellButton = nullptr;
    QComboBox *m_situation = nullptr;
    QButtonGroup *m_order = nullptr;
};

} // namespace tav
