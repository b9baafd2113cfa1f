// PelixEscsimTest.cpp -- the program pelix against the simulated instrument over a local SCSI port.
#include <os/Root.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

/// The simulated instrument on port 0 for the life of the object.
class Escsim {
public:
    Escsim()
    {
        char program[] = ESCSIM_PATH;
        char port[] = "--port";
        char zero[] = "0";
        char* argv[] = {program, port, zero, nullptr};
        EXPECT_EQ(::posix_spawn(&m_pid, program, nullptr, nullptr, argv, environ), 0);
        fs::path socket = os::runtimeDir() / "scsi" / "Scsi0";
        for (int i = 0; i < 1000 && !fs::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(fs::exists(socket));
    }
    ~Escsim()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
        }
    }

private:
    pid_t m_pid = -1;
};

} // namespace

TEST(PelixWithInstrument, ConsoleFindsTheScannerRunsTheTasksAndQuits)
{
    testkit::TempRoot root;
    Escsim instrument;
    std::string out;
    std::string pelix = (fs::path(CORVEX_BINARY_DIR) / "pelix").string();
    EXPECT_EQ(testkit::runTool("printf 'quit\\n' | " + pelix + " -debug 2>&1", &out), 0);
    EXPECT_EQ(out.find("ZQ Scanner NOT found"), std::string::npos) << out;
    for (const char* task : {"MultiCast", "PelixScl", "ZQTest", "WatchDog", "ZQProc", "PelixIPC", "ZQScan"}) {
        const char* init = std::string(task) == "ZQScan" ? "():  Init().\n" : "():  Init.\n";
        EXPECT_NE(out.find(std::string(task) + init), std::string::npos) << task;
        EXPECT_NE(out.find(std::string(task) + "():  Entry is down!\n"), std::string::npos) << task;
    }
    EXPECT_NE(out.find("Pelix():  Shutting down...\n"), std::string::npos);
}
