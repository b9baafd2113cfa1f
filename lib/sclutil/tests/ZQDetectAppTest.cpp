// ZQDetectAppTest.cpp -- program detection from the process table and the suite's program check.
#include <sclutil/ZQDetectApp.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

/// A child process started from a copy of sleep under a chosen program name.
class NamedChild {
public:
    NamedChild(const std::filesystem::path& folder, const std::string& name)
    {
        std::filesystem::path exe = folder / name;
        std::filesystem::copy_file("/bin/sleep", exe);
        std::filesystem::permissions(exe, std::filesystem::perms::owner_all);
        std::string path = exe.string();
        char seconds[] = "30";
        char* argv[] = {path.data(), seconds, nullptr};
        if (posix_spawn(&m_pid, path.c_str(), nullptr, nullptr, argv, environ) != 0)
            m_pid = 0;
    }
    ~NamedChild()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = 0;
};

/// Waits until the child's process table entry carries its new program name (up to a minute: a
/// loaded machine may take seconds to run the child's exec).
void waitForName(ZQDetectApp& detector, const char* name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!detector.Running(name) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(ZQDetectApp, FindsProcessesByTheBeginningOfTheirNames)
{
    testkit::TempRoot root;
    NamedChild child(root.path(), "Sclutil_Probe_Program");
    ASSERT_GT(child.pid(), 0);
    ZQDetectApp detector;
    ASSERT_EQ(detector.ConnectComputer(nullptr), 1);
    detector.GetProcState(nullptr);
    waitForName(detector, "sclutil_probe");
    EXPECT_EQ(detector.Running("SCLUTIL_PROBE"), 1);
    // Longer than the kernel's short name: found by the program's file name.
    EXPECT_EQ(detector.Running("sclutil_probe_program"), 1);
    EXPECT_EQ(detector.Running("sclutil_probe_programX"), 0);
    EXPECT_EQ(detector.Running(""), 1); // an empty name matches the first process
}

TEST(ZQDetectApp, ReadsTheTableItIsGiven)
{
    testkit::TempRoot root;
    std::filesystem::path table = root / "proc";
    std::filesystem::create_directories(table / "12");
    std::filesystem::create_directories(table / "self");
    testkit::writeFile(table / "12" / "comm", "imgconv\n");
    testkit::writeFile(table / "self" / "comm", "pelix\n"); // not a process number
    ZQDetectApp detector;
    detector.setProcRoot(table);
    EXPECT_EQ(detector.ConnectComputer("ignored"), 1);
    EXPECT_EQ(detector.Running("IMGCONV"), 1);
    EXPECT_EQ(detector.Running("pelix"), 0);

    detector.setProcRoot(root / "missing");
    EXPECT_EQ(detector.ConnectComputer(nullptr), 0);
    EXPECT_EQ(detector.Running(""), 0);
}

TEST(ZQDetectApp, NoZQAppsRunSeesASuiteProgram)
{
    testkit::TempRoot root;
    NamedChild child(root.path(), "tavikx");
    ASSERT_GT(child.pid(), 0);
    ZQDetectApp detector;
    detector.ConnectComputer(nullptr);
    waitForName(detector, "tavikx");
    EXPECT_EQ(NoZQAppsRun(nullptr, 0, 0, 0, 0), 0);
}

} // namespace
