#pragma once
// What the term benchmarks share to run workstations of their own program: each
// worker gets a file of jobs, a folder for its documents and the connection on its
// command line (the password in an environment variable), and answers every prompt
// on stderr.
#include "bench/generator/Workers.h"
#include "data/Db.h"
#include "platform/Prompt.h"

#include <QStringList>
#include <QVector>

class QCommandLineParser;
class QProcess;

namespace tav::bench {

// Messages go to stderr, every question is answered Yes: a benchmark never waits
// for a dialog.
class StderrPrompt final : public Prompt {
public:
    void message(Kind, const QString &text, const QString &) override;
    Button question(const QString &, int, Button, const QString &) override { return Yes; }
    bool getText(const QString &, const QString &, QString *, bool) override { return false; }
    int choose(const QString &, const QString &, const QStringList &, int) override { return -1; }
};

// "--worker", "--jobs", "--pdf-dir" and the connection options a worker is started with.
void addJobWorkerOptions(QCommandLineParser &cl);
// The worker's connection: the options above and the password from passwordEnv.
db::Params jobWorkerConnection(const QCommandLineParser &cl, const char *passwordEnv);

// Starts one worker of `program` per list of jobs (jobs[n] written to a file in
// dir), offscreen, their stderr forwarded, let into their timed sections together;
// the caller waits for them.
WorkerPool startJobWorkers(const QString &program, const QVector<QStringList> &jobs, const QString &dir,
                                    const db::Params &p, const char *passwordEnv);

} // namespace tav::bench
