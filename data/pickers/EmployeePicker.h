#pragma once
// "Visualização de empregados": look up an employee and hand the number back through
// the session's MatriculaAtual.
#include "data/pickers/EmployeeQuery.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {

class RowsModel;

class EmployeePicker : public QDialog {
    Q_OBJECT
public:
    explicit EmployeePicker(QSqlDatabase db, QWidget *parent = nullptr);

    // The controls, for the callers' tests.
    QLineEdit *filterEdit() const { return m_edit; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *dismissedBox() const { return m_dismissed; }
    QCheckBox *inactiveBox() const { return m_inactive; }
    QCheckBox *overdueBox() const { return m_overdue; }
    QPushButton *filterButton() const { return m_filterButton; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *closeButton() const { return m_close; }
    void setOverdueFilter(OverdueFilter f); // the radio group
    QString sortColumn() const { return m_sortColumn; }
    void sortBy(const QString &field);      // as a click on that column's title
    QString labelText() const;
    int rowCount() const;
    QString matriculaAt(int row) const;
    int vencidoAt(int row) const;
    bool vencidoColumnShown() const;

    // Loads the list with the current filter (FiltraEmpregados).
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose();
    void overdueToggled(bool on);
    EmployeeFilter currentFilter() const;

    EmployeeQuery m_query;
    QString m_sortColumn = QStringLiteral("Nome");
    QList<EmployeeRow> m_rows;
    QLabel *m_label;
    QLineEdit *m_edit;
    QTableView *m_grid;
    RowsModel *m_model;
    QCheckBox *m_inactive;
    QCheckBox *m_dismissed;
    QCheckBox *m_overdue;
    QButtonGroup *m_radio;
    QPushButton *m_filterButton;
    QPushButton *m_select;
    QPushButton *m_close;
    bool m_shown = false;
};

} // namespace tav
