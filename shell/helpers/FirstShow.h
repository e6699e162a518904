#pragma once
// A window's opening step, run on its first show only: the window asks right after
// its base class's showEvent, so the step finds it laid out and on screen, and a
// later show (after a hide) does not run it again.
#include <utility>

namespace tav::helpers {

class FirstShow {
public:
    // True the first time it is asked, false from then on.
    bool once() { return !std::exchange(m_done, true); }
    // Whether the first show has happened.
    bool done() const { return m_done; }

private:
    bool m_done = false;
};

} // namespace tav::helpers
