// ThreadBasicTest.cpp -- the worker thread base class: passes, stop flags, suspension, hung workers.
#include <sclutil/ThreadBasic.h>

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class Counter : public CThreadBasic {
public:
    Counter(int stopAfterPass, int createStopped, int init = 1)
        : CThreadBasic(stopAfterPass, createStopped, 0), m_init(init)
    {
        if (!createStopped)
            StartThread(); // the worker the base left held may call into the object from here on
    }
    ~Counter() override { StopThreadNow(1); }

    std::atomic<int> inits{0}, passes{0}, passesLeft{0}, cleanups{0};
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
        for (auto end = std::chrono::steady_clock::now() + passTime;
             std::chrono::steady_clock::now() < end;) {
            if (GetEmergencyStop()) {
                sawEmergency = true;
                ++passesLeft;
                return;
            }
            std::this_thread::sleep_for(1ms);
        }
        while (hang)
            std::this_thread::sleep_for(1ms);
        ++passesLeft; // the last touch of the object in a pass
    }
    void ThreadCleanup() override { ++cleanups; }

private:
    int m_init;
};

/// Polls until done, up to a minute: a loaded machine may take seconds to schedule the worker.
bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!done() && std::chrono::steady_clock::now() < deadline)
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

TEST(CThreadBasic, AHungWorkerIsKeptOrLeftAsTheOperatorAnswers)
{
    auto c = std::make_unique<Counter>(0, 1);
    c->SetStopTimeout(50ms);
    c->hang = true;
    EXPECT_EQ(c->StartThread(), 1);
    ASSERT_TRUE(waitUntil([&] { return c->passes >= 1; }));
    std::vector<std::string> asked;
    int answer = IDNO;
    ui::MessageBoxHandler previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned type) {
        EXPECT_EQ(type, MB_YESNO);
        asked.push_back(std::string(ui::messageBoxCaption()) + "|" + std::string(text));
        return answer;
    });
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "Problem in CThreadBasic::StopThread()|Could not shut down thread ID = 0x%x.  It may be "
                  "hung.  Kill it and proceed?",
                  c->ThreadId());
    // No: the worker stays the object's.
    EXPECT_EQ(c->StopThread(0), 0);
    EXPECT_EQ(c->ThreadOpen(), 1);
    EXPECT_EQ(c->ThreadRunning(), 1);
    // Yes: the object goes on without it.
    answer = IDYES;
    EXPECT_EQ(c->StopThread(0), 1);
    ui::setMessageBoxHandler(previous);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], expected);
    EXPECT_EQ(asked[1], expected);
    EXPECT_EQ(c->ThreadOpen(), 0);
    // Once its pass returns the worker ends without further calls into the object.
    int cleanups = c->cleanups;
    c->hang = false;
    // The detached worker reads the object until its pass ends: keep it alive until then.
    ASSERT_TRUE(waitUntil([&] { return c->passesLeft >= 1; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(c->cleanups, cleanups);
    EXPECT_EQ(c->passes, 1);
}

// Members a worker reads that the derived constructor sets only after the base is built, with a
// pause between the two so that a worker started too early would be caught reading them.
class SlowlyBuilt : public CThreadBasic {
public:
    explicit SlowlyBuilt(bool start) : CThreadBasic(0, 0, 0)
    {
        std::this_thread::sleep_for(30ms);
        heldWhileBuilding = ThreadRunning() == 1 && ThreadOpen() == 1 && ThreadId() != 0 && calls == 0;
        built = true;
        if (start)
            StartThread();
    }
    ~SlowlyBuilt() override { StopThreadNow(1); }

    std::atomic<int> calls{0};
    std::atomic<bool> built{false};
    std::atomic<bool> sawHalfBuilt{false};
    bool heldWhileBuilding = false;

protected:
    int ThreadInit() override
    {
        note();
        return 1;
    }
    void ThreadWork(void*) override
    {
        note();
        std::this_thread::sleep_for(1ms);
    }
    void ThreadCleanup() override { note(); }

private:
    void note()
    {
        ++calls;
        if (!built)
            sawHalfBuilt = true;
    }
};

TEST(CThreadBasic, WorkerStartedByTheConstructorWaitsForTheDerivedPart)
{
    SlowlyBuilt started(true);
    EXPECT_TRUE(started.heldWhileBuilding);
    ASSERT_TRUE(waitUntil([&] { return started.calls >= 3; }));
    EXPECT_FALSE(started.sawHalfBuilt);
    EXPECT_EQ(started.StartThread(), 0); // already running
    EXPECT_EQ(started.StopThread(0), 1);

    // Never let go: stopping or destroying the held worker ends it without a call.
    SlowlyBuilt held(false);
    EXPECT_TRUE(held.heldWhileBuilding);
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(held.StopThread(0), 1);
    EXPECT_EQ(held.calls, 0);
    EXPECT_EQ(held.ThreadOpen(), 0);
    {
        SlowlyBuilt dropped(false);
    }
}

} // namespace
