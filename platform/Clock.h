#pragma once
// "Now" and "today" come from here, so tests can fix the date.
#include <QDate>
#include <QDateTime>

namespace tav {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }

    static Clock &current();
    static void install(Clock *c); // not owned; nullptr restores the system clock
};

inline QDate today() { return Clock::current().today(); }
inline QDateTime now() { return Clock::current().now(); }

// A clock standing still at a given moment until moved.
class FixedClock final : public Clock {
public:
    explicit FixedClock(QDateTime at) : m_at(std::move(at)) {}
    QDateTime now() const override { return m_at; }
    void set(QDateTime at) { m_at = std::move(at); }
    void advanceSecs(qint64 s) { m_at = m_at.addSecs(s); }

private:
    QDateTime m_at;
};

} // namespace tav
