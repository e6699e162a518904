/*
 * Ties a wait window to the session's cancel flag: the window receives the flag's address, and
 * cancelled() reads it after letting pending events run.
 */
#include "shell/helpers/JanelaAguarde.h"

#include "shell/session/Session.h"

#include <QApplication>

namespace tav {

JanelaAguarde::JanelaAguarde(const QString &message, QWidget *owner, bool cancellable)
    : m_window(std::make_unique<WaitWindow>(owner))
{
    // Cleared before the window appears, so an earlier cancellation does not stop this work.
    if (cancellable)
        session().CancelaProcesso = false;
    m_window->setCancelFlag(&session().CancelaProcesso);
    m_window->showMessage(message);
}

JanelaAguarde::~JanelaAguarde() = default;

bool JanelaAguarde::cancelled() const
{
    QApplication::processEvents();
    return session().CancelaProcesso;
}

} // namespace tav
