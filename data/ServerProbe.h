#pragma once
// Before a blocking connect, the server is asked for its greeting with the event
// loop running, so the window keeps painting, Escape can skip the wait, and a
// server that did not answer is not tried again in the same start of the program.
#include <QString>
#include <functional>

namespace tav::db {

enum class Probe {
    Answered,  // the server greeted: the real connect follows
    Failed,    // refused, unknown host, closed at once: the real connect gives the reason
    Silent,    // no greeting within the limit
    Cancelled  // the caller gave up (Escape)
};

// Waits up to limitMs for host:port to greet. `cancelled` is asked every few tens of
// milliseconds. Without an event loop of this thread it waits blocking.
Probe probeServer(const QString &host, int port, int limitMs, const std::function<bool()> &cancelled = {});

// The servers that did not answer within the limit since the start-up began.
void noteSilentServer(const QString &host, int port);
bool isSilentServer(const QString &host, int port);
// The servers that did answer: they are connected to without asking again (each
// greeting left unanswered counts as a connection error on the server).
void noteAnsweringServer(const QString &host, int port);
bool isAnsweringServer(const QString &host, int port);
void forgetSilentServers(); // a new start (or a change of company) tries them again

} // namespace tav::db
