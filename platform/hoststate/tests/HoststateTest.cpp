// HoststateTest.cpp -- queues, task threads and the status database seen from a second handle.
#include <hoststate/Hoststate.h>
#include <hoststate/ZQStatus.h>

#include <os/Clock.h>
#include <os/NamedObjects.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

// Exercises the queue, the task thread and the status database, mostly with two parties: a waiting
// thread and the one that wakes it, or a creating handle and a monitoring one. The tests of timed
// waits install a manual clock, advance it once a waiter has registered, and put the default back
// with setClock(nullptr) at the end. The database tests declare their TempRoot before any handle,
// so the handles are destroyed first. The test of a stopped server measures real time and forks a
// process to hold the mutex.
TEST(ZQQueue, GrowsPastItsSizeAndRefusesOnlyOnceReleased)
{
    ZQQueue queue(2);
    for (int i = 1; i <= 5; ++i)
        EXPECT_TRUE(queue.Enqueue(QMSG(static_cast<MSGID>(i), static_cast<std::uintptr_t>(i * 10))));
    EXPECT_EQ(queue.Count(), 5u);
    QMSG msg;
    ASSERT_TRUE(queue.Dequeue(msg, 0));
    EXPECT_EQ(msg.id, 1u);
    EXPECT_EQ(msg.param[0], 10u);
    EXPECT_EQ(msg.sent, 1u);
    queue.Release();
    EXPECT_FALSE(queue.Enqueue(QMSG(9)));
    // What was queued before the release still comes out, then nothing, without waiting.
    int left = 0;
    // One of the five messages was taken above, so four are left. The fifth call here finds the
    // queue empty and returns at once despite -1, because the queue is released; it also sets
    // msg.id to 0.
    while (queue.Dequeue(msg, -1))
        ++left;
    EXPECT_EQ(left, 4);
    EXPECT_EQ(msg.id, 0u);
}

TEST(ZQQueue, MessagesOwnTheirRecordsUntilTakenAndTheQueueFreesTheRest)
{
    // Counts the records alive, so a record neither taken nor freed shows as one too many.
    struct Counted {
        explicit Counted(int& alive) : alive(alive) { ++alive; }
        ~Counted() { --alive; }
        int& alive;
    };
    int alive = 0;
    {
        ZQQueue queue(4);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(queue.Enqueue(QMSG(1, std::make_unique<Counted>(alive), 7)));
        // Built before the release and counted like the others: three queued records and this one
        // make the 4 expected below.
        QMSG refused(2, std::make_unique<Counted>(alive));
        queue.Release();
        EXPECT_FALSE(queue.Enqueue(std::move(refused)));
        ASSERT_NE(refused.Get<Counted>(), nullptr); // a refused message keeps its record
        EXPECT_EQ(alive, 4);

        QMSG first;
        ASSERT_TRUE(queue.Dequeue(first, 0));
        // With a record in the constructor the extra number lands in param[1] and param[0] stays
        // 0; without one, as in the test above, it lands in param[0].
        EXPECT_EQ(first.param[0], 0u);
        EXPECT_EQ(first.param[1], 7u);
        EXPECT_EQ(first.Take<int>(), nullptr); // the wrong type takes nothing
        std::unique_ptr<Counted> taken = first.Take<Counted>();
        ASSERT_NE(taken, nullptr);
        EXPECT_EQ(first.record, nullptr);
        taken.reset();
        // Two records still queued and the refused one remain.
        EXPECT_EQ(alive, 3);
    }
    // The two records still queued and the refused one go with the queue and the message.
    EXPECT_EQ(alive, 0);
}

TEST(ZQQueue, TimedWaitRunsOnTheClockAndReleaseWakesAnEndlessOne)
{
    os::ManualClock manual;
    // Installed before the waiter starts, since Dequeue asks os::clock() at the moment it begins
    // to wait.
    os::setClock(&manual);
    ZQQueue queue(5);
    auto timed = std::async(std::launch::async, [&] {
        QMSG msg;
        return queue.Dequeue(msg, 1000);
    });
    // The waiter takes its deadline from the clock as it begins: an advance before that would
    // leave it waiting for ever on the still clock.
    while (manual.waiters() == 0)
        std::this_thread::sleep_for(1ms);
    // These 50 ms are real time; the manual clock has not moved, so the 1000 ms wait must still be
    // running.
    EXPECT_EQ(timed.wait_for(50ms), std::future_status::timeout);
    manual.advance(1000ms);
    EXPECT_EQ(timed.get(), 0);

    auto endless = std::async(std::launch::async, [&] {
        QMSG msg;
        return queue.Dequeue(msg, -1);
    });
    // A negative timeout waits on the condition variable without the clock, so the release below
    // is what ends it.
    EXPECT_EQ(endless.wait_for(50ms), std::future_status::timeout);
    queue.Release();
    EXPECT_EQ(endless.get(), 0);
    os::setClock(nullptr);
}

