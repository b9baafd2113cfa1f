// ClockTest.cpp -- the scaled process clock and the manual clock of the tests.
#include "os/Clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

// Checks a clock that runs faster than real time by a scale and one that moves only when told to.
// Scaled tests measure against the steady clock or let short real timeouts run out. Manual tests
// put a second thread to sleep and release it by advancing the clock. The last test swaps the
// clock of the whole process and puts the default back.
TEST(ClockTest, ScaledClockRunsFasterByItsScale)
{
    os::ScaledClock fast(0.01);
    EXPECT_EQ(fast.toReal(10s), 100ms);
    const auto realStart = std::chrono::steady_clock::now();
    const auto start = fast.now();
    fast.sleepFor(2s);
    const auto real = std::chrono::steady_clock::now() - realStart;
    EXPECT_GE(fast.now() - start, 2s);
    EXPECT_LT(real, 1s);
}

TEST(ClockTest, ScaledWaitEndsOnPredicateOrTimeout)
{
    os::ScaledClock fast(0.001);
    std::mutex m;
    std::condition_variable cv;
    std::unique_lock lock(m);
    EXPECT_FALSE(fast.waitFor(cv, lock, 5s, [] { return false; }));
    EXPECT_TRUE(fast.waitFor(cv, lock, 5s, [] { return true; }));
}

TEST(ClockTest, UnusableScalesMeanRealTime)
{
    // NaN needs its own case because it compares false with everything, so a plain test for scale
    // <= 0 lets it through.
    for (double scale : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(scale);
        EXPECT_EQ(os::ScaledClock(scale).scale(), 1.0);
    }
}

TEST(ClockTest, ManualSleeperWakesOnlyWhenAdvancedPastItsDeadline)
{
    os::ManualClock manual;
    std::atomic<bool> woke{false};
    std::thread sleeper([&] {
        manual.sleepFor(10s);
        woke = true;
    });
    // The sleeper must be waiting before the clock moves. If the 9 s came first, its deadline
    // would be 19 s and the join below would hang.
    while (manual.waiters() == 0)
        std::this_thread::yield();
    manual.advance(9s);
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(woke);
    manual.advance(1s);
    sleeper.join();
    EXPECT_TRUE(woke);
}

TEST(ClockTest, ManualWaitSeesNotificationAndDeadline)
{
    os::ManualClock manual;
    std::mutex m;
    std::condition_variable cv;
    bool ready = false;
    std::thread waiter([&] {
        std::unique_lock lock(m);
        EXPECT_TRUE(manual.waitFor(cv, lock, 1h, [&] { return ready; }));
        // A second wait with nothing to wait for ends when the clock passes its deadline.
        EXPECT_FALSE(manual.waitFor(cv, lock, 30s, [] { return false; }));
    });
    {
        std::lock_guard lock(m);
        ready = true;
    }
    cv.notify_all();
    // The second wait ends only once the clock has moved past its deadline.
    std::atomic<bool> done{false};
    // The second wait starts at an unknown moment, so one advance could come too early to count;
    // repeated steps of 10 s are sure to pass its 30 s.
    std::thread mover([&] {
        while (!done) {
            manual.advance(10s);
            std::this_thread::sleep_for(2ms);
        }
    });
    waiter.join();
    done = true;
    mover.join();
}

TEST(ClockTest, InstalledClockServesTheProcess)
{
    os::ManualClock manual;
    os::setClock(&manual);
    EXPECT_EQ(&os::clock(), &manual);
    // The default must be back before the local clock goes out of scope, or the process would keep
    // a dangling pointer.
    os::setClock(nullptr);
    EXPECT_NE(&os::clock(), &manual);
}
