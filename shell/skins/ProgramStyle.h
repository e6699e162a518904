#pragma once
// The program's look under any skin, set once per program by skins::apply:
//  - a password field shows "*" for each character;
//  - a disabled picture is drawn grey and faint, whatever its colours;
//  - a field made read-only (setReadOnly) looks read-only: the skin's read-only
//    background (the window colour with no skin) and no cursor, neither the
//    caret nor the text pointer; made editable again, it is as before.
namespace tav::skins {

void installProgramLook();

} // namespace tav::skins
