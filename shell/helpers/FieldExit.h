#pragma once
// "On leaving this field" and "on entering this field" for every window.
//
// An editable combo box keeps the focus itself (its line edit has the combo as focus
// proxy), so focus events reach the combo and a filter on its line edit never hears
// them. These helpers watch the widget that really takes the focus: pass the combo,
// or its line edit, which is redirected to the combo.
//
// The handler runs when the focus moves to another place (Tab, Enter, a click,
// another field taking it by code). It does not run while the field's own drop-down
// list or completer is open, when the whole program loses the focus to another window
// (a message box, another program) or the focus goes into another window, nor when
// the field's window is hidden or closed; nor does entering run for the focus a
// window gives its field while it is being shown.
//
// By the time an exit handler runs, a line edit (or an editable combo's) has ended its own
// editing: caret gone, editingFinished sent, so a box the handler opens has no caret
// blinking beside it. Not so a text its validator would still fix up: the handler reads it
// as typed, and the field ends its editing after the handler.
#include <functional>

class QObject;
class QWidget;

namespace tav::helpers {

// The returned watcher lives as long as field (delete it to stop watching).
QObject *onFieldExit(QWidget *field, std::function<void()> handler);
QObject *onFieldEnter(QWidget *field, std::function<void()> handler);

// The widget whose focus events stand for field (the combo box of a combo's line edit).
QWidget *focusTarget(QWidget *field);

} // namespace tav::helpers
