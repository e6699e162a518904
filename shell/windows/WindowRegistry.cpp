/*
 * Keeps window factories under their names and opens windows from them. openWindow hands the
 * request to an installed opener if there is one; otherwise it builds the window through the
 * registry and shows it, either blocking in runModal or free on its own. A modal window is freed
 * before the call returns, while a free one deletes itself when closed. The registry and the
 * opener are function-local statics, so they exist from their first use, whatever the start order.
 */
#include "shell/windows/WindowRegistry.h"

#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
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
    // A name the factory has set itself is kept.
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

// Ends the wait of a modal widget that hides itself instead of closing.
class HideWatcher : public QObject {
public:
    // The watcher is a child of the widget and dies with it. It holds a bare pointer to the loop,
    // so the widget must be deleted before the loop goes out of scope, as runModal does.
    HideWatcher(QWidget *w, QEventLoop *loop) : QObject(w), m_loop(loop) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Hide)
            m_loop->quit();
        return false;
    }

private:
    QEventLoop *m_loop;
};

WindowOpener &opener()
{
    static WindowOpener o;
    return o;
}
} // namespace

void centreOnOpen(QWidget *w)
{
    // WA_Moved marks a window whose position was set explicitly; that position is respected.
    if (!w || !w->isWindow() || w->isVisible() || w->testAttribute(Qt::WA_Moved) || qobject_cast<QDialog *>(w))
        return;
    w->adjustSize();
    QWidget *over = w->parentWidget() ? w->parentWidget()->window() : QApplication::activeWindow();
    QRect area;
    if (over && over != w && over->isVisible())
        area = over->frameGeometry();
    else if (QScreen *sc = w->screen())
        area = sc->availableGeometry();
    if (area.isEmpty())
        return;
    QRect r(QPoint(0, 0), w->frameGeometry().size().expandedTo(w->size()));
    r.moveCenter(area.center());
    if (QScreen *sc = over ? over->screen() : w->screen()) {
        // Kept on the screen: a window larger than its owner starts at the top-left
        // of the visible area rather than above it.
        const QRect screen = sc->availableGeometry();
        // The left edge wins when the window is too wide: with a screen from 0 to 1919 and a width
        // of 2200, min gives at most -281 and max brings it back to 0.
        r.moveLeft(std::max(screen.left(), std::min(r.left(), screen.right() - r.width())));
        r.moveTop(std::max(screen.top(), std::min(r.top(), screen.bottom() - r.height())));
    }
    w->move(r.topLeft());
}

void runModal(QWidget *w)
{
    if (!w)
        return;
    if (auto *d = qobject_cast<QDialog *>(w)) {
        // The dialog may delete itself while exec() runs; the guard is then null and the delete
        // does nothing.
        QPointer<QDialog> guard(d);
        d->exec();
        delete guard.data();
        return;
    }
    QPointer<QWidget> guard(w);
    w->setWindowFlag(Qt::Window, true);
    w->setWindowModality(Qt::ApplicationModal);
    w->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    new HideWatcher(w, &loop);
    centreOnOpen(w);
    w->show();
    // Showing can already hide or destroy the widget. A quit sent before exec() is lost, so
    // entering the loop then would wait for an event that has already passed.
    if (guard && guard->isVisible())
        loop.exec(QEventLoop::DialogExec);
    // A widget that only hid itself still exists here and is freed now.
    delete guard.data();
}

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
        runModal(w);
        return nullptr;
    }
    w->setAttribute(Qt::WA_DeleteOnClose);
    centreOnOpen(w);
    w->show();
    return w;
}

} // namespace tav
