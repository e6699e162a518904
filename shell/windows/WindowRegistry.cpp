#include "shell/windows/WindowRegistry.h"

#include <QDialog>
#include <QWidget>
#include <algorithm>

namespace tav {

void WindowRegistry::add(const QString &name, WindowMode mode, WindowFactory factory)
{
    m_entries.insert(name, Entry{mode, std::move(factory)});
}

bool WindowRegistry::contains(const QString &name) const
{
    return m_entries.contains(name);
}

WindowMode WindowRegistry::mode(const QString &name) const
{
    auto it = m_entries.constFind(name);
    return it == m_entries.constEnd() ? WindowMode::Embedded : it->mode;
}

QWidget *WindowRegistry::create(const QString &name, QWidget *parent) const
{
    auto it = m_entries.constFind(name);
    if (it == m_entries.constEnd() || !it->factory)
        return nullptr;
    QWidget *w = it->factory(parent);
    if (w && w->objectName().isEmpty())
        w->setObjectName(name);
    return w;
}

QStringList WindowRegistry::names() const
{
    QStringList list = m_entries.keys();
    std::sort(list.begin(), list.end());
    return list;
}

WindowRegistry &windowRegistry()
{
    static WindowRegistry registry;
    return registry;
}

namespace {
WindowOpener &opener()
{
    static WindowOpener o;
    return o;
}
} // namespace

void setWindowOpener(WindowOpener o)
{
    opener() = std::move(o);
}

QWidget *openWindow(const QString &name)
{
    if (opener())
        return opener()(name);
    WindowRegistry &r = windowRegistry();
    QWidget *w = r.create(name, nullptr);
    if (!w)
        return nullptr;
    if (r.mode(name) == WindowMode::Modal) {
        if (auto *d = qobject_cast<QDialog *>(w)) {
            d->exec();
            d->deleteLater();
            return d;
        }
        w->setWindowModality(Qt::ApplicationModal);
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    return w;
}

} // namespace tav
