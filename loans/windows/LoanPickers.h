#pragma once
// The entity picker (TForm104) and the holder picker (TForm106): a search by name
// (bound, anywhere in the name) over a grid; a double click hands the choice back
// through the session (EntidadeAtual; MatriculaAtual and EntidadeAtual) and closes.
// Closing otherwise leaves the session as the caller put it.
#include "loans/core/LoanRegistry.h"

#include <QDialog>

class QLineEdit;
class QTableView;

namespace tav {

class RowsModel;

namespace loans {

class LoanPicker : public QDialog {
    Q_OBJECT
public:
    enum Kind { Entities, Holders };
    LoanPicker(QSqlDatabase db, Kind kind, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_edit; }
    QTableView *grid() const { return m_grid; }
    int rowCount() const;
    // As a double click on the row.
    void choose(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload();

    LoanRegistry m_registry;
    Kind m_kind;
    QList<EntityRecord> m_entities;
    QList<HolderRecord> m_holders;
    QLineEdit *m_edit;
    QTableView *m_grid;
    RowsModel *m_model;
};

// Open the picker modally (through the pickers' runner); true when a row was chosen.
bool chooseEntity(const QSqlDatabase &db, QWidget *parent = nullptr);
bool chooseHolder(const QSqlDatabase &db, QWidget *parent = nullptr);

} // namespace loans
} // namespace tav
