#pragma once
// TForm141, "Estorna devoluções realizadas": the employee's returns still in the
// pending tables, reversed one by double click or all of the chosen kinds.
#include "returns/core/ReturnLookups.h"
#include "returns/core/ReturnReversal.h"

#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;

namespace tav {
class RowsModel;
}

namespace tav::returns {

class ReversalWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReversalWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void saiMatricula();           // Edit1Exit
    void filtrar();                // the three lists for the employee shown
    void estornaLinha(const ItemKind &kind, int row); // double click
    void estornaTodos();           // "Estornar"
    QTableView *grid(const ItemKind &kind) const;
    QLineEdit *matricula() const { return m_edit; }
    QGroupBox *panel() const { return m_panel; }
    QCheckBox *box(const ItemKind &kind) const;

private:
    QSqlDatabase m_db;
    ReturnLookups m_look;
    ReturnReversal m_rev;
    QString m_matricula;    // the employee whose lists are shown
    QString m_nome;
    QLineEdit *m_edit;
    QLabel *m_nomeLabel, *m_foto;
    QTabWidget *m_tabs;
    QTableView *m_grids[3];
    RowsModel *m_models[3];
    QList<ReversalRow> m_rows[3];
    QGroupBox *m_panel;
    QCheckBox *m_boxes[3];
};

} // namespace tav::returns
