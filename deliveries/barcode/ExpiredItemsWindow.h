#pragma once
// "Consulta Itens com  Vencidos" (TForm121), modal: what the employee of MatriculaAtual
// holds of the kind of TipoItemAtual, dates reached in red; a double click hands the
// row's code back in CodigoItemAtual. Closing otherwise leaves CodigoItemAtual as it was.
#include "deliveries/barcode/ExpiredItems.h"
#include "deliveries/windows/WidgetDeclarations.h"
#include "deliveries/windows/WindowParts.h"

#include <QSqlDatabase>

namespace tav::deliveries {

class ExpiredItemsWindow : public parts::EnterDialog {
    Q_OBJECT
public:
    explicit ExpiredItemsWindow(QSqlDatabase db, QWidget *parent = nullptr);

    void formShow();
    const ExpiredList &list() const { return m_list; }
    QTableView *grid() const { return m_grid; }
    // DBGrid1DblClick on a row.
    void escolhe(int row);

protected:
    void showEvent(QShowEvent *e) override;

private:
    QSqlDatabase m_db;
    ExpiredList m_list;
    QLabel *m_titulo = nullptr;
    QTableView *m_grid = nullptr;
    QStandardItemModel *m_model = nullptr;
};

} // namespace tav::deliveries
