#pragma once
// The company choice shown at start when "Configura.cfg" exists (TForm48).
#include "shell/company/CompanyList.h"

#include <QDialog>
#include <QVector>

class QButtonGroup;
class QGroupBox;
class QPushButton;

namespace tav {
struct Session;

class CompanyChoiceWindow : public QDialog {
    Q_OBJECT
public:
    enum class Outcome {
        Closed, // closed without a choice: the settings file's connection stands
        Chosen, // a block was copied into the session
        Quit    // "Encerra": the program ends
    };

    CompanyChoiceWindow(const company::List &list, Session &session, QWidget *parent = nullptr);

    Outcome outcome() const { return m_outcome; }
    // Index into the list's entries of the checked item, -1 when none.
    int chosenEntry() const;
    // Checks the item of entry i (tests and keyboard use).
    void choose(int entryIndex);
    QGroupBox *radioGroup() const { return m_group; }
    QPushButton *acessaButton() const { return m_acessa; }
    QPushButton *encerraButton() const { return m_encerra; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onItemChosen(int entryIndex);
    void onAcessa();
    void onEncerra();

    company::List m_list;
    Session &m_session;
    QGroupBox *m_group;
    QButtonGroup *m_buttons;
    QPushButton *m_acessa;
    QPushButton *m_encerra;
    Outcome m_outcome = Outcome::Closed;
};

// Start-up step: shows the window when the list file exists. Returns Closed when
// there is no list file (nothing shown) or it cannot be read (said so).
CompanyChoiceWindow::Outcome chooseCompany(Session &session, QWidget *parent = nullptr,
                                           const QString &listPath = company::defaultPath());

} // namespace tav
