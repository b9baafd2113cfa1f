// PelixRun.h -- the real scan controller for a test: escsim serving the simulated instrument and
// pelix -debug on it, both on a clock twenty times faster than real time, in the test's root.
// pelix reads its console from a fifo the test holds open, so it can be stopped and started
// again on the same instrument.
#pragma once

#include <os/Clock.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace morveltest {

/// Runs `command` through the shell, without waiting for it.
inline pid_t spawnShell(const std::string& command)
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
/// for `done`, calling `between` (pumping a window's events, say) while it waits.
inline bool waitUntil(const std::function<bool()>& done, const std::function<void()>& between = {})
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        if (between)
            between();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline bool fileHas(const std::filesystem::path& path, const std::string& text)
{
    return testkit::readFile(path).find(text) != std::string::npos;
}

/// escsim for the life of the object; pelix between StartPelix and StopPelix.
class PelixRun {
public:
    static constexpr double kScale = 0.05;

    /// `options` go to escsim (its doors, faults).
    explicit PelixRun(const std::filesystem::path& dir, const std::string& options = "") : m_dir(dir)
    {
        ::setenv("CORVEX_TIME_SCALE", "0.05", 1);
        os::setClock(&m_clock);
        EXPECT_EQ(std::system((std::string("\"") + ESCSIM_PATH + "\" --setup > /dev/null").c_str()), 0);
        // The instrument holds 4 s of strokes for a host that a busy machine holds back.
        m_escsim = spawnShell(std::string("exec \"") + ESCSIM_PATH + "\" --boot --fifo 320 " + options +
                              " > \"" + (dir / "esc.log").string() + "\" 2>&1");
        EXPECT_TRUE(waitUntil([&] { return fileHas(dir / "esc.log", "escsim: Scsi0: target"); }));
        EXPECT_EQ(::mkfifo((dir / "in").c_str(), 0600), 0);
        m_console = ::open((dir / "in").c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(m_console, 0);
    }

    ~PelixRun()
    {
        StopPelix();
        if (m_console >= 0)
            ::close(m_console);
        ::kill(m_escsim, SIGTERM);
        int status = 0;
        ::waitpid(m_escsim, &status, 0);
        os::setClock(nullptr);
        ::unsetenv("CORVEX_TIME_SCALE");
    }

    /// Starts pelix with its output in `log` (in the root) and waits until its init script ran.
    bool StartPelix(const std::string& log)
    {
        m_log = m_dir / log;
        m_pelix = spawnShell(std::string("exec \"") + PELIX_PATH + "\" -debug < \"" +
                             (m_dir / "in").string() + "\" > \"" + m_log.string() + "\" 2>&1");
        const bool up = waitUntil([&] { return fileHas(m_log, "Complete \"init\"."); });
        EXPECT_TRUE(up) << Log();
        return up;
    }

    /// Ends pelix with `signal`, or with "quit" on its console when 0, and waits for it.
    void StopPelix(int signal = 0)
    {
        if (m_pelix <= 0)
            return;
        if (signal)
            ::kill(m_pelix, signal);
        else
            EXPECT_EQ(::write(m_console, "quit\n", 5), 5);
        int status = 0;
        ::waitpid(m_pelix, &status, 0);
        m_pelix = -1;
    }

    /// A line on pelix's console (".LINE" runs an SCL line).
    void Console(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(::write(m_console, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }

    std::string Log() const { return testkit::readFile(m_log); }
    bool LogHas(const std::string& text) const { return fileHas(m_log, text); }

private:
    std::filesystem::path m_dir;
    std::filesystem::path m_log;
    os::ScaledClock m_clock{kScale};
    pid_t m_escsim = -1;
    pid_t m_pelix = -1;
    int m_console = -1;
};

} // namespace morveltest
