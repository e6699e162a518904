#pragma once
// TForm156, "Restrições de local de armazenagem": the storage locations hidden from
// the user current in the users window. A location hidden twice goes back to the
// row that already hides it.
#include "admin/windows/AdminDatasets.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableView;

namespace tav::dm {
class DatasetModel;
}

namespace tav::admin {

class RestrictionsWindow : public QDialog {
    Q_OBJECT
public:
    explicit RestrictionsWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~RestrictionsWindow() override;

    QComboBox *local() const { return m_local; }
    QTableView *grid() const { return m_grid; }
    dm::Dataset *restrictions() const { return m_restrictions.get(); }

public slots:
    void nova();
    void exclui();
    void chooseLocal(const QString &local);
    void reloadLocais();

protected:
    void done(int r) override;

private:
    void showRow();

    QSqlDatabase m_db;
    OwnedDataset m_users;
    OwnedDataset m_restrictions;
    bool m_loading = false;
    QLabel *m_usuario = nullptr;
    QComboBox *m_local = nullptr;
    QTableView *m_grid = nullptr;
    dm::DatasetModel *m_model = nullptr;
};

} // namespace tav::admin
