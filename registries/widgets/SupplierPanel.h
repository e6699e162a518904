#pragma once
// The panel "FORNECEDORES": a name field "Busca pelo nome" and a grid of Código and
// Nome; each change of the field lists the suppliers whose name contains it. A double
// click on a row, or the button "X", hands the current row's code over by `chosen`
// and hides the panel. It is a hidden part of its window, shown over the pages:
//
//     auto *panel = new SupplierPanel(db, pageWidget);   // hidden at start
//     connect(panel, &SupplierPanel::chosen, this, [this](const QString &codigo) {
//         unitEdit->setCodFornece(codigo);
//     });
//     connect(supplierButton, &QPushButton::clicked, panel, &SupplierPanel::open);
#include <QFrame>
#include <QSqlDatabase>

class QLineEdit;
class QTableView;
class QPushButton;

namespace tav {
class RowsModel;

class SupplierPanel : public QFrame {
    Q_OBJECT
public:
    explicit SupplierPanel(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QTableView *grid() const { return m_grid; }
    QPushButton *closeButton() const { return m_close; }
    // The code of the current row; empty when the list is empty.
    QString currentCode() const;
    int rowCount() const;
    // The misc-item registry takes a supplier only with "X".
    void setDoubleClickChooses(bool on) { m_doubleClickChooses = on; }

public slots:
    // Shows the panel in front of its parent with the list for the field's text.
    void open();
    // Lists again for the field's text.
    void refresh();

signals:
    void chosen(const QString &codigo);

private:
    void choose();

    QSqlDatabase m_db;
    QLineEdit *m_name;
    QTableView *m_grid;
    QPushButton *m_close;
    RowsModel *m_model;
    bool m_doubleClickChooses = true;
};

} // namespace tav
