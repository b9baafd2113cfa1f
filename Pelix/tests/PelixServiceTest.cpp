// PelixServiceTest.cpp -- start-up with a stand-in scanner, the pipe server seen by clients, the
// console loop, shutdown, and the program's options run as a separate process.
#include <pelix/PelixIPC.h>
#include <pelix/PelixService.h>
#include <pelix/PelixTasks.h>

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanlinkClient.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Stands in for the hardware search: 1 counts as found, so start-up goes on without an instrument.
int scannerFound()
{
    return 1;
}

/// Runs Root in console mode on a thread, with standard input from a pipe the test writes.
class ConsoleRun {
public:
    // Must be built after the TempRoot, since the configuration file goes to its folder. Standard
    // input, the probe, the registry and the file are all set before the thread starts, because
    // Root may need them at once.
    ConsoleRun()
    {
        EXPECT_EQ(::pipe(m_input), 0);
        // The old standard input is kept before dup2 replaces it; a value of 0 or more also tells
        // restore that there is something to undo.
        m_savedStdin = ::dup(STDIN_FILENO);
        ::dup2(m_input[0], STDIN_FILENO);
        SetScannerProbe(scannerFound, nullptr);
        // The scan task starts only with the instrument's configuration list in place.
        const std::string key = std::string(kRegstoreRoot) + "\\Corvex";
        os::Registry::setString(key, "FirmwarePath", os::rootDir().string());
        os::Registry::setString(key, "ConfigFile", "ESConfig.txt");
        testkit::writeFile(os::rootDir() / "ESConfig.txt", "");
        m_thread = std::thread([] { Root(0, nullptr, 1); });
    }
    ~ConsoleRun() { finish(); }
    /// Waits for Root to return without typing anything.
    void waitForEnd()
    {
        m_thread.join();
        restore();
    }
    void type(const std::string& line)
    {
        EXPECT_EQ(::write(m_input[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
    }
    void finish()
    {
        // A thread joined before is left alone, so finish may be called by hand and again by the
        // destructor.
        if (!m_thread.joinable())
            return;
        // "quit" makes ConsoleCommand return 0, which ends the loop. Standard input is put back
        // only after the join, because Root reads from the pipe until then.
        type("quit\n");
        m_thread.join();
        restore();
    }
    void restore()
    {
        if (m_savedStdin < 0)
            return;
        ::dup2(m_savedStdin, STDIN_FILENO);
        ::close(m_savedStdin);
        ::close(m_input[0]);
        ::close(m_input[1]);
        // The -1 turns a second call into nothing; without it the same descriptor numbers would be
        // closed again, perhaps after something else got them.
        m_savedStdin = -1;
        SetScannerProbe(nullptr, nullptr);
    }

private:
    int m_input[2] = {-1, -1};
    int m_savedStdin = -1;
    std::thread m_thread;
};

/// Polls until done, up to a minute: a loaded machine may take seconds where an idle one takes
/// milliseconds, and a passing test leaves as soon as it sees the condition.
bool waitFor(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(5ms);
    }
    // The condition may have come true during the last sleep, so it gets one more try after the
    // deadline.
    return done();
}

std::size_t position(const std::string& text, const std::string& part)
{
    // A missing part is reported without ending the test. The npos returned is the largest offset,
    // so the next order check that compares against it fails as well.
    std::size_t at = text.find(part);
    EXPECT_NE(at, std::string::npos) << "missing: " << part;
    return at;
}

} // namespace

TEST(PelixService, ConsoleRunServesThePipeAndShutsDownInOrder)
{
    testkit::TempRoot root;
    std::vector<std::string> events;
    SetEventLogSink([&](const std::string& line) { events.push_back(line); });
    testing::internal::CaptureStdout();
    {
        ConsoleRun run;
        ScanlinkClient client;
        // The server starts on Root's thread, so the first attempts may come before its socket
        // exists.
        ASSERT_TRUE(waitFor([&] { return client.Connect(); }));

        SCAN_MSG reply;
        // Message 69 is answered with status 64, while the later requests 52 and 25 get 66. The
        // replies to 69 and 52 are also checked to carry the id of the request.
        ASSERT_TRUE(client.Exchange(SCAN_MSG(69, "x"), reply, 5000));
        EXPECT_EQ(reply.id, 69u);
        EXPECT_EQ(reply.status, 64u);

        // A short request is padded with zeros; the reply is a whole record.
        std::array<std::byte, 10> shortRequest{};
        // The id takes the first four bytes, little-endian, and the other six stay zero.
        os::storeLE32(shortRequest, 0, 52);
        ASSERT_TRUE(client.Send(shortRequest));
        ASSERT_TRUE(client.Receive(reply, 5000));
        EXPECT_EQ(reply.id, 52u);
        EXPECT_EQ(reply.status, 66u);

        // An SCL text line is accepted and queued for the SCL task as a copy.
        ASSERT_TRUE(client.Exchange(SCAN_MSG(25, "NODE SCAN"), reply, 5000));
        EXPECT_EQ(reply.status, 66u);

        // Ten clients are served; the eleventh waits until one of them leaves.
        std::vector<std::unique_ptr<ScanlinkClient>> others;
        // With the first client these make ten. The exchange proves that the server has taken each
        // one on, which a successful Connect alone does not.
        for (int i = 0; i < 9; ++i) {
            others.push_back(std::make_unique<ScanlinkClient>());
            ASSERT_TRUE(others.back()->Connect());
            ASSERT_TRUE(others.back()->Exchange(SCAN_MSG(69), reply, 5000)) << i;
        }
        ScanlinkClient eleventh;
        ASSERT_TRUE(eleventh.Connect());
        // Connect succeeds because the system queues the connection, but nobody answers yet. The
        // request already sent stays in the socket, so after a client leaves the reply arrives
        // with Receive alone, without a second send.
        EXPECT_FALSE(eleventh.Exchange(SCAN_MSG(69), reply, 300));
        EXPECT_EQ(Tasks().ipc->Clients(), 10);
        others.front()->Close();
        EXPECT_TRUE(eleventh.Receive(reply, 5000));
        EXPECT_EQ(reply.status, 64u);

        // A message longer than a record is a failed read: the client is dropped.
        std::vector<std::byte> tooLong(1100);
        ASSERT_TRUE(eleventh.Send(tooLong));
        EXPECT_FALSE(eleventh.Receive(reply, 1000));
        // One of ten left and the eleventh took its place, so the count was ten again; dropping it
        // leaves nine.
        EXPECT_TRUE(waitFor([] { return Tasks().ipc->Clients() == 9; }));

        // A second server finds the channel taken and says so.
        SetConsoleMode(false);
        // Console mode is off while the second server runs, and its failure is looked for in the
        // event log below. The mode is on again before the console is used.
        PelixIPC second(Tasks().LinksForIpc());
        second.Init();
        second.Start();
        EXPECT_TRUE(waitFor([&] { return !second.Running(); }));
        second.Release();
        SetConsoleMode(true);

        run.type(".stoprun\n");
        run.finish();
        EXPECT_EQ(Shutdown(kShutdownNormal, 1), 1) << "a second shutdown does nothing";
    }
    std::string out = testing::internal::GetCapturedStdout();
    SetEventLogSink(nullptr);
    for (const char* task : {"MultiCast", "PelixScl", "ZQTest", "WatchDog", "ZQProc", "PelixIPC"})
        position(out, std::string(task) + "():  Init.\n");
    position(out, "ZQScan():  Init().\n");
    position(out, "PelixIPC():  Start.\n");
    position(out, "PelixIPC():  ignore msg 69.\n");
    std::size_t down = position(out, "Pelix():  Shutting down...\n");
    // Stop order: test, SCL, scan, data-file, watchdog, multicast, pipe server.
    std::size_t last = down;
    for (const char* task : {"ZQTest", "PelixScl", "ZQScan", "ZQProc", "WatchDog", "MultiCast", "PelixIPC"}) {
        std::size_t at = position(out, std::string(task) + "():  Entry is down!\n");
        EXPECT_GT(at, last) << task;
        last = at;
    }
    bool channelText = false;
    for (const std::string& line : events)
        channelText = channelText || line.find("Failed opening communication channel") != std::string::npos;
    EXPECT_TRUE(channelText);
    EXPECT_FALSE(fs::exists(ScanlinkPipePath())) << "the server removes its socket";
}

TEST(PelixService, RestartAndStaleSocket)
{
    testkit::TempRoot root;
    // A socket left by a server that died is removed before binding.
    fs::create_directories(ScanlinkPipePath().parent_path());
    // An ordinary file is enough here, since bind fails on a path that exists, whatever is there.
    testkit::writeFile(ScanlinkPipePath(), "");
    int restarts = 0;
    SetRestartHandler([&] {
        ++restarts;
        throw 1; // leave Shutdown before it ends the process
    });
    testing::internal::CaptureStdout();
    {
        ConsoleRun run;
        ScanlinkClient client;
        ASSERT_TRUE(waitFor([&] { return client.Connect(); }));
        // The int thrown by the handler comes out of Shutdown on this thread. Root's thread is
        // still to be joined, so finish types "quit" and waits for it.
        EXPECT_THROW(Shutdown(kShutdownRestart, 1), int);
        run.finish();
    }
    testing::internal::GetCapturedStdout();
    SetRestartHandler(nullptr);
    EXPECT_EQ(restarts, 1);
}

TEST(PelixService, ATaskThatShutsTheServiceDownEndsTheConsoleLoop)
{
    testkit::TempRoot root;
    testing::internal::CaptureStdout();
    {
        ConsoleRun run;
        ScanlinkClient client;
        ASSERT_TRUE(waitFor([&] { return client.Connect(); }));
        std::thread([] { Shutdown(kShutdownRefusedPost, 1); }).join();
        // No "quit" is typed: the loop ends by itself once the tasks are gone.
        run.waitForEnd();
    }
    std::string out = testing::internal::GetCapturedStdout();
    position(out, "Pelix():  Shutting down...\n");
    position(out, "PelixIPC():  Entry is down!\n");
}

TEST(PelixService, AStopThatCannotBeReportedLeavesTheShutdownToALaterStop)
{
    testkit::TempRoot root;
    // An earlier test in this process may have left the flag set, and the check below that it is
    // clear would then fail whatever Shutdown does.
    ResetShutdownState();
    std::vector<std::string> events;
    SetEventLogSink([&](const std::string& line) { events.push_back(line); });
    const bool console = ConsoleMode();
    SetConsoleMode(false);
    // A service manager's socket that nobody serves: the stop-pending report fails.
    ::setenv("NOTIFY_SOCKET", (root / "nobody").c_str(), 1);
    testing::internal::CaptureStdout();
    Shutdown(kShutdownNormal, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    ::unsetenv("NOTIFY_SOCKET");
    SetConsoleMode(console);
    SetEventLogSink(nullptr);
    EXPECT_FALSE(ShuttingDown()) << "the next stop goes through";
    EXPECT_EQ(out.find("Shutting down"), std::string::npos) << out;
    ASSERT_FALSE(events.empty());
    EXPECT_NE(events.back().find("SetServiceStatus"), std::string::npos) << events.back();
}

TEST(PelixService, ConsoleCommands)
{
    testkit::TempRoot root;
    testing::internal::CaptureStdout();
    Tasks().scl.Init();
    struct Case {
        const char* line;
        int result;
    };
    // 0 ends the console loop and 1 keeps it going. Exit and BYE show that upper and lower case do
    // not matter, and an empty line is no end.
    for (Case c : {Case{"quit", 0}, Case{"exit", 0}, Case{"Exit", 0}, Case{"BYE", 0}, Case{"", 1},
                   Case{"true", 1}, Case{".stoprun", 1}}) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ConsoleCommand(c.line), c.result);
    }
    QMSG msg;
    // ".stoprun" arrives without its dot as message 25. It is the first message in the queue, so
    // the lines tried before it put nothing there.
    ASSERT_TRUE(Tasks().scl.RequestQueue()->Dequeue(msg, 0));
    EXPECT_EQ(msg.id, 25u);
    ASSERT_NE(msg.Get<SCAN_MSG>(), nullptr);
    EXPECT_EQ(ScanMsgText(*msg.Get<SCAN_MSG>()), "stoprun");
    Tasks().scl.Release();
    testing::internal::GetCapturedStdout();
}

