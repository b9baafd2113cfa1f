// Clock.cpp -- the scaled process clock and the manual clock of the tests.
#include "os/Clock.h"

#include "os/Numbers.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace os {

namespace {

using std::chrono::duration_cast;

// A manual clock's waiters poll their condition in real slices this long, so they notice both their
// own notifications and the clock passing their deadline without the clock knowing their mutex.
constexpr auto kManualSlice = std::chrono::milliseconds(1);

// Holds the clock installed by setClock(). Null means clock() falls back to the process clock. The
// pointer isn't owned here, so the installer must keep the object alive while callers may still
// use it.
std::atomic<Clock*> g_installed{nullptr};

// Accepts the variable only when the whole text is a finite number above zero. Unset, empty,
// trailing text, zero, negative and infinite values all fall back to 1.0, which is real speed.
double readScale()
{
    const char* text = std::getenv("CORVEX_TIME_SCALE");
    if (text == nullptr || *text == '\0')
        return 1.0;
    char* end = nullptr;
    const double value = os::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0)
        return 1.0;
    return value;
}

} // namespace

// A scale that isn't finite and positive becomes 1.0, because now() divides by it.
ScaledClock::ScaledClock(double scale)
    : m_scale(std::isfinite(scale) && scale > 0 ? scale : 1.0), m_origin(std::chrono::steady_clock::now())
{ }

Clock::time_point ScaledClock::now() const
{
    // Real time since the origin is divided by the scale, and toReal() multiplies by it, so the
    // two agree. With a scale of 0.1, one real second reads as ten, and a ten-second wait takes
    // one real second.
    const auto real = std::chrono::steady_clock::now() - m_origin;
    return m_origin +
           duration_cast<duration>(std::chrono::duration<double, duration::period>(real.count() / m_scale));
}

Clock::duration ScaledClock::toReal(duration d) const
{
    if (d <= duration::zero())
        return duration::zero();
    const double real = static_cast<double>(d.count()) * m_scale;
    // Compared as doubles before the cast, since converting a value that doesn't fit the integer
    // type is undefined.
    if (real >= static_cast<double>(duration::max().count()))
        return duration::max();
    return duration(static_cast<duration::rep>(real));
}

void ScaledClock::sleepFor(duration d)
{
    std::this_thread::sleep_for(toReal(d));
}

bool ScaledClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, duration d,
                          const std::function<bool()>& pred)
{
    const duration real = toReal(d);
    // A wait "for ever" must not overflow the deadline arithmetic of the standard library.
    if (real >= std::chrono::hours(24 * 365)) {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, real, pred);
}

ManualClock::ManualClock() : m_now(std::chrono::steady_clock::time_point{}) { }

Clock::time_point ManualClock::now() const
{
    std::lock_guard guard(m_mutex);
    return m_now;
}

// Both waits fix their deadline before they raise this count, under the same lock. A test that
// sees the count rise can therefore advance the clock knowing the deadline is already set.
int ManualClock::waiters() const
{
    std::lock_guard guard(m_mutex);
    return m_waiters;
}

void ManualClock::advance(duration d)
{
    {
        std::lock_guard guard(m_mutex);
        if (d > duration::zero())
            m_now += d;
    }
    // This wakes sleepFor() only. Callers of waitFor() sleep on their own condition variable and
    // notice the new time at their next slice.
    m_changed.notify_all();
}

void ManualClock::sleepFor(duration d)
{
    std::unique_lock guard(m_mutex);
    // Adding a huge duration to the current time would overflow, so such a deadline is clamped to
    // the largest time point.
    const time_point deadline =
        d >= duration::max() - (m_now.time_since_epoch()) ? time_point::max() : m_now + d;
    ++m_waiters;
    m_changed.wait(guard, [&] { return m_now >= deadline; });
    --m_waiters;
}

bool ManualClock::waitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, duration d,
                          const std::function<bool()>& pred)
{
    time_point deadline;
    {
        // The clock's mutex is held for the bookkeeping only. It must be free again before pred()
        // runs and before now() is called in the loop, because now() locks it too.
        std::lock_guard guard(m_mutex);
        deadline = d >= duration::max() - m_now.time_since_epoch() ? time_point::max() : m_now + d;
        ++m_waiters;
    }
    bool result = pred();
    while (!result && now() < deadline) {
        cv.wait_for(lock, kManualSlice);
        result = pred();
    }
    std::lock_guard guard(m_mutex);
    --m_waiters;
    return result;
}

Clock& clock()
{
    // The acquire load pairs with the release store in setClock(), so a thread that sees the
    // pointer also sees the finished object behind it.
    if (Clock* c = g_installed.load(std::memory_order_acquire))
        return *c;
    static ScaledClock process(timeScale());
    return process;
}

void setClock(Clock* c)
{
    g_installed.store(c, std::memory_order_release);
}

double timeScale()
{
    // The environment is read once, on first use; changing the variable later has no effect on
    // this process.
    static const double scale = readScale();
    return scale;
}

} // namespace os
