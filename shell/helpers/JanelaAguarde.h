#pragma once
// The convention around long work: a wait window for the duration of a scope, freed
// also when the work ends in an error; Escape in it sets the session's CancelaProcesso.
#include "data/WaitWindow.h"

#include <memory>

namespace tav {

class JanelaAguarde {
public:
    // cancellable work clears CancelaProcesso as it starts and polls cancelled().
    explicit JanelaAguarde(const QString &message, QWidget *owner = nullptr, bool cancellable = false);
    ~JanelaAguarde();
    JanelaAguarde(const JanelaAguarde &) = delete;
    JanelaAguarde &operator=(const JanelaAguarde &) = delete;

    WaitWindow *window() const { return m_window.get(); }
    void mostraMensagem(const QString &text) { m_window->showMessage(text); }
    // Lets the window paint and see keys; true when the user asked to cancel.
    bool cancelled() const;

private:
    std::unique_ptr<WaitWindow> m_window;
};

} // namespace tav
