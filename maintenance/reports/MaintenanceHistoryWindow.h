#pragma once
// "Histórico de manutenções": the history of maintenance events, filtered, corrected
// in the grid, printed, exported, and a row copied back into the items in
// maintenance by a double click.
#include "maintenance/reports/ListingFilters.h"
#include "maintenance/reports/MaintenanceHistory.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace tav {
class SupplierPanel;

class MaintenanceHistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit MaintenanceHistoryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    int rowCount() const { return m_rows.size(); } // the rows read so far
    const QVector<maintenance::HistoryRow> &rows() const { return m_rows; }
    maintenance::HistoryFilter currentFilter() const;
    QCheckBox *eventBox(int i) const { return m_eventos[i]; }
    QLineEdit *codeField() const { return m_item.codigo; }
    QButtonGroup *kinds() const { return m_item.tipos; }
    int normalisedAtOpening() const { return m_normalised; }

public slots:
    void filtrar() { load(false); }
    void imprimir();
    void exporta();
    void copyBack(int row);

private:
    // Filtrar; withTexts also reads the long texts the report and the export print.
    bool load(bool withTexts); // false when a period date was refused
    void codeLeft();

    QSqlDatabase m_db;
    maintenance::MaintenanceHistory m_history;
    QVector<maintenance::HistoryRow> m_rows;
    maintenance::HistoryFilter m_shown;
    int m_normalised = 0;
    QLineEdit *m_inicio, *m_fim;
    QComboBox *m_fornecedor;
    QCheckBox *m_eventos[3];
    maintenance::ItemFilter m_item;
    QRadioButton *m_porFornecedor, *m_porCodigo;
    QCheckBox *m_defeito;
    class Model;
    Model *m_model;
    QTableView *m_grid;
    SupplierPanel *m_panel;
};

} // namespace tav
