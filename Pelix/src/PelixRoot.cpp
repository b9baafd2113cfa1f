// PelixRoot.cpp -- start-up, the console loop and the service's run, and the console commands.
#include <pelix/PelixRecovery.h>
#include <pelix/PelixService.h>

#include <pelix/PelixConfig.h>
#include <pelix/PelixIPC.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixTasks.h>
#include <pelix/ZQScsi.h>

#include <os/NamedObjects.h>
#include <os/TextCase.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/SclUtil.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kDisplayName = "Corvex Pelix";

// The SCSI link's probe finds the instrument on the ports; tests put their own in its place.
int linkProbe()
{
    // The default probe, used until SetScannerProbe puts another in its place.
    return ScsiProbe();
}
void linkClose()
{
    ScsiClose();
}

// Root loads these pointers at the moment of each call, so a replacement made before Root reaches
// the probe takes effect. They are never null, because SetScannerProbe turns a null argument back
// into the default.
std::atomic<ScannerProbe> g_probe{linkProbe};
std::atomic<ScannerClose> g_close{linkClose};

// Written by the signal thread to end the console loop's wait on standard input.
int g_wakePipe[2] = {-1, -1};

/// Takes SIGINT, SIGHUP and SIGTERM on a thread of its own: every other thread has them blocked,
/// so the handling may print, log and signal events freely.
class SignalThread {
public:
    // The mask is set before the thread is made, because a new thread inherits its creator's mask.
    // That holds for the signal thread itself, where sigwait needs the signals blocked, and for
    // task threads that the constructing thread starts later.
    explicit SignalThread(bool console)
    {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGINT);
        sigaddset(&m_set, SIGHUP);
        sigaddset(&m_set, SIGTERM);
        sigaddset(&m_set, SIGUSR1); // ends this thread
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
        m_thread = std::thread([this, console] { run(console); });
    }
    ~SignalThread()
    {
        // SIGUSR1 is blocked in the target thread, so it stays pending if that thread is still
        // busy with a stop and is picked up by the next sigwait. The old mask comes back only
        // after the join, when nobody is left to take the signals.
        pthread_kill(m_thread.native_handle(), SIGUSR1);
        m_thread.join();
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    // Handles stop signals one after another until SIGUSR1 or a sigwait error ends it. WakeConsole
    // is needed because the blocked signals no longer interrupt the poll in readConsoleLine.
    void run(bool console)
    {
        for (;;) {
            int signal = 0;
            if (sigwait(&m_set, &signal) != 0 || signal == SIGUSR1)
                return;
            if (console) {
                std::printf("Stopping %s.\n", kDisplayName);
                std::fflush(stdout);
            } else {
                ReportServiceStatus(ServiceState::StopPending, 0, 0);
            }
            ServiceStop();
            WakeConsole();
        }
    }
    sigset_t m_set;
    sigset_t m_old;
    std::thread m_thread;
};

/// One line of standard input without its line end; false at the end of input or when a stop
/// signal came.
bool readConsoleLine(std::string& line)
{
    // Input is read one byte at a time, without buffering, so that a shell command started by
    // ConsoleCommand still finds the input that follows its own line.
    line.clear();
    for (;;) {
        // If the pipe could not be made its descriptor is -1, an entry that poll skips with
        // revents at 0.
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {g_wakePipe[0], POLLIN, 0}};
        int n = ::poll(fds, 2, -1);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (fds[1].revents)
            return false;
        char c;
        ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A last line without a line end is still delivered: input "quit" followed by end of file
        // gives true with "quit", and the next call gives false.
        if (got <= 0)
            return !line.empty();
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += c;
    }
}

// Pass the text without its full stop: the log takes it as it is, while the error output gets
// ".\n" added.
void logStop(const char* text)
{
    LogEvent(text);
    std::string out = std::string(text) + ".\n";
    ErrorOut(out.c_str());
}

} // namespace

void SetScannerProbe(ScannerProbe probe, ScannerClose close)
{
    g_probe = probe ? probe : linkProbe;
    g_close = close ? close : linkClose;
}

// Returns 0 to end the console loop and 1 to go on. ".abc" posts a type 25 request holding "abc"
// to the SCL task, and "QUIT" ends the loop, since case is folded for the comparison. The shell
// gets the untouched line, so file names keep their case; a null or empty line does nothing.
int ConsoleCommand(const char* line)
{
    std::string text = line ? line : "";
    if (!text.empty() && text[0] == '.') {
        if (!Tasks().scl.PostRequest(MakeRecord<SCAN_MSG>(25, text.c_str() + 1))) {
            TraceText("crash file is %s, line is %d.\n", "PelixUtils", __LINE__);
            Shutdown(kShutdownRefusedPost, 1);
        }
        return 1;
    }
    text = os::lowerAscii(text);
    if (text == "quit" || text == "exit" || text == "bye")
        return 0;
    // The console is the operator's own shell: other lines are shell commands by design.
    if (!text.empty())
        std::system(line);
    return 1;
}

