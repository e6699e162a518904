#pragma once
// The owed items of one employee (TForm8 tools, TForm9 EPIs, TForm131 misc items;
// modal) with their report, and the owed-items mover over every employee (TForm75,
// embedded): move all, move the selected row, drop the selected row.
#include "deliveries/owed/OwedItems.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"
#include "platform/report/Report.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QWidget>

namespace tav::deliveries {

class PagedQueryModel;

// rFerramentaPendente / rEPIPendente / rInsumoPendente over the rows shown.
report::Report relatorioPendentes(const ItemKind &kind, const QString &matricula, const QString &nomeEmpregado,
                                  const QVector<OwedRow> &rows);

class OwedListWindow : public QDialog {
    Q_OBJECT
public:
    OwedListWindow(QSqlDatabase db, const ItemKind &kind, QWidget *parent = nullptr);

    void activate();          // the employee the data module stands on: MatriculaAtual
    void employeeExit();      // leaving "Matrícula"
    void filtra();
    void excluiDaLista();     // "Excluir da lista"
    void imprimir();

    QLineEdit *matricula() const { return m_employee.matricula; }
    QLabel *nome() const { return m_employee.nome; }
    QTableView *grid() const { return m_grid; }
    const QVector<OwedRow> &rows() const { return m_rows; }

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QSqlDatabase m_db;
    const ItemKind *m_kind;
    OwedItems m_owed;
    QString m_empregado;
    QVector<OwedRow> m_rows;
    parts::EmployeeField m_employee;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

class OwedMoverWindow : public QWidget {
    Q_OBJECT
public:
    explicit OwedMoverWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void refresh(int tab);
    void moveAll(int tab);
    void moveSelected(int tab);
    void dropSelected(int tab);

    QTabWidget *tabs() const { return m_tabs; }
    QTableView *grid(int tab) const { return m_grids[tab]; }
    PagedQueryModel *model(int tab) const { return m_models[tab]; }

private:
    const ItemKind &kindOf(int tab) const;
    qint64 selectedRid(int tab) const;

    QSqlDatabase m_db;
    OwedItems m_owed;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_grids[3] = {};
    PagedQueryModel *m_models[3] = {};
};

} // namespace tav::deliveries
