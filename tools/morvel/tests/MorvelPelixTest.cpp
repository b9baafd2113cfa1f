// MorvelPelixTest.cpp -- the window-less link against the real scan controller: pelix -debug
// serving the simulated instrument, both on a clock twenty times faster than real time.
#include <morvel/HostRecord.h>
#include <morvel/MorvelLink.h>

#include <os/Clock.h>
#include <os/Root.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

pid_t spawnShell(const std::string& command)
{
    pid_t pid = -1;
    std::string line = command;
    char shell[] = "/bin/sh";
    char dashC[] = "-c";
    char* argv[] = {shell, dashC, line.data(), nullptr};
    EXPECT_EQ(::posix_spawn(&pid, shell, nullptr, nullptr, argv, environ), 0) << command;
    return pid;
}

/// Waits, up to two minutes of real time (the programs are sanitized, the machine may be busy),
/// for `done`.
bool waitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool fileHas(const std::filesystem::path& path, const std::string& text)
{
    return testkit::readFile(path).find(text) != std::string::npos;
}

} // namespace

TEST(MorvelWithPelix, SclLineThroughTheExportsRunsInTheScanController)
{
    testkit::TempRoot root;
    ::setenv("CORVEX_TIME_SCALE", "0.05", 1);
    os::ScaledClock clock(0.05);
    os::setClock(&clock);
    const std::filesystem::path dir = root.path();
    ASSERT_EQ(std::system((std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null").c_str()), 0);
    pid_t escsim = spawnShell(std::string("exec \"") + ESCSIM_PATH + "\" --boot --fifo 320 > \"" +
                              (dir / "esc.log").string() + "\" 2>&1");
    ASSERT_TRUE(waitUntil([&] { return fileHas(dir / "esc.log", "escsim: Scsi0: target"); }));
    // pelix reads its console from a fifo this test holds open, and ends on "quit".
    ASSERT_EQ(::mkfifo((dir / "in").c_str(), 0600), 0);
    const int console = ::open((dir / "in").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(console, 0);
    pid_t pelix = spawnShell(std::string("exec \"") + PELIX_PATH + "\" -debug < \"" + (dir / "in").string() +
                             "\" > \"" + (dir / "log").string() + "\" 2>&1");
    EXPECT_TRUE(waitUntil([&] { return fileHas(dir / "log", "Complete \"init\"."); }))
        << testkit::readFile(dir / "log");

    ASSERT_EQ(CoInitPelix(), 1);
    EXPECT_TRUE(waitUntil([] { return GetHostStatus(nullptr) == 1; }));
    int queued = -1;
    EXPECT_TRUE(waitUntil([&] { return (queued = CoDoSclCmd("hv 5000")) == 0; })) << queued;
    EXPECT_TRUE(waitUntil([&] { return fileHas(dir / "log", "\"hv 5000\" completed."); }))
        << testkit::readFile(dir / "log");
    EXPECT_EQ(CoUnInitPelix(), 1);

    EXPECT_EQ(::write(console, "quit\n", 5), 5);
    int status = 0;
    ::waitpid(pelix, &status, 0);
    ::close(console);
    ::kill(escsim, SIGTERM);
    ::waitpid(escsim, &status, 0);
    os::setClock(nullptr);
    ::unsetenv("CORVEX_TIME_SCALE");
}
