#pragma once
// TForm92, "CA padrão para o EPI": the CAs already recorded for the EPI of
// CodigoItemAtual; a double click makes one the EPI's CA, validity and manufacturer.
// "Fecha" writes nothing (the EPI keeps what its registry cleared).
#include "registries/organisation/DefaultCa.h"

#include <QDialog>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace tav {

class DefaultCaWindow : public QDialog {
    Q_OBJECT
public:
    explicit DefaultCaWindow(QSqlDatabase db, QWidget *parent = nullptr);

    QTableView *grid() const { return m_grid; }
    int rowCount() const { return int(m_list.size()); }
    bool hasChoice() const { return m_chosen; }
    org::CaChoice choice() const { return m_choice; }

public slots:
    void carregaCAs();
    void choose(int row);

protected:
    void done(int r) override;

private:
    QSqlDatabase m_db;
    QString m_codigo;
    QList<org::CaChoice> m_list;
    org::CaChoice m_choice;
    bool m_chosen = false;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace tav
