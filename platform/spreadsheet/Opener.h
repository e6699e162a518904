#pragma once
// Opens a finished workbook with a program of the desktop. Tests install their own.
#include <QString>

namespace tav::sheet {

class Opener {
public:
    virtual ~Opener() = default;
    // With the desktop's default program for the file.
    virtual bool openDefault(const QString &path) = 0;
    // With the office suite, when one is installed.
    virtual bool openOffice(const QString &path) = 0;

    static Opener &current();
    static void install(Opener *o); // not owned; nullptr restores the desktop opener
};

} // namespace tav::sheet
