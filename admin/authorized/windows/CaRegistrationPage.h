/*
 * Declares a page with fields for one item code, its former and its new CA, a period and a
 * validity, together with the button for the change. The accessors return the page's own widget
 * pointers unchecked.
 */
#pragma once
// "Registra CA": the CA of one EPI code replaced on its movements of a period.
#include "admin/authorized/windows/AuthorizedPage.h"

class QLineEdit;
class QPushButton;

namespace tav::authorized {

class CaRegistrationPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit CaRegistrationPage(AuthorizedWindow &frame);

    QLineEdit *codeField() const { return m_code; }
    QLineEdit *previousCa() const { return m_anterior; }
    QLineEdit *from() const { return m_de; }
    QLineEdit *to() const { return m_ate; }
    QLineEdit *newCa() const { return m_atual; }
    QLineEdit *validity() const { return m_validade; }
    QPushButton *modificaButton() const { return m_modifica; }

    void modifica();
    void endDateLeft();

private:
    // These start as null; m_de and m_ate are the two ends of the period, read through from() and
    // to().
    QLineEdit *m_code = nullptr, *m_anterior = nullptr, *m_de = nullptr, *m_ate = nullptr;
    QLineEdit *m_atual = nullptr, *m_validade = nullptr;
    QPushButton *m_modifica = nullptr;
};

} // namespace tav::authorized
