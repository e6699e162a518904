#pragma once
// "Consulta item": look up an item of the kind in the session's TipoItemAtual and hand
// its code back through CodigoItemAtual.
#include "data/pickers/ItemQuery.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {

class RowsModel;

class ItemPicker : public QDialog {
    Q_OBJECT
public:
    explicit ItemPicker(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *searchEdit() const { return m_edit; }
    QCheckBox *consumableBox() const { return m_consumable; }
    QTableView *grid() const { return m_grid; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *closeButton() const { return m_close; }
    int rowCount() const { return int(m_rows.size()); }
    QString codigoAt(int row) const { return m_rows.value(row).codigo; }

    // Runs the search with the current text and kind (Filtrar).
    void filtrar();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose();
    void consumableToggled(bool on);

    ItemQuery m_query;
    QList<ItemRow> m_rows;
    QLineEdit *m_edit;
    QCheckBox *m_consumable;
    QTableView *m_grid;
    RowsModel *m_model;
    QPushButton *m_select;
    QPushButton *m_close;
    bool m_shown = false;
};

} // namespace tav
