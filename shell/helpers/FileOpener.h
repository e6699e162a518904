#pragma once
// ExecFile: open a document or folder with the desktop's default program.
#include <QString>
#include <QUrl>

namespace tav {

// What opens a path for the user; the desktop's opener unless a test installs its own.
class FileOpener {
public:
    virtual ~FileOpener() = default;
    // false when no program could open it.
    virtual bool open(const QUrl &url) = 0;

    static FileOpener &current();
    static void install(FileOpener *opener); // not owned; nullptr restores the desktop's
};

enum class ExecFileResult { Opened, FileNotFound, PathNotFound, NoApplication };

// Opens path (a file, a folder or an address such as http://...) and returns what happened.
ExecFileResult openPath(const QString &path);
// The message the user sees for a result; empty for Opened.
QString execFileMessage(ExecFileResult r);
// openPath and show its message.
void ExecFile(const QString &path);

} // namespace tav
