#pragma once
// The registry of window factories. Earlier subsystems (the main menu, the
// registries opening a picker of a later folder) open windows by name through
// it, never by including the later folder. Each window library exposes
//     void registerWindows(tav::WindowRegistry &registry);
// and the program's main.cpp calls every one of them explicitly at start.
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tav {

// How the main menu opens a window:
//  Embedded — a new instance per click, inside the main window's panel when
//             "Tela embutida" is on, otherwise free on its own;
//  Modal    — shown modal, the caller waits for it to close.
enum class WindowMode { Embedded, Modal };

// Builds one new instance of a window. The parent may be null.
using WindowFactory = std::function<QWidget *(QWidget *parent)>;

class WindowRegistry {
public:
    // name is the window's designer name ("TForm155"), also its objectName.
    // Registering a name twice replaces the earlier factory.
    void add(const QString &name, WindowMode mode, WindowFactory factory);

    bool contains(const QString &name) const;
    WindowMode mode(const QString &name) const; // Embedded when unknown
    // A new instance, or nullptr when the name is not registered.
    QWidget *create(const QString &name, QWidget *parent = nullptr) const;
    QStringList names() const; // sorted

private:
    struct Entry {
        WindowMode mode;
        WindowFactory factory;
    };
    QHash<QString, Entry> m_entries;
};

// The program's one registry.
WindowRegistry &windowRegistry();

// Opens a registered window the way the main program does (embedded/free or
// modal). The main window installs the real opener; without one, the window is
// built with no parent and shown. A modal window blocks the caller until it has
// closed and is freed, so the caller reads back and refreshes after the call; it
// then returns nullptr, as for a name that is not registered. Otherwise it returns
// the new window.
using WindowOpener = std::function<QWidget *(const QString &name)>;
void setWindowOpener(WindowOpener opener);
QWidget *openWindow(const QString &name);

// Shows w application-modal and returns once it has closed (or hidden itself);
// w is freed then. A dialog runs its own exec().
void runModal(QWidget *w);
// A window about to open on its own (not embedded, not a dialog, which Qt places
// itself) is centred over the window it belongs to, else over the screen, instead of
// where the window manager drops it (the screen's corner, over the menu).
void centreOnOpen(QWidget *w);

} // namespace tav
