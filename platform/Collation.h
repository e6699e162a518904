#pragma once
// Texts ordered in memory as the database orders them: case, accents and trailing
// blanks ignored ("Óculos de proteção" before "Protetor facial"), so a list sorted
// here reads as one the server sorted.
#include <QString>

namespace tav {

// The text as the server's collation sees it (lower case, accents taken off, no
// trailing blanks): equal keys for texts the server holds equal.
QString collationKey(const QString &text);
// < 0, 0, > 0 as the server orders a and b.
int collate(const QString &a, const QString &b);

} // namespace tav