namespace {

std::string pelix()
{
    return (fs::path(CORVEX_BINARY_DIR) / "pelix").string();
}

/// Runs the program with its standard error folded into the output.
int runPelix(const std::string& arguments, std::string* output)
{
    // Reading /dev/null gives end of file at once, so the program cannot sit waiting for someone
    // to type.
    return testkit::runTool(pelix() + " " + arguments + " 2>&1 </dev/null", output);
}

} // namespace

TEST(PelixProgram, WithoutAnInstrumentTheConsoleEndsWithScannerNotFound)
{
    testkit::TempRoot root;
    std::string out;
    // Not finding a scanner still gives exit status 0. In the next check, rfind with start 0
    // matches only at the very beginning, so nothing may be printed before that line.
    EXPECT_EQ(runPelix("-debug", &out), 0);
    EXPECT_EQ(out.rfind("Debugging Corvex Pelix.\n", 0), 0u) << out;
    EXPECT_NE(out.find("ZQ Scanner NOT found.  Assure ZQ Scanner comes up before Datavane."),
              std::string::npos);

    EXPECT_EQ(runPelix("-install -debug", &out), 0);
    EXPECT_EQ(out.rfind("Debugging Corvex Pelix.\n", 0), 0u) << "debug wins over install";

    // A console instance that runs already ends the second at once.
    os::NamedEvent started;
    // The event must stay alive during the run below, since the second instance recognises the
    // first by it. Not even the "Debugging" line is printed then.
    ASSERT_TRUE(started.create("Event: Pelix Started", true, false));
    EXPECT_EQ(runPelix("/DEBUG", &out), 0);
    EXPECT_EQ(out, "");
}