namespace {
// Lets the entry function reach a promise that is local to the test. It must be set before Start,
// and the promise must outlive the thread's use of it.
std::promise<void>* g_gate = nullptr;
unsigned waitAtGate(void*)
{
    // A promise gives out its future only once, so one gate serves one thread. The second Start in
    // the test below is refused before its entry could run.
    g_gate->get_future().wait();
    return 0;
}
} // namespace

TEST(ZQTask, HandleIsNoneOnceTheEntryReturnsAndAStuckThreadIsLeftDetached)
{
    os::ManualClock manual;
    os::setClock(&manual);
    // Declared outside the block so that it outlives the task.
    std::promise<void> gate;
    g_gate = &gate;
    {
        ZQTask task;
        ASSERT_NE(task.Start(waitAtGate, nullptr), 0u);
        EXPECT_NE(task.Handle(), 0u);
        EXPECT_EQ(task.Start(waitAtGate, nullptr), 0u) << "one thread per task";
        auto waited = std::async(std::launch::async, [&] { return task.Wait(500); });
        // An advance before the wait began would leave it waiting for ever on the still clock.
        while (manual.waiters() == 0)
            std::this_thread::sleep_for(1ms);
        manual.advance(500ms);
        // 1 means the thread was still running when the 500 ms ran out; it is blocked at the gate
        // until set_value.
        EXPECT_EQ(waited.get(), 1);
        gate.set_value();
        // Waits until the thread has marked itself as ended, which also clears the handle, so the
        // check after it cannot race with the thread.
        EXPECT_EQ(task.Wait(-1), 0);
        EXPECT_EQ(task.Handle(), 0u);
    }
    os::setClock(nullptr);
}

TEST(ZQStatus, ASecondHandleSeesTheRecordsAndTheEvents)
{
    testkit::TempRoot root;
    ZQStatus server;
    ASSERT_TRUE(server.Create());
    ZQStatus monitor;
    ASSERT_TRUE(monitor.Open());

    HOST_STATUS host;
    // Marks at both ends of the record show that all 884 bytes are carried over, not just its
    // start.
    host.bytes[0] = 7;
    host.bytes[kHostStatusSize - 1] = 9;
    ASSERT_TRUE(server.UpdateHost(&host));
    HOST_STATUS seen;
    ASSERT_TRUE(monitor.RetrieveHost(&seen));
    EXPECT_EQ(seen.bytes[0], 7);
    EXPECT_EQ(seen.bytes[kHostStatusSize - 1], 9);

    os::NamedEvent hostEvent, instEvent;
    ASSERT_TRUE(hostEvent.open("~$HostStatusEvent"));
    ASSERT_TRUE(instEvent.open("~$InstStatusEvent"));
    // UpdateHost above stored a record without setting the event; InformNewHostStatus does that.
    EXPECT_EQ(hostEvent.wait(0), os::WaitStatus::Timeout);
    EXPECT_TRUE(server.InformNewHostStatus());
    EXPECT_EQ(hostEvent.wait(0), os::WaitStatus::Signaled);
    EXPECT_EQ(hostEvent.wait(0), os::WaitStatus::Timeout) << "auto-reset";

    std::byte packet[40] = {};
    packet[28] = std::byte{5};
    ASSERT_TRUE(server.UpdateInst(packet));
    EXPECT_EQ(instEvent.wait(0), os::WaitStatus::Signaled);
    std::byte back[64];
    // The filler differs from zero, so the zero at byte 50, past the 40-byte packet, must have
    // come from the database.
    std::fill(std::begin(back), std::end(back), std::byte{0xFF});
    ASSERT_TRUE(monitor.RetrieveInst(back));
    EXPECT_EQ(back[28], std::byte{5});
    EXPECT_EQ(back[50], std::byte{0}) << "the rest of an older, longer packet is cleared";

    std::byte section[kOnLineSection1Size];
    std::fill(std::begin(section), std::end(section), std::byte{3});
    EXPECT_TRUE(server.WriteOnLineDB(section, sizeof section, 1));
    // The size is refused before the buffer is read, so the byte past the array is not touched.
    EXPECT_FALSE(server.WriteOnLineDB(section, sizeof section + 1, 1));
    EXPECT_FALSE(server.ReadOnLineDB(section, 10, 2));
    std::byte read[16];
    ASSERT_TRUE(monitor.ReadOnLineDB(read, sizeof read, 1));
    EXPECT_EQ(read[15], std::byte{3});
}

