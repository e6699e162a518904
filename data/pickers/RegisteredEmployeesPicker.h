#pragma once
// "Empregados cadastrados" (TForm74): the registered employees with their main data,
// narrowed by a text and a situation; the chosen number goes back through the
// session's MatriculaAtual. The list is read a page at a time as it scrolls.
#include "data/pickers/RegisteredEmployees.h"

#include <QDialog>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {

class RegisteredEmployeesModel;

class RegisteredEmployeesPicker : public QDialog {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;

    explicit RegisteredEmployeesPicker(QSqlDatabase db, QWidget *parent = nullptr);

    // The controls, for the callers' tests.
    QLineEdit *filterEdit() const { return m_edit; }
    QTableView *grid() const { return m_grid; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *closeButton() const { return m_close; }
    QString sortField() const { return m_sortField; }
    QString labelText() const;
    void setSituacao(Situacao s); // as a choice in the radio group
    void sortBy(const QString &field); // as a click on that column's title
    int rowCount() const;              // rows read so far
    QString matriculaAt(int row) const;

    // Reads the first page with the current filter (Filtro).
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose();

    RegisteredEmployees m_query;
    QString m_sortField = QStringLiteral("Nome");
    QLabel *m_label;
    QLineEdit *m_edit;
    QTableView *m_grid;
    RegisteredEmployeesModel *m_model;
    QButtonGroup *m_radio;
    QPushButton *m_select;
    QPushButton *m_close;
    bool m_shown = false;
};

} // namespace tav
