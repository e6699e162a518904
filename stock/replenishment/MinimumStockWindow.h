#pragma once
// "Estoque mínimo para reposição" (TForm89): the items at or below their minimum,
// per kind, with what to buy; progress bars per kind, Escape stops the computation.
#include "stock/replenishment/MinimumStock.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QTabWidget;
class QTableView;

namespace tav {
class RowsModel;

class MinimumStockWindow : public QDialog {
    Q_OBJECT
public:
    explicit MinimumStockWindow(QSqlDatabase db, QWidget *parent = nullptr);

    MinimumStock &computation() { return m_min; }
    MinimumInputs inputs() const;
    RowsModel *model(int kindIndex) const { return m_models[kindIndex]; }
    QProgressBar *bar(int kindIndex) const { return m_bars[kindIndex]; }

public slots:
    void consultar();
    void imprimir();
    void exportar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    const ItemKind &chosenKind() const;
    void fill(int kindIndex);

    QSqlDatabase m_db;
    MinimumStock m_min;
    QComboBox *m_local = nullptr, *m_tipoMaterial = nullptr, *m_kind = nullptr;
    QLineEdit *m_nome = nullptr;
    QCheckBox *m_considera = nullptr, *m_pulaPoder = nullptr, *m_pulaManut = nullptr, *m_pulaSolic = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    RowsModel *m_models[3] = {};
    QProgressBar *m_bars[3] = {};
};

} // namespace tav
