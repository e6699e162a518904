#pragma once
// "Modifica Irrecup/Consumíveis": the irrecoverable and the consumed write-offs, each
// editable and deletable; a deletion puts the item back.
#include "admin/authorized/windows/AuthorizedPage.h"

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace tav::authorized {

class PagedRowsModel;

class WriteOffsPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit WriteOffsPage(AuthorizedWindow &frame);
    void showStep() override; // CarregaIrrecuperaveis

    void carregaIrrecuperaveis();
    void editIrrecoverable(int row);  // the double click
    void saveEdit();                  // "Salva"
    void closeEdit();                 // "Fecha"
    void deleteIrrecoverable();       // sButton26
    void deleteConsumed();            // sButton27

    QTableView *irrecoverableGrid() const { return m_irrView; }
    QTableView *consumedGrid() const { return m_consView; }
    PagedRowsModel *irrecoverableModel() const { return m_irr; }
    PagedRowsModel *consumedModel() const { return m_cons; }
    QButtonGroup *orderGroup() const { return m_order; }
    QWidget *editPanel() const { return m_panel; }
    QLineEdit *editMotivo() const { return m_motivo; }
    QLineEdit *termEdit() const { return m_termo; }
    QLineEdit *returnEdit() const { return m_devol; }

private:
    void showConsumedTerms();
    void saveConsumedTerm(int column, QLineEdit *edit);

    PagedRowsModel *m_irr = nullptr;
    PagedRowsModel *m_cons = nullptr;
    QTableView *m_irrView = nullptr;
    QTableView *m_consView = nullptr;
    QButtonGroup *m_order = nullptr;
    QWidget *m_panel = nullptr;
    QLineEdit *m_data = nullptr, *m_dataBaixa = nullptr, *m_hora = nullptr, *m_motivo = nullptr;
    QLineEdit *m_termo = nullptr, *m_devol = nullptr;
    int m_editing = -1; // the Numero of the row in the edit panel
};

} // namespace tav::authorized
