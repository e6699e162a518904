#pragma once
// "Itens na manutenção": every row still at a firm, its details completed while the
// items are away, and the two actions that close it: back to stock, or written off
// as irrecoverable, all of it or part. Each action is one recording.
#include "maintenance/sending/MaintenanceRecorder.h"

#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class QFrame;

namespace tav {
class RowsModel;
class SupplierPanel;

class MaintenanceReturnWindow : public QWidget {
    Q_OBJECT
public:
    explicit MaintenanceReturnWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    int rowCount() const { return m_rows.size(); }
    int currentRow() const { return m_current; }
    const maintenance::MaintenanceRow *current() const;
    QRadioButton *returnChoice() const { return m_retorna; }
    QRadioButton *writeOffChoice() const { return m_irrecuperavel; }
    QRadioButton *allChoice() const { return m_todas; }
    QRadioButton *partChoice() const { return m_devolver; }
    QLineEdit *partQuantity() const { return m_qtdParte; }
    QPlainTextEdit *guaranteeField() const { return m_garantia; }
    QLineEdit *returnDateField() const { return m_dataDV; }
    QLineEdit *returnTimeField() const { return m_horaDV; }
    QPlainTextEdit *servicesField() const { return m_servtroca; }
    QPushButton *executeButton() const { return m_executar; }

public slots:
    void reload();
    void selectRow(int row);
    void executarAcao();
    // Saves the bound fields into the current row when they changed.
    bool saveCurrent();

private:
    void showRow();
    void markDirty() { if (!m_loading) m_dirty = true; }

    QSqlDatabase m_db;
    maintenance::MaintenanceRecorder m_rec;
    QVector<maintenance::MaintenanceRow> m_rows;
    int m_current = -1;
    bool m_dirty = false;
    bool m_loading = false;

    RowsModel *m_model;
    QTableView *m_grid;
    QLineEdit *m_codigo, *m_item, *m_tipo, *m_qtd, *m_patrimonio;
    QLineEdit *m_codFornece;
    QComboBox *m_firma;
    QLineEdit *m_telefone, *m_contato, *m_nf, *m_dataEnvio, *m_horaEnvio, *m_prazo;
    QLineEdit *m_nfDV, *m_dataDV, *m_horaDV, *m_valor;
    QPlainTextEdit *m_defeito, *m_servtroca;
    std::array<QLineEdit *, 5> m_caminhos{};
    QRadioButton *m_retorna, *m_irrecuperavel, *m_todas, *m_devolver;
    QLineEdit *m_qtdParte;
    QFrame *m_garantiaPanel;
    QPlainTextEdit *m_garantia;
    QPushButton *m_executar;
    SupplierPanel *m_panel;
};

} // namespace tav
