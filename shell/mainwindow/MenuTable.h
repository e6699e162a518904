#pragma once
// The main window's menu and tool bar as data: every item with its caption, its
// component name, the window it opens and how, and which rights enable it. The main
// window builds its menus from these tables; the rules live here, without widgets,
// so they can be checked on their own.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace tav {
struct Direitos;

namespace menu {

// E: work window (embedded or free, a new one per click); M: modal; Action: the
// main window's own handler.
enum class Mode { E, M, Action };

struct Item {
    QString path;      // "Cadastros > Materiais"; empty at the top of the menu bar
    QString caption;
    QString component; // the object name
    QString window;    // registry name of the window it opens; empty for an action
    Mode mode;
    QString tipoItem;  // TipoItemAtual set before opening, when not empty
};

struct ToolButton {
    QString panel;     // "CADASTROS", ..., "CUMULATIVO" for the three small ones
    QString component;
    QString caption;
    QString window;
    Mode mode;
    QString tipoItem;
};

// Every menu item, in menu order within each menu.
const QVector<Item> &items();
// The tool buttons, left to right.
const QVector<ToolButton> &toolButtons();
// The menus of the menu bar and the items at its top, left to right: a name is
// either a top menu's caption or a top item's component.
const QStringList &menuBarOrder();
// Object name of a menu or submenu, by its path ("Cadastros > Materiais").
QString submenuComponent(const QString &path);
// Every submenu path in first-appearance order (top menus included).
QStringList submenuPaths();

const Item *findItem(const QString &component);
const ToolButton *findButton(const QString &component);

// Handlers that do not close the open queries before they run.
bool keepsQueriesOpen(const QString &component);

// AplicaDireitos followed by AplicaDireitosTipo: for every component the rights
// govern (menu items, submenus, tool buttons), whether it ends enabled.
QHash<QString, bool> aplicaDireitos(const Direitos &direitos, const QString &tipoUsuario);
// Every component aplicaDireitos decides.
QStringList governedComponents();
// What the start-up disables for a user who is not an administrator.
QStringList disabledForNonAdministrator(); // "Empresa" and "Utilitários"

} // namespace menu
} // namespace tav
