/*
 * Turns the state of a text box and one keystroke into the text, caret and highlight it should
 * show next, without touching a widget.
 */
#include "deliveries/rules/CaCompletion.h"

namespace tav::deliveries {

CompletionResult completaTexto(const CompletionInput &in, const QStringList &choices)
{
    CompletionResult r;
    const int len = in.text.size();
    const bool selected = in.selectionStart >= 0 && in.selectionLength > 0;
    const int selStart = selected ? qBound(0, in.selectionStart, len) : qBound(0, in.caret, len);
    const int selEnd = selected ? qBound(selStart, in.selectionStart + in.selectionLength, len) : selStart;
    QString before = in.text.left(selStart);
    if (in.backspace) {
        // Backspace removes the last character only when nothing is selected.
        if (!selected && !before.isEmpty())
            before.chop(1);
    } else {
        before += in.key;
    }
    const QString typed = before + in.text.mid(selEnd);
    if (typed.isEmpty())
        return r;
    // With "345" selected in "12345", Backspace leaves "12" but puts the caret at 1, so the search
    // below uses "1".
    r.changed = true;
    // Backspace moves the caret back one place, also over a selection.
    const int caret = in.backspace ? qMax(0, selStart - 1) : selStart + in.key.size();
    if (caret <= 0) {
        r.text.clear();
        r.caret = 0;
        return r;
    }
    const QString prefix = typed.left(caret);
    // Only the text up to the caret is matched, and the first hit wins: typing 2 after "1" with
    // choice "123" gives caret 2 and one highlighted character.
    for (int i = 0; i < choices.size(); ++i) {
        if (choices.at(i).startsWith(prefix, Qt::CaseInsensitive)) {
            r.choice = i;
            r.text = choices.at(i);
            r.caret = caret;
            r.selectionLength = r.text.size() - caret;
            return r;
        }
    }
    r.text = typed;
    r.caret = caret;
    r.beep = true;
    return r;
}

} // namespace tav::deliveries
