/*
 * Declares two dialogs that share no state. The record window keeps its rows in m_testes and
 * m_afericoes, filled by afericao() and read by imprime() and the two row accessors; the lists
 * window keeps no rows and fetches them in imprimir(). The field accessors hand out the live
 * widgets, which belong to the windows.
 */
#pragma once
// "Registro de testes e aferições" (the record of a period, by the date done or
// planned) and "Testes e aferições" (the done, planned and overdue lists).
#include "maintenance/tests/CalibrationLists.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QTableView;

namespace tav {
class RowsModel;

class CalibrationRecordWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalibrationRecordWindow(QSqlDatabase db, QWidget *parent = nullptr);

    // setChecked() or setDate() through these pointers does not refresh the rows; call afericao()
    // afterwards.
    QDateEdit *startField() const { return m_inicio; }
    QDateEdit *endField() const { return m_fim; }
    QCheckBox *doneBox() const { return m_realizada; }
    QCheckBox *plannedBox() const { return m_prevista; }
    QCheckBox *wholePeriodBox() const { return m_todo; }
    const QVector<maintenance::CalibrationRow> &tests() const { return m_testes; }
    const QVector<maintenance::CalibrationRow> &calibrations() const { return m_afericoes; }

public slots:
    void afericao(); // the refresh
    void imprime(maintenance::CalibrationKind kind);

private:
    QSqlDatabase m_db;
    QDateEdit *m_inicio, *m_fim;
    QCheckBox *m_realizada, *m_prevista, *m_todo;
    RowsModel *m_mTestes, *m_mAfericoes;
    QVector<maintenance::CalibrationRow> m_testes, m_afericoes;
};

class CalibrationListsWindow : public QDialog {
    Q_OBJECT
public:
    explicit CalibrationListsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QCheckBox *toolsBox() const { return m_ferr; }
    QCheckBox *episBox() const { return m_epi; }
    // i runs from 0 to 2, in the order of CalibrationList, and is not checked.
    QCheckBox *listBox(int i) const { return m_listas[i]; }
    QLineEdit *startField() const { return m_inicio; }
    QLineEdit *endField() const { return m_fim; }

public slots:
    void imprimir();

private:
    QSqlDatabase m_db;
    QCheckBox *m_ferr, *m_epi;
    QCheckBox *m_listas[3];
    QLineEdit *m_inicio, *m_fim;
};

} // namespace tav
