#pragma once
// "Cadastramento de localização de itens": the registry of storage-location names.
// Leaving the name field renames the location (with every reference to it) or
// records the new one; "Exclui" deletes a location nothing refers to.
#include "stock/core/LocationRegistry.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace tav {

class LocationRegistryWindow : public QDialog {
    Q_OBJECT
public:
    explicit LocationRegistryWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QStringList listed() const { return m_names; }
    QString currentName() const;
    bool editingNewRow() const { return m_isNew; }

public slots:
    void novo();
    void exclui();
    void selectRow(int row);
    // Leaving the name field: rename or record the new location. False while the name
    // typed is one the database refused: it stays in the field and nothing is written.
    bool commitName();

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(const QString &select = QString());
    void applyNameLock();
    void keepGridOnCurrent();

    QSqlDatabase m_db;
    LocationRegistry m_registry;
    LocationAccess m_access;
    QStringList m_names;
    int m_current = -1;
    bool m_isNew = false;
    bool m_committing = false;
    QString m_refused; // the name last refused by the database (null: none)

    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QLineEdit *m_name = nullptr;
    QPushButton *m_novo = nullptr, *m_exclui = nullptr, *m_fecha = nullptr;
};

} // namespace tav
