#pragma once
// TForm38, "Cadastramento de usuários": the users, their level, password and rights.
// The stored password is never shown: the "Senha" edit starts empty and what is
// typed there replaces it when the row is saved. Closing saves the row and needs at
// least one administrator while any user exists.
#include "admin/core/Users.h"
#include "admin/windows/AdminDatasets.h"

#include <QDialog>
#include <QHash>
#include <memory>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace tav::dm {
class DatasetModel;
}

namespace tav::admin {

class UsersWindow : public QDialog {
    Q_OBJECT
public:
    explicit UsersWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~UsersWindow() override;

    QLineEdit *nome() const { return m_nome; }
    QLineEdit *senha() const { return m_senha; }
    QCheckBox *right(const QString &column) const { return m_rights.value(column); }
    QRadioButton *administrador() const { return m_admin; }
    QRadioButton *operador() const { return m_operador; }
    QTableView *grid() const { return m_grid; }
    dm::Dataset *users() const { return m_users.get(); }

public slots:
    void novo();
    bool grava(); // false: refused, the reason shown and the row kept
    void exclui();
    void restricoes();
    void selectRow(int row);

protected:
    void done(int r) override;

private:
    void showRow();
    void edited(const QString &column, const QVariant &value);
    void syncGrid();

    OwnedDataset m_users;
    OwnedDataset m_restrictions;
    std::unique_ptr<Users> m_logic;
    bool m_senhaTocada = false;
    bool m_loading = false;

    QLineEdit *m_nome = nullptr;
    QLineEdit *m_senha = nullptr;
    QRadioButton *m_admin = nullptr, *m_operador = nullptr;
    QButtonGroup *m_tipoGroup = nullptr;
    QHash<QString, QCheckBox *> m_rights;
    QTableView *m_grid = nullptr;
    dm::DatasetModel *m_model = nullptr;
};

} // namespace tav::admin
