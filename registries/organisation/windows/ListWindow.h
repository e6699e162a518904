#pragma once
// One window design for the thirteen small lists (positions, sectors, contracts,
// kinds of use, owners, ...), driven by the list's description: its edits above a
// grid, "Novo", "Exclui" and "Fecha". Leaving the name edit renames the entry with
// every row that holds it; "Exclui" asks and cleans up; closing saves the row.
#include "registries/organisation/ValueLists.h"

#include <QDialog>
#include <QHash>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace tav {

class ListWindow : public QDialog {
    Q_OBJECT
public:
    ListWindow(QSqlDatabase db, const org::ListDescription &d, QWidget *parent = nullptr);

    const org::ListDescription &description() const { return m_d; }
    QLineEdit *edit(const QString &column) const { return m_edits.value(column); }
    QPlainTextEdit *memo(const QString &column) const { return m_memos.value(column); }
    QTableView *grid() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    QToolButton *mailButton() const { return m_mail; }
    QToolButton *groupButton() const { return m_groupButton; }
    int rowCount() const { return int(m_rows.size()); }
    int currentRow() const { return m_current; }
    bool editingNew() const { return m_isNew; }
    QVariant currentKey() const;

public slots:
    void novo();
    void exclui();
    void selectRow(int row);
    // Saves the row being edited (new or changed); false when it was refused.
    bool post();
    // Leaving the name edit: the rename with its carry, or the owner check.
    void commitName();
    void openMail();
    void chooseGroup();

protected:
    void done(int r) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload(const QVariant &selectKey = QVariant());
    void showCurrent();
    QVariantMap editedValues() const;
    QString text(const QString &column) const;
    void gridEdited(QStandardItem *item);
    void chosenInGrid(int row);

    QSqlDatabase m_db;
    org::ListDescription m_d;
    org::ListRegistry m_registry;
    QList<org::ListRow> m_rows;
    QStringList m_gridColumns;
    int m_current = -1;
    bool m_isNew = false;
    bool m_loading = false;
    bool m_committing = false;
    bool m_changedHolders = false;
    QString m_remembered;

    QHash<QString, QLineEdit *> m_edits;
    QHash<QString, QPlainTextEdit *> m_memos;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
    QToolButton *m_mail = nullptr;
    QToolButton *m_groupButton = nullptr;
    QPushButton *m_novo = nullptr, *m_exclui = nullptr, *m_fecha = nullptr;
};

} // namespace tav
