// ThreadBasicTest.cpp -- the worker thread base class: passes, stop flags, suspension, hung workers.
#include <sclutil/ThreadBasic.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

namespace {

class Counter : public CThreadBasic {
public:
    Counter(int stopAfterPass, int createStopped, int init = 1)
        : CThreadBasic(stopAfterPass, createStopped, 0), m_init(init)
    {
    }
    ~Counter() override { StopThreadNow(1); }

    std::atomic<int> inits{0}, passes{0}, cleanups{0};
    std::atomic<bool> sawEmergency{false};
    std::atomic<bool> hang{false};
    std::atomic<bool> throwNow{false};
    std::chrono::milliseconds passTime{1ms};

    using CThreadBasic::SetStopTimeout;

protected:
    int ThreadInit() override
    {
        ++inits;
        return m_init;
    }
    void ThreadWork(void* self) override
    {
        EXPECT_EQ(self, this);
        ++passes;
        if (throwNow)
            throw std::runtime_error("body failed");
        // A pass that polls the emergency flag can leave early.
        for (auto end = std::chrono::steady_clock::now() + passTime; std::chrono::steady_clock::now() < end;) {
            if (GetEmergencyStop()) {
                sawEmergency = true;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
        while (hang)
            std::this_thread::sleep_for(1ms);
    }
    void ThreadCleanup() override { ++cleanups; }

private:
    int m_init;
};

bool waitUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000 && !done(); ++i)
        std::this_thread::sleep_for(1ms);
    return done();
}

TEST(CThreadBasic, RunOnceWorkerRunsOnePassThenCleansUp)
{
    Counter c(1, 0);
    ASSERT_TRUE(waitUntil([&] { return !c.ThreadRunning(); }));
    EXPECT_EQ(c.inits, 1);
    EXPECT_EQ(c.passes, 1);
    EXPECT_EQ(c.cleanups, 1);
    EXPECT_EQ(c.ThreadOpen(), 1);
    EXPECT_EQ(c.StopThread(0), 1); // already ended: at once
    EXPECT_EQ(c.ThreadOpen(), 0);

    // Restarted, it runs one pass again because the stop flag stays set.
    EXPECT_EQ(c.StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return !c.ThreadRunning(); }));
    EXPECT_EQ(c.passes, 2);
}

TEST(CThreadBasic, CyclingWorkerRunsUntilStopped)
{
    Counter c(0, 0);
    ASSERT_TRUE(waitUntil([&] { return c.passes >= 3; }));
    EXPECT_EQ(c.ThreadRunning(), 1);
    EXPECT_EQ(c.StopThread(0), 1);
    EXPECT_EQ(c.ThreadRunning(), 0);
    EXPECT_EQ(c.ThreadOpen(), 0);
    EXPECT_EQ(c.cleanups, 1);
    EXPECT_FALSE(c.sawEmergency);

    c.SetToCycling();
    EXPECT_EQ(c.StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return c.passes >= 6; }));
    c.SetThreadStopFlag();
    ASSERT_TRUE(waitUntil([&] { return !c.ThreadRunning(); }));
    EXPECT_EQ(c.cleanups, 2);
}

TEST(CThreadBasic, InitFailureSkipsPassesButNotCleanup)
{
    Counter c(0, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !c.ThreadRunning(); }));
    EXPECT_EQ(c.passes, 0);
    EXPECT_EQ(c.cleanups, 1);
}

TEST(CThreadBasic, ExceptionEndsThePassesOnly)
{
    Counter c(0, 1);
    c.throwNow = true;
    EXPECT_EQ(c.StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return !c.ThreadRunning(); }));
    EXPECT_EQ(c.passes, 1);
    EXPECT_EQ(c.cleanups, 1);
}

TEST(CThreadBasic, StopThreadNowRaisesTheEmergencyFlag)
{
    Counter c(0, 1);
    c.passTime = 10s;
    EXPECT_EQ(c.StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return c.passes >= 1; }));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.StopThreadNow(1), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_TRUE(c.sawEmergency);
    EXPECT_EQ(c.StopThreadNow(1), 1); // not running: at once
}

TEST(CThreadBasic, SuspendedWorkerIsResumedBeforeStopping)
{
    Counter c(0, 0);
    ASSERT_TRUE(waitUntil([&] { return c.passes >= 1; }));
    c.Suspend();
    c.Suspend();
    std::this_thread::sleep_for(20ms);
    int frozen = c.passes;
    std::this_thread::sleep_for(20ms);
    EXPECT_LE(c.passes - frozen, 1); // at most the pass that was under way
    EXPECT_EQ(c.StopThread(1), 1);
    EXPECT_EQ(c.Resume(), 0);
}

TEST(CThreadBasic, HungWorkerIsLeftDetached)
{
    auto c = std::make_unique<Counter>(0, 1);
    c->SetStopTimeout(50ms);
    c->hang = true;
    EXPECT_EQ(c->StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return c->passes >= 1; }));
    testing::internal::CaptureStderr();
    EXPECT_EQ(c->StopThread(0), 0);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Could not shut down thread ID = 0x"), std::string::npos) << log;
    EXPECT_EQ(c->ThreadOpen(), 0);
    // Once its pass returns the worker ends without further calls into the object.
    int cleanups = c->cleanups;
    c->hang = false;
    std::this_thread::sleep_for(200ms); // the detached worker reads the object until its pass ends
    EXPECT_EQ(c->cleanups, cleanups);
    EXPECT_EQ(c->passes, 1);
}

} // namespace
