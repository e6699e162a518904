#pragma once
// The program's look under any skin, set once per program by skins::apply:
//  - a password field shows "*" for each character;
//  - a disabled picture is drawn grey and faint, whatever its colours;
//  - a field made read-only (setReadOnly) looks read-only: the skin's read-only
//    background (the window colour with no skin) and no cursor, neither the
//    caret nor the text pointer; made editable again, it is as before.
class QTabBar;

namespace tav::skins {

void installProgramLook();

// A window with many pages in the main window's fixed width: its tab bar keeps a
// narrower margin beside each caption, with or without a skin, so every page fits
// in one row, uncut.
void compactTabs(QTabBar *bar);

} // namespace tav::skins
