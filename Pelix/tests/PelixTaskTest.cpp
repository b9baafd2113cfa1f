// PelixTaskTest.cpp -- the task skeleton's traces, stop from inside, and a task that will not end.
#include <pelix/PelixTasks.h>

#include <os/Clock.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Holds its own thread inside Handle from message 7 until the test sets release, so that Stop is
// certain to meet a handler that does not return. The base handler runs only after the loop is
// left.
class Blocking : public PelixTask {
public:
    Blocking() : PelixTask("Blocking", "Blocking():  unable to create queue", 5, -1) { }
    // A promise can be set once, so message 7 may be posted once for each object; a second
    // set_value would throw on the task's thread.
    std::promise<void> entered;
    std::atomic<bool> release{false};

protected:
    int Handle(QMSG& msg) override
    {
        if (msg.id == 7) {
            entered.set_value();
            while (!release)
                std::this_thread::sleep_for(1ms);
        }
        return PelixTask::Handle(msg);
    }
};

class StopsItself : public PelixTask {
public:
    StopsItself() : PelixTask("StopsItself", "StopsItself():  unable to create queue", 5, -1) { }

protected:
    int Handle(QMSG& msg) override
    {
        if (msg.id == 8)
            Stop(); // must not wait for its own thread
        return PelixTask::Handle(msg);
    }
};

} // namespace

TEST(PelixTask, SkeletonTracesEveryStepAndDropsMessages)
{
    testkit::TempRoot root;
    ZQProc proc{ProcLinks{}};
    testing::internal::CaptureStdout();
    proc.Init();
    EXPECT_TRUE(proc.Post(45, 1, 2));
    proc.Start();
    proc.SetTaskPriority(kPriorityBelowNormal);
    proc.Stop();
    EXPECT_FALSE(proc.Running());
    proc.Release();
    EXPECT_TRUE(proc.Post(43)) << "a task without a queue takes posts as done";
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("ZQProc():  Init.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ZQProc():  Start.\n"), std::string::npos);
    EXPECT_NE(out.find("ZQProc():  drop msg 45.\n"), std::string::npos);
    EXPECT_NE(out.find("ZQProc():  Set Task Priority.\n"), std::string::npos);
    EXPECT_NE(out.find("ZQProc():  Entry is down!\n"), std::string::npos);
}

TEST(PelixTask, ATaskMayStopItself)
{
    StopsItself task;
    testing::internal::CaptureStdout();
    task.Init();
    task.Start();
    task.Post(8);
    // Thread ends are slow on a loaded machine: a generous deadline, left as soon as it ended.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // The test only watches Running and never calls Stop, so the thread's end can come from
    // nothing but the task's own call.
    while (task.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    EXPECT_FALSE(task.Running());
    task.Release();
    testing::internal::GetCapturedStdout();
}

TEST(PelixTask, AThreadThatWillNotEndIsLeftDetachedAfterTheStopWait)
{
    // The stop wait runs on a clock that moves only when the test advances it, so the time-out
    // costs no real waiting.
    os::ManualClock manual;
    os::setClock(&manual);
    static Blocking task; // outlives the detached thread
    testing::internal::CaptureStdout();
    task.Init();
    task.Start();
    task.Post(7);
    // Stop must not come before the handler is inside its loop, or the thread could end in the
    // normal way.
    task.entered.get_future().wait();
    // Stop blocks until the clock has moved, and this thread has to move it, so the call needs a
    // thread of its own.
    auto stopped = std::async(std::launch::async, [] { task.Stop(); });
    // Advancing before Stop waits would leave it waiting for ever on the still clock.
    while (stopped.wait_for(1ms) != std::future_status::ready)
        manual.advance(std::chrono::milliseconds(kTaskStopWaitMs));
    stopped.get();
    EXPECT_FALSE(task.Running());
    task.release = true;
    // Gives the detached thread time to leave its loop while the output is still captured.
    std::this_thread::sleep_for(20ms);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Blocking():  Task fails to exit.\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Blocking():  Task is forced to exit.\n"), std::string::npos);
    // The clock is local to this test, so its pointer has to be withdrawn before the test returns.
    os::setClock(nullptr);
}
