#pragma once
// "Acerto estoque": the counted stock of an item overwrites its total, and the row of
// its default location takes the difference, so the locations add up again.
#include "admin/authorized/windows/AuthorizedPage.h"

namespace tav::authorized {

class StockAdjustmentPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit StockAdjustmentPage(AuthorizedWindow &frame);
    void showStep() override;

    // "Alterar estoque": asks the quantity and adjusts.
    void alterarEstoque();
    void novo();

    QLineEdit *codeField() const { return m_code; }
    QLabel *nameLabel() const { return m_name; }
    QLabel *quantityLabel() const { return m_quantity; }
    QPushButton *alterButton() const { return m_alter; }
    QButtonGroup *kindGroup() const { return m_kind; }

private:
    QButtonGroup *m_kind = nullptr;
    QLineEdit *m_code = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_quantity = nullptr;
    QPushButton *m_alter = nullptr;
};

} // namespace tav::authorized
