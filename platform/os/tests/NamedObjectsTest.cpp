// NamedObjectsTest.cpp -- named mappings, mutexes and events within a process and across fork.
#include "os/NamedObjects.h"

#include "NamedShared.h"
#include "NamedStore.h"
#include "os/LockFile.h"
#include "testkit/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

std::filesystem::path objectFile(const testkit::TempRoot& root, const char* kind, const char* name)
{
    return root.path() / "run" / "named" / os::namedObjectFileName(kind, name);
}

// Runs body in a child process that reports on a pipe once it is ready, then stays alive until
// the parent kills it. Returns the child's pid.
template <class Body>
pid_t childThatHolds(Body body)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return -1;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        char ok = body() ? 'y' : 'n';
        if (::write(fds[1], &ok, 1) != 1)
            ::_exit(3);
        for (;;)
            ::pause();
    }
    ::close(fds[1]);
    char got = 0;
    if (::read(fds[0], &got, 1) != 1 || got != 'y') {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ::close(fds[0]);
    return pid;
}

void killHard(pid_t pid)
{
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Threads of live processes inside a wait on the event now. A waiter enters the event's record
// under its lock at the moment a set or pulse begins to count it, so tests wait for this instead of
// sleeping and hoping the waiter got there.
int liveWaiters(const char* eventName)
{
    os::detail::NamedFile* f = os::detail::openNamed("event", eventName, true, nullptr);
    if (!f)
        return -1;
    auto* e = static_cast<os::detail::SharedEvent*>(f->map);
    int n = -1;
    if (os::detail::lockRobust(&e->mutex) == 0) {
        n = static_cast<int>(e->untracked);
        for (std::int32_t pid : e->waiterPids)
            if (pid != 0 && (::kill(pid, 0) == 0 || errno == EPERM))
                ++n;
        pthread_mutex_unlock(&e->mutex);
    }
    os::detail::closeNamed(f);
    return n;
}

// Polls until at least `count` live threads wait on the event, up to a minute: a loaded machine
// may take seconds to start a thread or a process.
bool awaitWaiters(const char* eventName, int count)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (liveWaiters(eventName) < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    return liveWaiters(eventName) >= count;
}

// A child process that opens the event, waits on it without limit and is killed inside that wait.
void waiterKilledInsideItsWait(const char* eventName)
{
    const int before = liveWaiters(eventName);
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        os::NamedEvent h;
        char ok = h.open(eventName) ? 'y' : 'n';
        if (::write(fds[1], &ok, 1) != 1)
            ::_exit(3);
        h.wait();
        ::_exit(0);
    }
    ::close(fds[1]);
    char got = 0;
    EXPECT_EQ(::read(fds[0], &got, 1), 1);
    ::close(fds[0]);
    EXPECT_EQ(got, 'y');
    EXPECT_TRUE(awaitWaiters(eventName, before + 1));
    killHard(pid);
}