TEST(PelixProgram, OptionsUsageAndServiceUnit)
{
    testkit::TempRoot root;
    std::string usage = "Pelix -install          to install the service\n"
                        "Pelix -remove           to remove the service\n"
                        "Pelix -debug <params>   to run as a console app for debugging\n"
                        "Pelix -auto <params>    to run in automation mode.\n";
    std::string out;
    runPelix("-?", &out);
    EXPECT_EQ(out, usage);
    // Help wins over install: the output is exactly the usage text, with no word of an
    // installation.
    runPelix("/HELP -install", &out);
    EXPECT_EQ(out, usage);

    std::string config = (root / "config").string();
    // The unit file goes under the config folder named here, so the test leaves the user's own
    // systemd folder alone.
    std::string env = "XDG_CONFIG_HOME=" + config + " ";
    // Only the install is carried out; the remove after it on the same command line has no effect.
    testkit::runTool(env + pelix() + " -install -remove 2>&1", &out);
    EXPECT_EQ(out, "Corvex Pelix installed.\n");
    fs::path unit = fs::path(config) / "systemd/user/ZQPelixHost.service";
    std::string text = testkit::readFile(unit);
    EXPECT_NE(text.find("Description=Corvex Pelix\n"), std::string::npos);
    EXPECT_NE(text.find("Type=notify\n"), std::string::npos);
    EXPECT_NE(text.find("ExecStart=\"" + fs::canonical(pelix()).string() + "\"\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Environment=\"CORVEX_ROOT=" + root.path().string()), std::string::npos);
    EXPECT_NE(text.find("WantedBy=default.target\n"), std::string::npos);
    if (testkit::haveTool("systemd-analyze")) {
        std::string verify;
        // A user manager's runtime folder of our own, so the check needs no running session.
        fs::create_directories(root / "xdg");
        int status = testkit::runTool("XDG_RUNTIME_DIR=" + (root / "xdg").string() +
                                          " systemd-analyze --user verify " + unit.string() + " 2>&1",
                                      &verify);
        EXPECT_EQ(status, 0) << verify;
    }
    testkit::runTool(env + pelix() + " -install 2>&1", &out);
    EXPECT_EQ(out.rfind("CreateService failed - ", 0), 0u) << out;
    testkit::runTool(env + pelix() + " -remove 2>&1", &out);
    EXPECT_EQ(out.substr(out.size() - std::string("Corvex Pelix removed.\n").size()),
              "Corvex Pelix removed.\n");
    EXPECT_FALSE(fs::exists(unit));
    testkit::runTool(env + pelix() + " -remove 2>&1", &out);
    EXPECT_EQ(out.rfind("OpenService failed - ", 0), 0u) << out;

    // With an ordinary file as config folder no folder can be made under it, which makes the
    // install fail early.
    testkit::writeFile(root / "file", "x");
    testkit::runTool("XDG_CONFIG_HOME=" + (root / "file").string() + " " + pelix() + " -install 2>&1", &out);
    EXPECT_EQ(out.rfind("OpenSCManager failed - ", 0), 0u) << out;
}

TEST(PelixProgram, TheServiceReportsToTheServiceManagerSocket)
{
    testkit::TempRoot root;
    std::string socketPath = (root / "notify").string();
    // Bound before the program starts, the socket holds the reports until they are read. Datagrams
    // keep their borders, so one recv returns one report.
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string out;
    testkit::runTool("NOTIFY_SOCKET=" + socketPath + " " + pelix() + " 2>&1 </dev/null", &out);
    EXPECT_NE(
        out.find("StartServiceCtrlDispatcher being called.\nThis may take several seconds.  Please wait.\n"),
        std::string::npos)
        << out;
    std::vector<std::string> reports;
    char buffer[512];
    ssize_t n;
    // The program has ended by now, so its reports are already waiting. MSG_DONTWAIT makes recv
    // return -1 on the empty socket, and the loop ends instead of blocking.
    while ((n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
        reports.emplace_back(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.front().rfind("STATUS=Start pending", 0), 0u) << reports.front();
    EXPECT_EQ(reports.back().rfind("STATUS=Stopped", 0), 0u) << reports.back();
}
