#pragma once
// The alerts window: the list of the last build, its orders, printing, export, and
// the write-off of held consumables on closing.
#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QTableView;

namespace tav::alerts {
class AlertTable;
struct WriteOffResult;

class AlertsWindow : public QDialog {
    Q_OBJECT
public:
    AlertsWindow(QSqlDatabase db, AlertTable *table, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QCheckBox *devolverBox() const { return m_devolver; }
    void setOrderIndex(int index); // RadioGroup1Click
    // Columns of the grid, by field of the table.
    static const QVector<int> &gridColumns();

    void toggleRow(int row); // a click on the "Dev" cell

protected:
    void done(int r) override; // FormClose

private:
    void openItem(const QModelIndex &index); // SMDBGrid1DblClick

    QSqlDatabase m_db;
    AlertTable *m_table;
    QTableView *m_grid;
    QCheckBox *m_devolver;
    QButtonGroup *m_order;
};

} // namespace tav::alerts
