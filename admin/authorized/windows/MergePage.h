/*
 * Declares a page with an origin and a destination code, one kind that applies to both, and
 * options for moving the stock and deleting the origin. A change of kind goes through
 * kindChosen(), which adjusts the stock box and then calls novo().
 */
#pragma once
// "Agrupar itens": an origin employee number or item code merged into a destination.
#include "admin/authorized/windows/AuthorizedPage.h"

class QCheckBox;

namespace tav::authorized {

class MergePage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit MergePage(AuthorizedWindow &frame);

    QButtonGroup *kindGroup() const { return m_kind; }
    QLineEdit *originField() const { return m_origin; }
    QLineEdit *destinationField() const { return m_destination; }
    QLabel *originName() const { return m_originName; }
    QLabel *destinationName() const { return m_destinationName; }
    QCheckBox *moveStockBox() const { return m_moveStock; }
    QCheckBox *deleteOriginBox() const { return m_deleteOrigin; }
    QPushButton *agruparButton() const { return m_agrupar; }

    void agrupar();
    void novo();
    void kindChosen();

private:
    // Worked out from the radio group at each call, so there is no stored copy to keep in step.
    CodeKind kind() const;

    QButtonGroup *m_kind = nullptr;
    QLineEdit *m_origin = nullptr, *m_destination = nullptr;
    QLabel *m_originName = nullptr, *m_destinationName = nullptr, *m_photo = nullptr;
    QCheckBox *m_moveStock = nullptr, *m_deleteOrigin = nullptr;
    QPushButton *m_agrupar = nullptr;
};

} // namespace tav::authorized
