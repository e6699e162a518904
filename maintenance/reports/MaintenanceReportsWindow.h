#pragma once
// "Itens em manutenção - relatórios e encaminhamentos": the items at the firms,
// filtered, corrected in the grid (stock follows what a row holds), listed by firm,
// the forwarding and return notes of one firm, and the export. The small dialog
// "Encaminhamento de itens para manutenção" takes the notes' observations.
#include "maintenance/reports/ListingFilters.h"
#include "maintenance/reports/MaintenanceReports.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStandardItem;
class QStandardItemModel;
class QTableView;

namespace tav {
class SupplierPanel;

// TForm91: the firm and period of a note and its observations.
class ForwardingDialog : public QDialog {
    Q_OBJECT
public:
    ForwardingDialog(const QString &firma, const QDate &inicio, const QDate &fim, QWidget *parent = nullptr);
    QString observacoes() const;
    QPlainTextEdit *observationBox() const { return m_obs; }
    QString periodText() const;

private:
    QPlainTextEdit *m_obs;
    QLabel *m_periodo;
};

class MaintenanceReportsWindow : public QDialog {
    Q_OBJECT
public:
    explicit MaintenanceReportsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    const QVector<maintenance::ReportsRow> &rows() const { return m_rows; }
    maintenance::ReportsFilter currentFilter() const;
    QComboBox *supplierBox() const { return m_fornecedor; }
    QLineEdit *codeField() const { return m_item.codigo; }
    QLineEdit *patrimonioField() const { return m_item.patrimonio; }
    QLineEdit *dateBox(int i) const { return m_datas[i]; }
    QButtonGroup *kinds() const { return m_item.tipos; }
    QString observacoes() const { return m_observacoes; }
    // The dialog is replaced in tests: it gets the firm and period, returns the text.
    std::function<QString(const QString &, const QDate &, const QDate &)> askObservations;

public slots:
    void filtro();
    void relacao();
    void encaminhamento();
    void devolucao();
    void exporta();
    void takeFirm(int row);
    void escolheItem(); // the picker beside the code box

private:
    void codeLeft();
    void datesLeft();
    void cellEdited(QStandardItem *it);

    QSqlDatabase m_db;
    maintenance::MaintenanceReports m_reports;
    QVector<maintenance::ReportsRow> m_rows;
    QString m_observacoes;
    bool m_filling = false;
    QLineEdit *m_datas[4];
    maintenance::ItemFilter m_item;
    QComboBox *m_fornecedor;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    SupplierPanel *m_panel;
};

} // namespace tav