// Brings the program up in stages: status database, instrument probe, scan task set-up, the other
// tasks' Init, then the threads. It then stays in the console loop or waits for the shutdown
// event, and leaves after the tasks have stopped. The result is 0 on every path, so failures show
// in the logs and in the reported service state.
int Root(int, char**, int console)
{
    ResetShutdownState();
    if (!AutomationInit()) {
        ConsoleOut("CoInitInterface failed.\n");
        return 0;
    }
    SetConsoleMode(console != 0);
    if (!console && !ReportServiceStatus(ServiceState::StartPending, 0, 3000))
        return 0;
    ScanMsgSeed(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));

    if (console && ::isatty(STDOUT_FILENO)) {
        // Title and colour only where a terminal shows them.
        std::printf("\033]0;Corvex Pelix %s %s\007\033[93m", "3.1", "(Build 3.1.0206.1300)");
        std::fflush(stdout);
    }

    // Message boxes of a service have nobody to answer them: they go to the log and never wait.
    ui::MessageBoxHandler previousBoxes;
    if (!console)
        previousBoxes = ui::setMessageBoxHandler([](std::string_view text, unsigned) {
            LogEvent(std::string(text).c_str());
            return IDOK;
        });

    os::NamedEvent shutdownEvent;
    if (!shutdownEvent.create("~$PelixShutdownEvent", false, true)) {
        logStop("Root:  unable to create shutdown event");
        CloseDebugLog();
        return 0;
    }
    // Clears any earlier signal, so the check after the tasks have started sees just a stop
    // requested from here on.
    shutdownEvent.reset();

    // A negative nice value raises the priority and usually needs privilege; without it start-up
    // goes on at the normal priority.
    if (::setpriority(PRIO_PROCESS, 0, -5) != 0)
        logStop("Root:  Unable to set process priority");
    if (!console)
        ReportServiceStatus(ServiceState::StartPending, 0, 3000);
    InitInstrumentIds();
    CommLogCreate();
    // Done before any task runs, so finishing old runs cannot overlap with the opening of a new
    // one.
    RecoverInterruptedRuns();

    if (!CreateStatusDb()) {
        shutdownEvent.set();
        shutdownEvent.close();
        LogEvent("Failed creating online database");
        CloseDebugLog();
        CommLogRelease();
        if (!console)
            ui::setMessageBoxHandler(previousBoxes);
        return 0;
    }
    {
        std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
        if (!StatusDb()->Create()) {
            Shutdown(5, 1);
            shutdownEvent.close();
            return 0;
        }
    }
    if (!console)
        ReportServiceStatus(ServiceState::StartPending, 0, 3000);

    if (!g_probe.load()()) {
        shutdownEvent.set();
        shutdownEvent.close();
        DestroyStatusDb();
        LogEvent("ZQ Scanner NOT found.  Assure ZQ Scanner comes up before Datavane.");
        if (!console)
            ReportServiceStatus(ServiceState::Stopped, 0, 0);
        g_close.load()();
        CloseDebugLog();
        CommLogRelease();
        if (!console)
            ui::setMessageBoxHandler(previousBoxes);
        return 0;
    }

    PelixTasks& tasks = Tasks();
    if (!tasks.scan.InitScan()) {
        TraceText("ZQScan::Init() failed.  Pelix down.\n");
        shutdownEvent.set();
        shutdownEvent.close();
        DestroyStatusDb();
        tasks.scan.Release();
        CloseDebugLog();
        return 0;
    }
    // Every Init comes before the first Start, so no running task meets another that has not been
    // set up.
    tasks.multiCast.Init();
    tasks.scl.Init();
    tasks.test.Init();
    tasks.watchDog.Init();
    tasks.proc.Init();
    tasks.ipc->Init();
    if (!console)
        ReportServiceStatus(ServiceState::StartPending, 0, 3000);

    {
        // Threads started from here on inherit the blocked stop signals.
        SignalThread signals(console != 0);
        // O_CLOEXEC keeps the pipe out of the shell commands that the console starts.
        if (::pipe2(g_wakePipe, O_CLOEXEC) != 0)
            g_wakePipe[0] = g_wakePipe[1] = -1;
        SetConsoleWake(g_wakePipe[1]);

        struct Start {
            PelixTask* task;
            int priority;
        };
        // multiCast, scl and proc start ahead of scan, which posts packets to all three.
        for (Start s :
             {Start{&tasks.multiCast, kPriorityNormal}, Start{&tasks.scl, kPriorityNormal},
              Start{&tasks.proc, kPriorityHighest}, Start{&tasks.scan, kPriorityHighest},
              Start{&tasks.watchDog, kPriorityLowest}, Start{tasks.ipc.get(), kPriorityBelowNormal}}) {
            s.task->Start();
            s.task->SetTaskPriority(s.priority);
        }

        // A stop may already have come while the tasks were starting; the zero wait looks without
        // blocking, and the test task and the console loop are then skipped.
        if (console && shutdownEvent.wait(0) == os::WaitStatus::Signaled) {
            Shutdown(kShutdownNormal, 1);
        } else {
            tasks.test.Start();
            tasks.test.SetTaskPriority(kPriorityBelowNormal);
            if (console) {
                std::string line;
                // Ends on a quit word, at the end of input, or when the signal thread writes to
                // the wake pipe.
                while (readConsoleLine(line) && ConsoleCommand(line.c_str())) { }
                Shutdown(kShutdownNormal, 1);
            } else if (ReportServiceStatus(ServiceState::Running, 0, 0)) {
                shutdownEvent.wait();
                Shutdown(kShutdownNormal, 0);
                WaitShutdownDone();
                ReportServiceStatus(ServiceState::Stopped, 0, 0);
            }
        }
        // A shutdown that a task began may still be stopping the others.
        WaitShutdownDone();
        // The write end is withdrawn before it is closed: the signal thread is still alive here,
        // and a late signal must not use a descriptor number that may since belong to another
        // file.
        SetConsoleWake(-1);
        for (int& fd : g_wakePipe) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
    // The link is closed last, after the wait above, because the scan task sends and receives on
    // it until it ends.
    g_close.load()();
    shutdownEvent.close();
    CommLogRelease();
    if (!console)
        ui::setMessageBoxHandler(previousBoxes);
    return 0;
}
