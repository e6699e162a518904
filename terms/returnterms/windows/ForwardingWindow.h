#pragma once
// "Encaminhamento de ferramentas e epis" (TForm24): the terms of a bundle and its
// forwarding document. Holds no SQL.
#include "terms/returnterms/core/Forwarding.h"

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace tav::terms {

class ForwardingWindow : public QDialog {
    Q_OBJECT
public:
    explicit ForwardingWindow(QSqlDatabase db, QWidget *parent = nullptr);
    ~ForwardingWindow() override;

    void adiciona();      // leaving the term field
    void excluiSelecionado();
    void excluiTodos();
    void imprime();

    QLineEdit *termo() const { return m_termo; }
    QRadioButton *ferramenta() const { return m_ferr; }
    QRadioButton *epi() const { return m_epi; }
    QTableView *grid() const { return m_grid; }
    Forwarding &forwarding() { return m_fw; }

private:
    void reload();
    QSqlDatabase m_db;
    Forwarding m_fw;
    QLineEdit *m_termo = nullptr;
    QRadioButton *m_ferr = nullptr, *m_epi = nullptr;
    QStandardItemModel *m_model = nullptr;
    QTableView *m_grid = nullptr;
};

} // namespace tav::terms
