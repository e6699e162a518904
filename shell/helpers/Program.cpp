/*
 * Runs an external program, detached or waited for, and fills ProgramRun step by step: an early
 * return leaves the later fields at their defaults, so succeeded() stays false.
 */
#include "shell/helpers/Program.h"

#include <QProcess>

namespace tav {

namespace {
int g_waitLimit = -1;
}

void setProgramWaitLimit(int msecs) { g_waitLimit = msecs; }
int programWaitLimit() { return g_waitLimit; }

ProgramRun ExecutaPrograma(const QString &program, const QStringList &arguments, bool wait)
{
    ProgramRun run;
    if (!wait) {
        run.started = QProcess::startDetached(program, arguments);
        return run;
    }
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    // No pipes: a helper that leaves a background child behind must not keep us reading.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000)) {
        return run;
    }
    run.started = true;
    // With a limit of 2000, a program still running after two seconds is killed; the second wait
    // lets it end before p is destroyed.
    if (!p.waitForFinished(g_waitLimit < 0 ? -1 : g_waitLimit)) {
        p.kill();
        p.waitForFinished(5000);
        return run;
    }
    run.finished = true;
    run.crashed = p.exitStatus() == QProcess::CrashExit;
    run.exitCode = p.exitCode();
    return run;
}

} // namespace tav
