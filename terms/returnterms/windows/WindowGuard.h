#pragma once
// What the return-term windows do as they go: a field that loses its focus while the
// window is destroyed emits editingFinished, which must not reach the half-destroyed
// window.
#include <QObject>

namespace tav::terms {

inline void disconnectChildren(QObject *window)
{
    for (QObject *child : window->findChildren<QObject *>())
        QObject::disconnect(child, nullptr, window, nullptr);
}

} // namespace tav::terms