TEST(NamedMapping, SecondCreatorSeesTheFirstAndTheLastCloseFreesTheName)
{
    testkit::TempRoot root;
    os::NamedMapping first;
    ASSERT_TRUE(first.create("run001a01", 96 * 20));
    EXPECT_FALSE(first.alreadyExisted());
    ASSERT_EQ(first.size(), 96u * 20u);
    first.data()[7] = std::byte{0x5A};

    os::NamedMapping second;
    ASSERT_TRUE(second.create("run001a01", 96 * 20));
    EXPECT_TRUE(second.alreadyExisted());
    EXPECT_EQ(second.data()[7], std::byte{0x5A});

    os::NamedMapping reader;
    ASSERT_TRUE(reader.open("run001a01", false));
    EXPECT_EQ(reader.data()[7], std::byte{0x5A});

    // Owner-only access, never open to other users.
    struct stat st { };
    ASSERT_EQ(::stat(objectFile(root, "map", "run001a01").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    first.close();
    second.close();
    reader.close();
    std::string error;
    os::NamedMapping again;
    EXPECT_FALSE(again.open("run001a01", false, &error));
    EXPECT_NE(error.find("run001a01"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(objectFile(root, "map", "run001a01")));
}

TEST(NamedMapping, NamesWithSpacesAndSeparatorsStayApart)
{
    testkit::TempRoot root;
    os::NamedMapping a, b;
    ASSERT_TRUE(a.create("A01E HDR", 8));
    ASSERT_TRUE(b.create("A01E/HDR", 8));
    EXPECT_FALSE(b.alreadyExisted());
    os::NamedMapping c;
    EXPECT_TRUE(c.open("A01E HDR", false));
    EXPECT_FALSE(os::NamedMapping().create("zero", 0));
}

TEST(NamedMapping, NoRunTimeFolderFailsAndWritesNothingElsewhere)
{
    testkit::TempRoot root;
    testkit::writeFile(root / "plain", "a file where the root's folder should be");
    std::filesystem::create_directories(root / "cwd");
    const std::filesystem::path oldCwd = std::filesystem::current_path();
    std::filesystem::current_path(root / "cwd");
    ::setenv("CORVEX_ROOT", (root / "plain" / "sub").c_str(), 1);
    std::string error;
    os::NamedMapping m;
    os::NamedMutex mutex;
    const bool created = m.create("run001a01", 8, &error);
    const bool mutexCreated = mutex.create("run001a01M", false);
    std::filesystem::current_path(oldCwd);
    ::setenv("CORVEX_ROOT", root.path().c_str(), 1);
    EXPECT_FALSE(created);
    EXPECT_FALSE(mutexCreated);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_empty(root / "cwd"));
}

TEST(NamedMapping, ContentIsSharedWithAnotherProcess)
{
    testkit::TempRoot root;
    pid_t pid = childThatHolds([] {
        static os::NamedMapping m; // lives until the child is killed
        if (!m.create("Corvex Tavik Index Position", 4))
            return false;
        std::int32_t value = 2;
        std::memcpy(m.data(), &value, 4);
        return true;
    });
    ASSERT_GT(pid, 0);
    os::NamedMapping m;
    ASSERT_TRUE(m.open("Corvex Tavik Index Position", false));
    std::int32_t value = 0;
    std::memcpy(&value, m.data(), 4);
    EXPECT_EQ(value, 2);
    os::NamedMapping second;
    ASSERT_TRUE(second.create("Corvex Tavik Index Position", 4));
    EXPECT_TRUE(second.alreadyExisted());
    killHard(pid);
}

TEST(NamedMapping, CreatorKilledLeavesNothingBehind)
{
    testkit::TempRoot root;
    pid_t pid = childThatHolds([] {
        static os::NamedMapping m;
        if (!m.create("run001a01", 64))
            return false;
        m.data()[0] = std::byte{1};
        return true;
    });
    ASSERT_GT(pid, 0);
    killHard(pid);
    // The file is still there, but nobody holds it: it is no object any more.
    EXPECT_TRUE(std::filesystem::exists(objectFile(root, "map", "run001a01")));
    os::NamedMapping m;
    ASSERT_TRUE(m.create("run001a01", 64));
    EXPECT_FALSE(m.alreadyExisted());
    EXPECT_EQ(m.data()[0], std::byte{0}); // starts from zeros again
}

TEST(NamedMapping, NoRunTimeFolderMeansNoObject)
{
    testkit::TempRoot root;
    ::setenv("CORVEX_ROOT", "/proc/corvex-cannot-exist", 1); // TempRoot restores it
    const auto here = std::filesystem::current_path();
    os::NamedMapping m;
    std::string error;
    EXPECT_FALSE(m.create("anything", 4, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(here / ".lock"));
}

TEST(NamedMapping, AForkedChildClosingItsCopyLeavesTheParentsObject)
{
    // A child made by fork shares the parent's descriptor and its lock; its close must not take
    // the object away from the parent that still holds it.
    testkit::TempRoot root;
    os::NamedMapping m;
    ASSERT_TRUE(m.create("Corvex Tavik Index Position", 4));
    pid_t pid = ::fork();
    if (pid == 0) {
        m.close();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    os::NamedMapping reader;
    EXPECT_TRUE(reader.open("Corvex Tavik Index Position", false));
    os::NamedMapping again;
    ASSERT_TRUE(again.create("Corvex Tavik Index Position", 4));
    EXPECT_TRUE(again.alreadyExisted());
}

TEST(NamedMapping, ACloseDoesNotWaitForeverForAProcessStoppedInsideTheFolderLock)
{
    testkit::TempRoot root;
    auto m = std::make_unique<os::NamedMapping>();
    ASSERT_TRUE(m->create("status", 8));
    const std::filesystem::path file = objectFile(root, "map", "status");
    pid_t pid = childThatHolds([&] {
        static std::optional<os::LockFile> dir;
        dir.emplace(file.parent_path() / ".lock");
        return dir->ok();
    });
    ASSERT_GT(pid, 0);
    auto closing = std::async(std::launch::async, [&] { m.reset(); });
    const bool closed = closing.wait_for(60s) == std::future_status::ready;
    killHard(pid); // lets a close that still waits finish, so the test can end
    closing.wait();
    EXPECT_TRUE(closed);
    // Left in place, but nobody holds it: the next creator starts it afresh.
    EXPECT_TRUE(std::filesystem::exists(file));
    os::NamedMapping again;
    ASSERT_TRUE(again.create("status", 8));
    EXPECT_FALSE(again.alreadyExisted());
}

TEST(NamedMutex, OwnerKilledHoldingItGivesAbandonedAndOwnership)
{
    testkit::TempRoot root;
    os::NamedMutex mine;
    ASSERT_TRUE(mine.create("run001a01M"));
    pid_t pid = childThatHolds([] {
        static os::NamedMutex m;
        return m.open("run001a01M") && m.wait(0) == os::WaitStatus::Signaled;
    });
    ASSERT_GT(pid, 0);
    EXPECT_EQ(mine.wait(30), os::WaitStatus::Timeout);
    killHard(pid);
    // Waits that must end signalled allow a minute: they end as soon as they are released.
    EXPECT_EQ(mine.wait(60000), os::WaitStatus::Abandoned);
    EXPECT_TRUE(mine.release());
    EXPECT_EQ(mine.wait(0), os::WaitStatus::Signaled);
    EXPECT_TRUE(mine.release());
}

TEST(NamedMutex, RecursiveForItsOwnerAndExclusiveAgainstOtherThreads)
{
    testkit::TempRoot root;
    os::NamedMutex m;
    ASSERT_TRUE(m.create("run001", true));
    EXPECT_EQ(m.wait(0), os::WaitStatus::Signaled);
    std::atomic<int> seen{-1};
    std::thread other([&] {
        os::NamedMutex h;
        if (!h.open("run001"))
            return;
        seen = static_cast<int>(h.wait(20));
        EXPECT_FALSE(h.release()); // not the owner
    });
    other.join();
    EXPECT_EQ(seen.load(), static_cast<int>(os::WaitStatus::Timeout));
    // A second creator asking for ownership of the existing mutex is told it exists, not blocked.
    std::thread second([] {
        os::NamedMutex h;
        EXPECT_TRUE(h.create("run001", true));
        EXPECT_TRUE(h.alreadyExisted());
        EXPECT_FALSE(h.release());
    });
    second.join();
    EXPECT_TRUE(m.release());
    EXPECT_TRUE(m.release());
    EXPECT_FALSE(m.release());

    os::NamedMutex none;
    EXPECT_FALSE(none.open("never created"));
    EXPECT_EQ(none.wait(0), os::WaitStatus::Failed);
}

TEST(NamedMutex, ClosingAHandleWhileOwningItHarmsNoOtherMutex)
{
    // On Windows a thread may close a mutex handle it owns; the mutex stays owned until the
    // thread ends. Here the other robust mutexes the thread holds must keep working meanwhile.
    testkit::TempRoot root;
    pid_t pid = ::fork();
    if (pid == 0) {
        os::NamedMutex outer, inner;
        bool ok = outer.create("run001") && outer.wait(0) == os::WaitStatus::Signaled;
        ok = ok && inner.create("run001a01M") && inner.wait(0) == os::WaitStatus::Signaled;
        inner.close();
        ok = ok && outer.release() && outer.wait(0) == os::WaitStatus::Signaled && outer.release();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

    // Closed while owned by a thread that then ends: the next waiter finds it abandoned.
    os::NamedMutex m;
    ASSERT_TRUE(m.create("run002"));
    std::thread owner([] {
        os::NamedMutex h;
        if (h.open("run002") && h.wait(0) == os::WaitStatus::Signaled)
            h.close();
    });
    owner.join();
    EXPECT_EQ(m.wait(60000), os::WaitStatus::Abandoned);
    EXPECT_TRUE(m.release());
}

TEST(NamedEvent, ManualAndAutoReset)
{
    testkit::TempRoot root;
    os::NamedEvent manual, autoReset;
    ASSERT_TRUE(manual.create("~$HostStatusEvent", true, false));
    ASSERT_TRUE(autoReset.create("~$InstStatusEvent", false, true));
    EXPECT_EQ(manual.wait(0), os::WaitStatus::Timeout);
    EXPECT_TRUE(manual.set());
    EXPECT_EQ(manual.wait(0), os::WaitStatus::Signaled);
    EXPECT_EQ(manual.wait(0), os::WaitStatus::Signaled); // stays set
    EXPECT_TRUE(manual.reset());
    EXPECT_EQ(manual.wait(10), os::WaitStatus::Timeout);

    EXPECT_EQ(autoReset.wait(0), os::WaitStatus::Signaled); // initially set
    EXPECT_EQ(autoReset.wait(0), os::WaitStatus::Timeout); // and reset by that wait

    // Opening an existing event keeps its kind and state.
    os::NamedEvent again;
    ASSERT_TRUE(again.create("~$InstStatusEvent", true, true));
    EXPECT_TRUE(again.alreadyExisted());
    EXPECT_EQ(again.wait(0), os::WaitStatus::Timeout);
}

TEST(NamedEvent, PulseReleasesOnlyThreadsWaitingNow)
{
    testkit::TempRoot root;
    for (bool manualReset : {true, false}) {
        SCOPED_TRACE(manualReset ? "manual" : "auto");
        os::NamedEvent e;
        ASSERT_TRUE(e.create("Event: Pelix Started", manualReset, false));
        EXPECT_TRUE(e.pulse()); // nobody waits: no effect
        EXPECT_EQ(e.wait(0), os::WaitStatus::Timeout);

        std::atomic<int> released{0};
        std::thread waiter([&] {
            os::NamedEvent h;
            ASSERT_TRUE(h.open("Event: Pelix Started"));
            if (h.wait(60000) == os::WaitStatus::Signaled)
                ++released;
        });
        EXPECT_TRUE(awaitWaiters("Event: Pelix Started", 1));
        EXPECT_TRUE(e.pulse());
        waiter.join();
        EXPECT_EQ(released.load(), 1);
        EXPECT_EQ(e.wait(0), os::WaitStatus::Timeout); // left non-signalled
        e.close();
    }
}

TEST(NamedEvent, AutoResetSetReleasesOneWaiterOfTwo)
{
    testkit::TempRoot root;
    os::NamedEvent e;
    ASSERT_TRUE(e.create("one", false, false));
    std::atomic<int> released{0};
    auto wait = [&] {
        os::NamedEvent h;
        ASSERT_TRUE(h.open("one"));
        if (h.wait(60000) == os::WaitStatus::Signaled)
            ++released;
    };
    std::thread a(wait), b(wait);
    ASSERT_TRUE(awaitWaiters("one", 2));
    e.set();
    // One waiter leaves with the event; the other stays inside its wait until the next set.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (released == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(liveWaiters("one"), 1);
    e.set();
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(NamedEvent, SetInAnotherProcessWakesTheWaiter)
{
    testkit::TempRoot root;
    os::NamedEvent e;
    ASSERT_TRUE(e.create("~$PelixShutdownEvent", true, false));
    pid_t pid = ::fork();
    if (pid == 0) {
        os::NamedEvent h;
        std::this_thread::sleep_for(20ms);
        ::_exit(h.open("~$PelixShutdownEvent") && h.set() ? 0 : 1);
    }
    EXPECT_EQ(e.wait(60000), os::WaitStatus::Signaled);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(NamedEvent, ManualSetReleasesThePresentWaitersEvenWhenResetAtOnce)
{
    // As on Windows, a set releases every thread waiting at that moment; a reset that follows at
    // once does not take the release back.
    testkit::TempRoot root;
    os::NamedEvent e;
    ASSERT_TRUE(e.create("~$HostStatusEvent", true, false));
    std::atomic<int> result{-1};
    std::thread waiter([&] {
        os::NamedEvent h;
        if (h.open("~$HostStatusEvent"))
            result = static_cast<int>(h.wait(60000));
    });
    EXPECT_TRUE(awaitWaiters("~$HostStatusEvent", 1));
    EXPECT_TRUE(e.set());
    EXPECT_TRUE(e.reset());
    waiter.join();
    EXPECT_EQ(result.load(), static_cast<int>(os::WaitStatus::Signaled));
}

TEST(NamedEvent, WaitersKilledInsideAWaitBlockNobody)
{
    testkit::TempRoot root;
    for (bool manualReset : {false, true}) {
        SCOPED_TRACE(manualReset ? "manual" : "auto");
        os::NamedEvent e;
        ASSERT_TRUE(e.create("~$InstStatusEvent", manualReset, false));
        for (int i = 0; i < 3; ++i)
            waiterKilledInsideItsWait("~$InstStatusEvent");
        // The holder that stayed sets and pulses, a new waiter waits: in a child with an alarm, so
        // that a hang fails the test instead of stalling it.
        pid_t pid = ::fork();
        if (pid == 0) {
            ::alarm(120);
            bool ok = e.set() && e.reset();
            for (int round = 0; round < 3 && ok; ++round) {
                std::atomic<int> result{-1};
                std::thread waiter([&] {
                    os::NamedEvent h;
                    if (h.open("~$InstStatusEvent"))
                        result = static_cast<int>(h.wait(60000));
                });
                ok = awaitWaiters("~$InstStatusEvent", 1);
                ok = (round == 1 ? e.pulse() : e.set()) && ok;
                waiter.join();
                ok = ok && e.reset() && result == static_cast<int>(os::WaitStatus::Signaled);
            }
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

TEST(NamedEvent, AutoResetPulseAfterAWaiterDiedReleasesOnlyThoseWaitingThen)
{
    testkit::TempRoot root;
    os::NamedEvent e;
    ASSERT_TRUE(e.create("Corvex Tavik Finished", false, false));
    waiterKilledInsideItsWait("Corvex Tavik Finished");
    auto waitFor = [](std::uint32_t ms, std::atomic<int>& released) {
        return std::thread([ms, &released] {
            os::NamedEvent h;
            if (h.open("Corvex Tavik Finished") && h.wait(ms) == os::WaitStatus::Signaled)
                ++released;
        });
    };
    // Nobody alive waits: the pulse has no effect on a thread that comes afterwards.
    EXPECT_TRUE(e.pulse());
    std::atomic<int> late{0};
    waitFor(200, late).join();
    EXPECT_EQ(late.load(), 0);

    // Two threads wait: one pulse releases one of them, not a second for the dead waiter.
    std::atomic<int> released{0};
    std::thread a = waitFor(60000, released), b = waitFor(60000, released);
    ASSERT_TRUE(awaitWaiters("Corvex Tavik Finished", 2));
    EXPECT_TRUE(e.pulse());
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (released == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(released.load(), 1);
    EXPECT_EQ(liveWaiters("Corvex Tavik Finished"), 1);
    EXPECT_TRUE(e.pulse()); // lets the other go
    a.join();
    b.join();
    EXPECT_EQ(released.load(), 2);
}

TEST(WaitForAny, ReportsTheReadyObjectOrTheTimeout)
{
    testkit::TempRoot root;
    os::NamedEvent a, b;
    os::NamedMutex m;
    ASSERT_TRUE(a.create("a", true, false));
    ASSERT_TRUE(b.create("b", false, false));
    ASSERT_TRUE(m.create("m"));
    os::Waitable* events[] = {&a, &b};

    const auto start = std::chrono::steady_clock::now();
    os::WaitResult r = os::waitForAny(events, 40);
    EXPECT_EQ(r.status, os::WaitStatus::Timeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);

    std::thread setter([&] {
        std::this_thread::sleep_for(20ms);
        os::NamedEvent h;
        if (h.open("b"))
            h.set();
    });
    r = os::waitForAny(events, 60000);
    setter.join();
    EXPECT_EQ(r.status, os::WaitStatus::Signaled);
    EXPECT_EQ(r.index, 1u);
    EXPECT_EQ(b.wait(0), os::WaitStatus::Timeout); // the auto-reset event was taken

    // A pulse while the wait is under way is seen.
    std::thread pulser([&] {
        os::NamedEvent h;
        if (h.open("a") && awaitWaiters("a", 1))
            h.pulse();
    });
    r = os::waitForAny(events, 60000);
    pulser.join();
    EXPECT_EQ(r.status, os::WaitStatus::Signaled);
    EXPECT_EQ(r.index, 0u);

    os::Waitable* withMutex[] = {&b, &m};
    r = os::waitForAny(withMutex, 1000);
    EXPECT_EQ(r.status, os::WaitStatus::Signaled);
    EXPECT_EQ(r.index, 1u);
    EXPECT_TRUE(m.release());
}

} // namespace
