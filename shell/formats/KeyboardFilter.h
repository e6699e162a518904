#pragma once
// ProcessaMsg: the keyboard rule of the main program, installed on the application
// so every window follows it. Enter moves to the next field, also from a button (a
// button is pressed by Space or a click); Down and Up move to the next and previous
// field outside lists, combo boxes and buttons; memos keep their keys; in a grid,
// Enter acts as Tab does there and the arrows keep their use. Qt's own message boxes
// and dialogs keep Enter for their default button.
#include <QObject>

namespace tav {

class KeyboardFilter : public QObject {
    Q_OBJECT
public:
    explicit KeyboardFilter(QObject *parent = nullptr);
    // Installs one filter on the running application (idempotent).
    static KeyboardFilter *install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace tav
