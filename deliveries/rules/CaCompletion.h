#pragma once
// Typing into a box of choices (the CA box; also the counter's and the kit's): each
// key rebuilds the text from what lies before the caret, the key, and what lies after
// the selection, then completes it with the first choice that starts with it.
#include <QString>
#include <QStringList>

namespace tav::deliveries {

struct CompletionInput {
    QString text;
    int caret = 0;          // cursor position
    int selectionStart = -1; // -1: nothing selected
    int selectionLength = 0;
    QString key;            // the typed character; empty for Backspace
    bool backspace = false;
};

struct CompletionResult {
    bool changed = false;  // false: the box keeps its text (the rebuilt text was empty)
    QString text;          // the new text of the box
    int choice = -1;       // the chosen entry; -1 none
    int caret = 0;         // caret after the typed part
    int selectionLength = 0; // the completed rest, highlighted after the caret
    bool beep = false;     // no choice starts with the text
};

CompletionResult completaTexto(const CompletionInput &in, const QStringList &choices);

} // namespace tav::deliveries
