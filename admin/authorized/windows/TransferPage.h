#pragma once
// "Transf Itens / Dupl Composição": custody moved from one employee number to another,
// and an item's composition copied to another item of the same kind.
#include "admin/authorized/windows/AuthorizedPage.h"

namespace tav::authorized {

class TransferPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit TransferPage(AuthorizedWindow &frame);

    QLineEdit *fromField() const { return m_from; }
    QLineEdit *toField() const { return m_to; }
    QPushButton *transferirButton() const { return m_transferir; }
    QButtonGroup *compositionKind() const { return m_kind; }
    QLineEdit *originItem() const { return m_originItem; }
    QLineEdit *destinationItem() const { return m_destinationItem; }
    QPushButton *duplicarButton() const { return m_duplicar; }

    void transferir();
    void duplicar();

private:
    CodeKind itemKind() const;

    QLineEdit *m_from = nullptr, *m_to = nullptr;
    QPushButton *m_transferir = nullptr;
    QButtonGroup *m_kind = nullptr;
    QLineEdit *m_originItem = nullptr, *m_destinationItem = nullptr;
    QPushButton *m_duplicar = nullptr;
};

} // namespace tav::authorized
