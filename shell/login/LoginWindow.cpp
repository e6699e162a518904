/*
 * Builds the login dialog and drives it to one of three outcomes. Acessa hands the typed texts to
 * LoginAttempts, and Encerra gives up; both end in finishWith, which records the outcome and
 * unlocks closing, because reject and closeEvent refuse until then. An event filter on the two
 * edits turns Enter into a move of the focus.
 */
#include "shell/login/LoginWindow.h"

#include "platform/Prompt.h"
#include "shell/session/Session.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tav {

// Customising the window with only the title hint leaves out the close button. The session is kept
// by reference and must outlive the dialog.
LoginWindow::LoginWindow(QSqlDatabase db, Session &session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_db(db), m_session(session)
{
    setObjectName(QStringLiteral("TForm37"));
    setWindowTitle(QStringLiteral("Login de usuário"));
    setModal(true);

    auto *header = new QLabel(QStringLiteral("VALIDAÇÃO DE USUÁRIO"));
    header->setAlignment(Qt::AlignCenter);
    header->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13pt; padding: 6px;"
                                         "background: #1f4e79; color: white;"));
    auto *product = new QLabel(QStringLiteral("Tavelmor"));
    product->setAlignment(Qt::AlignCenter);
    product->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 18pt; color: #1f4e79;"));
    auto *picture = new QLabel;
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));

    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("Edit1"));
    m_user->setMaxLength(20);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("Edit2"));
    m_password->setMaxLength(10);
    m_password->setEchoMode(QLineEdit::Password);
    m_indicator = new QLabel;
    m_indicator->setObjectName(QStringLiteral("Image1"));
    m_indicator->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(16, 16));
    m_indicator->setVisible(false);

    m_acessa = new QPushButton(QStringLiteral("Acessa"));
    m_acessa->setObjectName(QStringLiteral("sButton1"));
    m_encerra = new QPushButton(QStringLiteral("Encerra"));
    m_encerra->setObjectName(QStringLiteral("sButton2"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then press one
    // without its being chosen.
    m_acessa->setAutoDefault(false);
    m_encerra->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addWidget(product, 1);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Nome do usuário")), 0, 0, 1, 2);
    grid->addWidget(m_user, 1, 0);
    grid->addWidget(m_indicator, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Senha")), 2, 0, 1, 2);
    grid->addWidget(m_password, 3, 0);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_acessa);
    buttons->addWidget(m_encerra);

    // Installing this layout on the dialog makes the dialog the parent of the widgets in the
    // nested layouts, which is why they are created without one; Qt deletes them with it.
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(header);
    lay->addLayout(top);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    setFixedWidth(340);

    m_user->installEventFilter(this);
    m_password->installEventFilter(this);
    // Asks the database at each change of the text. An emptied field hides the indicator without a
    // query, since isKnownUser returns early.
    connect(m_user, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_indicator->setVisible(login::isKnownUser(m_db, t));
    });
    connect(m_acessa, &QPushButton::clicked, this, &LoginWindow::acessa);
    connect(m_encerra, &QPushButton::clicked, this, &LoginWindow::encerra);
}

void LoginWindow::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    raise();
    activateWindow();
    // Each show event starts again from zero, so a dialog shown a second time offers the full
    // three attempts.
    m_attempts.reset();
    m_user->setFocus();
}

bool LoginWindow::eventFilter(QObject *o, QEvent *e)
{
    // Enter moves to the next control and goes no further.
    if (e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            focusNextChild();
            // Returning true consumes the key, so neither the edit nor the dialog's own Enter
            // handling sees it.
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void LoginWindow::acessa()
{
    QString message;
    switch (m_attempts.attempt(m_db, m_user->text(), m_password->text(), m_session, &message)) {
    case login::LoginAttempts::Result::Accepted:
        // attempt has already filled the session, so only the closing is left to do.
        finishWith(Outcome::LoggedIn, QDialog::Accepted);
        break;
    case login::LoginAttempts::Result::Retry:
        warn(message);
        // Clearing the name also hides the indicator, through textChanged.
        m_user->clear();
        m_password->clear();
        m_user->setFocus();
        break;
    case login::LoginAttempts::Result::Exhausted:
        warn(message);
        finishWith(Outcome::Exhausted, QDialog::Rejected);
        break;
    }
}

void LoginWindow::encerra()
{
    // Set before the dialog ends, so code that resumes after it already finds access withdrawn.
    m_session.AcessoLiberado = false;
    finishWith(Outcome::Ended, QDialog::Rejected);
}

// Outcome and flag are set before done, which hides the dialog and emits finished: a slot on that
// signal can already read outcome(), and a close event arriving then is let through.
void LoginWindow::finishWith(Outcome o, int code)
{
    m_outcome = o;
    m_mayClose = true;
    done(code);
}

// Escape arrives here through QDialog's key handling and is dropped while the login is undecided.
void LoginWindow::reject()
{
    if (m_mayClose)
        QDialog::reject();
}

// A close asked for by the window system, such as Alt+F4, comes here first; ignoring the event
// keeps the window open.
void LoginWindow::closeEvent(QCloseEvent *e)
{
    if (m_mayClose)
        QDialog::closeEvent(e);
    else
        e->ignore();
}

} // namespace tav
