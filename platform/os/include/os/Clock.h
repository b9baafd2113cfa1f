// os/Clock.h -- the one clock every wait and sleep of the suite goes through.
//
// Programs run on the process clock, which is the steady clock with every duration multiplied by
// CORVEX_TIME_SCALE (default 1; 0.1 runs ten times faster), so a simulated run of minutes takes
// seconds. Unit tests install a ManualClock and move time themselves.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace os {

class Clock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    /// The time as the program sees it (scaled or manual).
    virtual time_point now() const = 0;
    /// Sleeps for d of the clock's time.
    virtual void sleepFor(duration d) = 0;
    /// Waits on cv (lock held on entry and on return) until pred() holds or d of the clock's time has
    /// passed; returns pred(). Whoever makes pred() true must notify cv.
    virtual bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, duration d,
                         const std::function<bool()>& pred) = 0;
    /// The real duration that d of the clock's time lasts, for waits the clock cannot wrap (poll,
    /// socket time-outs). A manual clock answers d itself.
    virtual duration toReal(duration d) const = 0;

    template <class Rep, class Period>
    void sleepFor(std::chrono::duration<Rep, Period> d)
    {
        sleepFor(std::chrono::duration_cast<duration>(d));
    }
    template <class Rep, class Period>
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                 std::chrono::duration<Rep, Period> d, const std::function<bool()>& pred)
    {
        return waitFor(cv, lock, std::chrono::duration_cast<duration>(d), pred);
    }
};

/// The steady clock with every duration multiplied by a scale (0.1: ten times faster).
class ScaledClock final : public Clock {
public:
    explicit ScaledClock(double scale = 1.0);
    double scale() const { return m_scale; }
    time_point now() const override;
    void sleepFor(duration d) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, duration d,
                 const std::function<bool()>& pred) override;
    duration toReal(duration d) const override;
    using Clock::sleepFor;
    using Clock::waitFor;

private:
    double m_scale;
    std::chrono::steady_clock::time_point m_origin;
};

/// A clock that stands still until a test advances it. Sleepers and waiters whose deadline the
/// clock passes wake within a millisecond of real time.
class ManualClock final : public Clock {
public:
    ManualClock();
    time_point now() const override;
    void sleepFor(duration d) override;
    bool waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, duration d,
                 const std::function<bool()>& pred) override;
    duration toReal(duration d) const override { return d; }
    using Clock::sleepFor;
    using Clock::waitFor;

    void advance(duration d);
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> d)
    {
        advance(std::chrono::duration_cast<duration>(d));
    }
    /// How many threads are sleeping or waiting on this clock now (so a test can advance only once
    /// the thread under test has begun its wait).
    int waiters() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    time_point m_now;
    int m_waiters = 0;
};

/// The clock of this process: the one installed by setClock, else a ScaledClock with
/// CORVEX_TIME_SCALE (read once; a missing, unparsable or non-positive value means 1).
Clock& clock();
/// Installs a clock for the whole process (tests); nullptr restores the scaled process clock. The
/// caller keeps ownership and must restore before the clock dies.
void setClock(Clock* c);
/// The scale the process clock uses (CORVEX_TIME_SCALE, default 1).
double timeScale();

} // namespace os
