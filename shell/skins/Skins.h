#pragma once
// Window skins: Qt style sheets in the folder "Skins" of the install folder.
// A skin name is the file name without folder and extension; names that existing
// settings files give for the old ".SKN" skins load the ".qss" of the same name.
#include <QString>

namespace tav::skins {

// The folder of the skins (install folder + "/Skins").
QString folder();
// The style sheet file a skin name stands for; empty for "none" or a name that
// could leave the folder.
QString fileFor(const QString &name);
// True when the name, trimmed, is "none" (no style sheet).
bool isNone(const QString &name);

struct Loaded {
    bool styled = false;   // a sheet is in force
    QString file;          // the file it came from
    QString sheet;         // its text
    bool fallback = false; // the named skin failed and MACOS was used
};

// Reads the named skin's sheet, or "Skins/MACOS.qss" when it cannot be read.
Loaded load(const QString &name);
// Loads and sets the sheet on the application (an empty sheet for "none").
Loaded apply(const QString &name);

} // namespace tav::skins
