#pragma once
// Starting other programs (the biometric reader, the opener of the desktop).
#include <QString>
#include <QStringList>

namespace tav {

struct ProgramRun {
    bool started = false;
    bool finished = false;  // ended within the wait (always false without wait)
    bool crashed = false;
    int exitCode = -1;
    bool succeeded() const { return started && finished && !crashed && exitCode == 0; }
};

// Starts program with its own argument list (never through a shell), in the caller's
// environment and folder. With wait, blocks until it ends or the wait limit passes (a
// program still running then is killed and reported as not finished).
ProgramRun ExecutaPrograma(const QString &program, const QStringList &arguments, bool wait);

// The wait limit of ExecutaPrograma in milliseconds; -1 (the default) waits forever.
void setProgramWaitLimit(int msecs);
int programWaitLimit();

} // namespace tav
