/*
 * Keeps the program's one clock pointer: current() gives the installed clock, or a static system
 * clock while none is set.
 */
#include "platform/Clock.h"

namespace tav {
namespace {
class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
Clock *g_clock = nullptr;
} // namespace

Clock &Clock::current()
{
    static SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::install(Clock *c) { g_clock = c; }

} // namespace tav
