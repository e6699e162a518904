/*
 * Declares a dialog that runs the attempts of one login, writes the result into the caller's
 * Session and keeps in Outcome how it ended. A caller shows it and then reads outcome(), which
 * tells an exhausted login from one given up, though both end as rejected.
 */
#pragma once
// TForm37, the login window shown at start when the parameters require a login.
#include "shell/login/Login.h"

#include <QDialog>
#include <QSqlDatabase>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tav {
struct Session;

class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(QSqlDatabase db, Session &session, QWidget *parent = nullptr);

    // How the window ended.
    enum class Outcome { Pending, LoggedIn, Exhausted, Ended };
    Outcome outcome() const { return m_outcome; }
    int attempts() const { return m_attempts.count(); }

    // These give access to the controls, but the dialog keeps owning them.
    QLineEdit *userEdit() const { return m_user; }
    QLineEdit *passwordEdit() const { return m_password; }
    QPushButton *acessaButton() const { return m_acessa; }
    QPushButton *encerraButton() const { return m_encerra; }
    QLabel *knownUserIndicator() const { return m_indicator; }

    void reject() override; // Escape does not close it

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void acessa();
    void encerra();
    void finishWith(Outcome o, int code);

    QSqlDatabase m_db;
    Session &m_session;
    login::LoginAttempts m_attempts;
    Outcome m_outcome = Outcome::Pending;
    // Set by finishWith and not cleared again; until then reject and closeEvent do nothing.
    bool m_mayClose = false;
    // Assigned in the constructor before any handler is connected, so the handlers need no null
    // test.
    QLineEdit *m_user;
    QLineEdit *m_password;
    QLabel *m_indicator;
    QPushButton *m_acessa;
    QPushButton *m_encerra;
};

} // namespace tav
