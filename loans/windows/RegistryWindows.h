#pragma once
// The entity registry (TForm102) and the holder registry (TForm103): record forms
// over a read-only grid. Leaving a key field changes the key through LoanRegistry
// (one transaction carrying holders, loans and the loans' write-offs), after the
// question; moving, deleting and closing save what was typed.
#include "loans/core/LoanRegistry.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {
class RowsModel;
namespace reporting {
class CampoData;
}
} // namespace tav

namespace tav::loans {

class EntityWindow : public QDialog {
    Q_OBJECT
public:
    explicit EntityWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *codeEdit() const { return m_codigo; }
    QLineEdit *nameEdit() const { return m_nome; }
    QTableView *grid() const { return m_grid; }
    QString currentCode() const; // the stored code of the row shown; empty for a new one
    bool editingNew() const { return m_isNew; }

public slots:
    void novo();
    void exclui();
    void visualiza();
    void codeEntered();
    void codeLeft();
    // Saves a changed name; false when it was refused (the form keeps it).
    bool saveName();
    void select(int row);

protected:
    void done(int r) override;

private:
    void reload(const QString &selectCode = QString());
    void showCurrent();

    QSqlDatabase m_db;
    LoanRegistry m_registry;
    QList<EntityRecord> m_rows;
    int m_current = -1;
    bool m_isNew = false;
    bool m_loading = false;
    QString m_oldCode;
    QLineEdit *m_codigo, *m_nome;
    QTableView *m_grid;
    RowsModel *m_model;
};

class HolderWindow : public QDialog {
    Q_OBJECT
public:
    explicit HolderWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QLineEdit *numberEdit() const { return m_matricula; }
    QLineEdit *entityEdit() const { return m_empresa; }
    QLineEdit *edit(const QString &column) const;
    QLineEdit *startDate() const;
    QLineEdit *endDate() const;
    QLabel *entityName() const { return m_nomeEntidade; }
    QTableView *grid() const { return m_grid; }
    bool editingNew() const { return m_isNew; }
    // The stored key of the row shown; empty for a new one.
    QString currentNumber() const;
    QString currentEntity() const;

public slots:
    void novo();
    void exclui();
    void visualiza();
    void numberLeft();
    void entityLeft();
    void pickEntity();
    // Saves what the form holds: a new holder once it has number and entity.
    bool post();
    void select(int row);
    void capturePhoto();
    void deletePhoto();

protected:
    void done(int r) override;

private:
    void reload(const QString &matricula = QString(), const QString &empresa = QString());
    void showCurrent();
    void fillLists();
    HolderRecord typed() const;
    void applyEntity(const QString &antigo, const QString &typedCode);
    void keepGridOnCurrent();

    QSqlDatabase m_db;
    LoanRegistry m_registry;
    QList<HolderRecord> m_rows;
    QList<QPair<QString, QString>> m_contratos;
    int m_current = -1;
    bool m_isNew = false;
    bool m_loading = false;
    QString m_oldNumber, m_oldEntity;
    QLineEdit *m_matricula, *m_nome, *m_empresa, *m_rg, *m_expRg, *m_cpf;
    reporting::CampoData *m_admissao, *m_demissao;
    QComboBox *m_cargo, *m_setor, *m_supervisor, *m_contrato;
    QLabel *m_nomeEntidade, *m_foto;
    QTableView *m_grid;
    RowsModel *m_model;
};

} // namespace tav::loans
