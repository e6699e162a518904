#pragma once
// The item blocks of the employee handed over in MatriculaAtual (TForm152): his list,
// a new block (kind, code checked against its catalogue, reason) and its removal.
// Every reading and recording goes through employees::ItemBlocks.
#include "registries/employees/ItemBlocks.h"

#include <QDialog>
#include <QSqlDatabase>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace tav {
class RowsModel;

class ItemBlocksWindow : public QDialog {
    Q_OBJECT
public:
    explicit ItemBlocksWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QString matricula() const { return m_matricula; }
    const QList<employees::Block> &blocks() const { return m_blocks; }
    RowsModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QFrame *newPanel() const { return m_panel; }
    QCheckBox *kindBox(QChar letter) const;
    QLineEdit *codeEdit() const { return m_code; }
    QLineEdit *reasonEdit() const { return m_reason; }
    QLabel *itemName() const { return m_name; }

    void novo();     // "Novo": the new-block panel
    void grava();    // "Grava"
    void exclui();   // "Exclui": the list's current row
    void fechaPanel();
    void checkCode(); // the code check (eighth character, leaving the edit)
    void chooseItem(); // the picker beside the code
    void reload();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ItemKind *chosenKind() const;
    void kindClicked(QCheckBox *box);

    QSqlDatabase m_db;
    employees::ItemBlocks m_blocksDomain;
    QString m_matricula;
    QList<employees::Block> m_blocks;
    RowsModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
    QFrame *m_panel = nullptr;
    QCheckBox *m_epi = nullptr, *m_tool = nullptr, *m_misc = nullptr;
    QLineEdit *m_code = nullptr, *m_reason = nullptr;
    QLabel *m_name = nullptr;
    bool m_checking = false;
};

} // namespace tav
