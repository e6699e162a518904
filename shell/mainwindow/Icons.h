#pragma once
// The program's one icon set: the freedesktop theme "breeze" that set-up installs,
// looked up by name. Every tool-bar button and menu item takes its picture from here.
#include <QIcon>
#include <QString>

namespace tav::icons {

inline constexpr const char *kTheme = "breeze";
inline constexpr int kToolBarSize = 32; // every picture of the tool bar

// Makes the theme the application's (once; later calls do nothing).
void useProgramTheme();

// The theme name of the picture of a tool-bar button or menu item, chosen by its
// meaning (an employee, a tool, a shield for EPI, a cart for purchases, a return
// arrow for returns...). Never empty.
QString nameFor(const QString &component, const QString &caption = QString(), const QString &path = QString());

// The icon of that name from the theme (null when the theme lacks it).
QIcon named(const QString &name);

} // namespace tav::icons
