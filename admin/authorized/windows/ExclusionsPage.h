#pragma once
// "Exclusões": every movement of one employee or item code deleted; optionally the
// employee or item itself afterwards.
#include "admin/authorized/windows/AuthorizedPage.h"

class QCheckBox;

namespace tav::authorized {

class ExclusionsPage : public AuthorizedPage {
    Q_OBJECT
public:
    explicit ExclusionsPage(AuthorizedWindow &frame);

    QButtonGroup *kindGroup() const { return m_kind; }
    QLineEdit *codeField() const { return m_edit; }
    QLabel *nameShown() const { return m_name; }
    QLabel *photo() const { return m_photo; }
    QCheckBox *deleteRecordBox() const { return m_deleteRecord; }
    QPushButton *excluirButton() const { return m_excluir; }

    void showStep() override;
    void excluir();
    void novo();

private:
    CodeKind kind() const;

    QButtonGroup *m_kind = nullptr;
    QLineEdit *m_edit = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_photo = nullptr;
    QCheckBox *m_deleteRecord = nullptr;
    QPushButton *m_excluir = nullptr;
};

} // namespace tav::authorized