TEST(ZQStatus, EveryHostUpdateIsKeptInTheRingUntilOverwritten)
{
    testkit::TempRoot root;
    ZQStatus server;
    ASSERT_TRUE(server.Create());
    ZQStatus monitor;
    ASSERT_TRUE(monitor.Open());
    EXPECT_EQ(monitor.HostVersion(), 0u);
    HOST_STATUS host, seen;
    EXPECT_FALSE(monitor.RetrieveHostVersion(1, &seen)) << "nothing written yet";
    // 266 updates into 256 slots: versions 1 to 10 are overwritten and 11 to 266 remain.
    const std::uint64_t updates = kHostRingSize + 10;
    for (std::uint64_t v = 1; v <= updates; ++v) {
        // The low byte goes first and the high byte last, so versions sharing a slot can be told
        // apart: version 10 is stored as 10 and 0, version 266 as 10 and 1.
        host.bytes[0] = static_cast<std::uint8_t>(v);
        host.bytes[kHostStatusSize - 1] = static_cast<std::uint8_t>(v >> 8);
        ASSERT_TRUE(server.UpdateHost(&host));
    }
    EXPECT_EQ(monitor.HostVersion(), updates);
    struct Case {
        std::uint64_t version;
        bool kept;
    };
    // The cases sit on the edges: 0 is no version, 10 is 256 behind the latest and gone, 11 is 255
    // behind and kept, and 267 is not yet written.
    for (Case c : {Case{0, false}, Case{1, false}, Case{10, false}, Case{11, true}, Case{100, true},
                   Case{updates, true}, Case{updates + 1, false}}) {
        SCOPED_TRACE(c.version);
        // Cleared each time so that a match cannot come from the record of the case before.
        seen = HOST_STATUS{};
        EXPECT_EQ(monitor.RetrieveHostVersion(c.version, &seen) != 0, c.kept);
        if (c.kept) {
            EXPECT_EQ(seen.bytes[0], static_cast<std::uint8_t>(c.version));
            EXPECT_EQ(seen.bytes[kHostStatusSize - 1], static_cast<std::uint8_t>(c.version >> 8));
        }
    }
    ASSERT_TRUE(monitor.RetrieveHost(&seen));
    EXPECT_EQ(seen.bytes[0], static_cast<std::uint8_t>(updates)) << "the current record is the last";
}

TEST(ZQStatus, AMonitorGivesUpOnAServerStoppedWhileItHoldsTheDatabase)
{
    testkit::TempRoot root;
    ZQStatus server;
    ASSERT_TRUE(server.Create());
    HOST_STATUS host;
    host.bytes[0] = 4;
    ASSERT_TRUE(server.UpdateHost(&host));
    ZQStatus monitor;
    ASSERT_TRUE(monitor.Open());

    // Another process takes the database's mutex and is stopped holding it, as a service stopped
    // in the middle of an update is.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // The child leaves through _exit, so it runs none of the destructors of the objects it
    // inherited, TempRoot among them.
    if (holder == 0) {
        // The child opens a handle of its own by name, as a separate program would.
        os::NamedMutex lock;
        if (!lock.open("~$PelixStatusDBMutex") || lock.wait() != os::WaitStatus::Signaled)
            ::_exit(1);
        ::raise(SIGSTOP);
        ::_exit(0);
    }
    int status = 0;
    // WUNTRACED makes waitpid return when the child stops, which happens only after it has the
    // mutex. A child that failed to get it exits instead and trips the WIFSTOPPED check.
    ASSERT_EQ(::waitpid(holder, &status, WUNTRACED), holder);
    ASSERT_TRUE(WIFSTOPPED(status));

    // Each read gives up after its bound (every other read copies through the same path).
    const auto start = std::chrono::steady_clock::now();
    HOST_STATUS seen;
    EXPECT_EQ(monitor.HostVersion(), 0u);
    EXPECT_FALSE(monitor.RetrieveHostVersion(1, &seen));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Two reads of at most 2000 ms each make about 4000 ms; 50 ms less is tolerated, and up to 5 s
    // more for a loaded machine.
    EXPECT_GE(waited, 2 * std::chrono::milliseconds(ZQStatus::kOpenedWaitMs) - 50ms);
    EXPECT_LT(waited, 2 * std::chrono::milliseconds(ZQStatus::kOpenedWaitMs) + 5s);

    // The holder ends without letting go: the next reader takes the mutex over.
    ::kill(holder, SIGKILL);
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    // The mutex is now reported as abandoned, which take() accepts as owned. The child changed no
    // data, so the count is still 1.
    EXPECT_EQ(monitor.HostVersion(), 1u);
    ASSERT_TRUE(monitor.RetrieveHost(&seen));
    EXPECT_EQ(seen.bytes[0], 4);
}

TEST(ZQStatus, OpenFailsWithoutAServer)
{
    testkit::TempRoot root;
    ZQStatus monitor;
    EXPECT_FALSE(monitor.Open());
    // The failed Open left the handle closed, so this read fails without waiting for a mutex.
    HOST_STATUS host;
    EXPECT_FALSE(monitor.RetrieveHost(&host));
}
