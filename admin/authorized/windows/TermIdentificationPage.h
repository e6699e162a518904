/*
 * Declares a table model that pages through one return history and the page that holds three of
 * them in tabs. The page hands its filter to the models, and each model reads and writes through
 * its own TermIdentification. A search started from a selected return leaves the deliveries found
 * and that return's key in the page until a delivery is chosen.
 */
#pragma once
// "Ident Termo Resp": returns without the responsibility term they came from, and
// the deliveries whose term number can be written into them.
#include "admin/authorized/core/TermIdentification.h"
#include "admin/authorized/windows/AuthorizedPage.h"

#include <QAbstractTableModel>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace tav::authorized {

// One return history, read a page at a time; only "Nº Resp" is editable and is
// written at once.
class ReturnRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    ReturnRowsModel(QSqlDatabase db, ReturnHistory history, QObject *parent = nullptr);

    void load(const TermFilter &filter); // verificahistoricos for this history
    void close();                        // the window closing
    const ReturnRow *rowAt(int row) const;
    ReturnHistory history() const { return m_history; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

private:
    TermIdentification m_query;
    ReturnHistory m_history;
    TermFilter m_filter;
    QVector<ReturnRow> m_rows;
    // True while the last page read came back full.
    bool m_more = false;
};

// The constructor builds the widgets but lists nothing; the first rows come with showStep(). The
// accessors hand out pointers to widgets that stay owned by their Qt parents.
class TermIdentificationPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit TermIdentificationPage(AuthorizedWindow &frame);

    QButtonGroup *filterGroup() const { return m_which; }
    QLineEdit *employeeField() const { return m_employee; }
    QLineEdit *from() const { return m_de; }
    QLineEdit *to() const { return m_ate; }
    QTabWidget *histories() const { return m_tabs; }
    ReturnRowsModel *model(ReturnHistory h) const { return m_models[int(h)]; }
    QTableView *grid(ReturnHistory h) const { return m_grids[int(h)]; }
    QWidget *deliveriesPanel() const { return m_panel; }
    QTableWidget *deliveriesGrid() const { return m_deliveries; }
    QLabel *panelItem() const { return m_item; }
    QLabel *panelEmployee() const { return m_employeeShown; }

    // Lists at once with whatever the filter fields hold, so an impossible date left in them is
    // reported here as well.
    void showStep() override { verificahistoricos(); }
    void closeStep() override;
    void verificahistoricos();
    void buscaTermo();
    void deliveryChosen(int row);

private:
    TermFilter currentFilter() const;

    QButtonGroup *m_which = nullptr;
    QLineEdit *m_employee = nullptr, *m_de = nullptr, *m_ate = nullptr;
    QTabWidget *m_tabs = nullptr;
    // Both arrays are indexed by int(ReturnHistory), which has to stay within 0 to 2.
    ReturnRowsModel *m_models[3] = {};
    QTableView *m_grids[3] = {};
    QWidget *m_panel = nullptr;
    QLabel *m_item = nullptr, *m_employeeShown = nullptr;
    QTableWidget *m_deliveries = nullptr;
    // In the order of the rows in the deliveries grid. Empty until a search, which makes
    // deliveryChosen() return early.
    QVector<DeliveryTerm> m_found;
    ReturnHistory m_searched = ReturnHistory::Epi;
    // Key of the return last searched with a result; it has a meaning only together with
    // m_searched, the history it belongs to.
    int m_searchedKey = 0;
};

} // namespace tav::authorized
