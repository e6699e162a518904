#pragma once
// ProcessaMsg: the keyboard rule of the main program, installed on the application
// so every window follows it. Enter moves to the next field, also from a button (a
// button is pressed by Space or a click); Down and Up move to the next and previous
// field outside lists, combo boxes and buttons; memos keep their keys; in a grid,
// Enter acts as Tab does there and the arrows keep their use. Qt's own message boxes
// and dialogs keep Enter for their default button.
// The small glyph buttons beside a field ("..." look-ups, one letter as the "T" code
// change or the "X" clear, "@" mail, "?" search) are clicked, never reached by Enter
// or Tab; Tab leaves a memo; a window shown
// with nothing focused takes the focus on its first field.
#include <QObject>

class QWidget;

namespace tav {

class KeyboardFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyboardFilter(QObject *parent = nullptr);
    // Installs one filter on the running application (idempotent).
    static KeyboardFilter *install();

    // A small glyph button beside a field, by its caption.
    static bool isSideButton(const QWidget *w);
    // Keeps the field the window chose, else focuses its first field in the Enter
    // order (a button only when it has no field).
    static void focusFirstField(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tav
