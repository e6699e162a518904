#pragma once
// "Relação de solicitações" (TForm81): the requests of a period to tick, the four
// signature captions and the options of the printed list.
#include "purchasing/requests/RequestList.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QListWidget;

namespace tav::requests {

class RequestListWindow : public QDialog {
    Q_OBJECT
public:
    explicit RequestListWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QListWidget *entries() const { return m_list; }
    QDateEdit *de() const { return m_de; }
    QDateEdit *ate() const { return m_ate; }
    QCheckBox *assinaturas() const { return m_assin; }
    QLineEdit *legenda(int i) const { return m_nome[i]; }
    ListOptions options() const;
    QList<ListEntry> checked() const;

public slots:
    void atualiza();
    void imprime();

private:
    QSqlDatabase m_db;
    RequestList m_rl;
    QList<ListEntry> m_entries;
    QDateEdit *m_de, *m_ate;
    QListWidget *m_list;
    std::array<QLineEdit *, 4> m_nome{};
    std::array<QCheckBox *, 4> m_bloco{};
    QCheckBox *m_ultimo, *m_estoque, *m_assin;
};

} // namespace tav::requests
