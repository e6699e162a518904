/*
 * Declares a page with three groups of inputs, each served by its own action: byTerms(),
 * byEmployee() and fromRegistry(). The groups share no fields, only the list of contracts, which
 * is loaded into two combos.
 */
#pragma once
// "Modifica contrato": the contract of movements corrected by term range, for one
// employee in a period, or for every employee from his registry.
#include "admin/authorized/windows/AuthorizedPage.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace tav::authorized {

class ContractPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit ContractPage(AuthorizedWindow &frame);

    QComboBox *termContract() const { return m_contract1; }
    QLineEdit *firstTerm() const { return m_first; }
    QLineEdit *lastTerm() const { return m_last; }
    QButtonGroup *termKind() const { return m_kind; }
    QButtonGroup *consumable() const { return m_consumable; }
    QLineEdit *employeeField() const { return m_employee; }
    QLabel *employeeContract() const { return m_currentContract; }
    QComboBox *employeeNewContract() const { return m_contract2; }
    QLineEdit *periodFrom() const { return m_de; }
    QLineEdit *periodTo() const { return m_ate; }
    QPushButton *employeeButton() const { return m_employeeButton; }
    QProgressBar *progress() const { return m_progress; }
    QLineEdit *registryFrom() const { return m_from; }
    QCheckBox *onlyEmptyBox() const { return m_onlyEmpty; }

    // Runs the reload again for the step, so contracts registered in the meantime can be chosen;
    // the other inputs keep what was typed.
    void showStep() override { loadContracts(); }
    void loadContracts();
    void byTerms();
    void byEmployee();
    void fromRegistry();
    void lastTermLeft();

private:
    // The first combo belongs to the term range, the second to the employee's change.
    QComboBox *m_contract1 = nullptr, *m_contract2 = nullptr;
    QLineEdit *m_first = nullptr, *m_last = nullptr;
    QButtonGroup *m_kind = nullptr, *m_consumable = nullptr;
    QLineEdit *m_employee = nullptr;
    QLabel *m_currentContract = nullptr;
    // Both ends of the employee's period are required, whereas the registry run has only a
    // starting date, m_from.
    QLineEdit *m_de = nullptr, *m_ate = nullptr;
    QPushButton *m_employeeButton = nullptr;
    QProgressBar *m_progress = nullptr;
    QLineEdit *m_from = nullptr;
    // Ticked at the start, so contracts already recorded on a delivery are kept unless the user
    // clears it.
    QCheckBox *m_onlyEmpty = nullptr;
};

} // namespace tav::authorized
