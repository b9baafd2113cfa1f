// InstantClock.h -- a clock for single-threaded fuzz targets on which every sleep and wait ends at
// once: time jumps ahead by what was asked, so polling loops and time-outs run their course without
// the real pauses even a scaled clock's smallest sleep costs.
#pragma once

#include <os/Clock.h>

namespace testkit {

class InstantClock final : public os::Clock {
public:
    time_point now() const override { return m_now; }
    void sleepFor(duration d) override { advance(d); }
    bool waitFor(std::condition_variable&, std::unique_lock<std::mutex>&, duration d,
                 const std::function<bool()>& pred) override
    {
        // Nothing else runs to make pred() true: the wait is its time-out.
        if (pred())
            return true;
        advance(d);
        return pred();
    }
    duration toReal(duration) const override { return duration::zero(); }
    using Clock::sleepFor;
    using Clock::waitFor;

private:
    void advance(duration d)
    {
        if (d > duration::zero())
            m_now = d >= time_point::max() - m_now ? time_point::max() : m_now + d;
    }

    time_point m_now{};
};

} // namespace testkit
