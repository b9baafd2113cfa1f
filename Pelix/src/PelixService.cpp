// PelixService.cpp -- process-wide state, the event log, service reports and the shutdown sequence.
#include <pelix/PelixService.h>

#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>

#include <os/NamedObjects.h>

#include <atomic>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_console{false};
std::atomic<bool> g_automation{false};
std::atomic<bool> g_shuttingDown{false};
// Shared by start and stop reports; each pending message takes the next number.
std::atomic<int> g_checkpoint{1};

std::mutex g_sinkLock;
std::function<void(const std::string&)> g_eventSink;

std::function<void()> g_restart;

// Guards g_stopper only while it is set or copied, never while it runs.
std::mutex g_stopperLock;
TaskStopper g_stopper;
std::vector<std::string> g_arguments;

std::unique_ptr<ZQStatus> g_status;

// Guards g_done; WaitShutdownDone sleeps on g_doneChanged with it.
std::mutex g_doneLock;
std::condition_variable g_doneChanged;
bool g_done = false;
// A negative value means that no console loop is registered, and WakeConsole then does nothing.
std::atomic<int> g_consoleWake{-1};

/// Marks the shutdown finished when the sequence leaves, whichever way it leaves.
struct ShutdownDone {
    ~ShutdownDone()
    {
        {
            // The lock is released before the notification, so a woken waiter does not run
            // straight into it.
            std::lock_guard<std::mutex> guard(g_doneLock);
            g_done = true;
        }
        g_doneChanged.notify_all();
    }
};

void restartProgram()
{
    // The pointers lead into g_arguments, which must stay unchanged until execv has read them.
    // execv needs the closing null and returns only on failure, so the log line below is reached
    // only then.
    std::vector<char*> argv;
    for (std::string& argument : g_arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The same process id goes on, so a service manager keeps following the restarted program.
    ::execv("/proc/self/exe", argv.data());
    LogEvent("Pelix():  Unable to start Pelix again");
}

bool notify(const std::string& message)
{
    // systemd names its socket in this variable. Without it there is no manager to tell, which
    // counts as success.
    const char* socketPath = std::getenv("NOTIFY_SOCKET");
    if (!socketPath || !socketPath[0])
        return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::size_t length = std::strlen(socketPath);
    // Leaves at least one zero byte after the path; a longer name is refused rather than cut.
    if (length >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath, length);
    if (address.sun_path[0] == '@')
        address.sun_path[0] = '\0'; // an abstract socket
    int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Only the used bytes are counted, because every byte within the length belongs to an abstract
    // socket's name, trailing zeros included.
    auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    bool sent = ::sendto(fd, message.data(), message.size(), MSG_NOSIGNAL,
                         reinterpret_cast<sockaddr*>(&address), size) == static_cast<ssize_t>(message.size());
    ::close(fd);
    return sent;
}

} // namespace

bool ConsoleMode()
{
    return g_console;
}

void SetConsoleMode(bool console)
{
    g_console = console;
}

bool AutomationMode()
{
    return g_automation;
}

void SetAutomationMode(bool automation)
{
    g_automation = automation;
}

// Recursive, so a thread that already holds it may call CreateStatusDb or DestroyStatusDb.
std::recursive_mutex& StatusDbLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The object remains owned by g_status, and the pointer is null before creation and after
// destruction. Hold StatusDbLock for as long as the pointer is used, since this function does not
// take it.
ZQStatus* StatusDb()
{
    return g_status.get();
}

bool CreateStatusDb()
{
    std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
    // nothrow turns a failed allocation into a null pointer, and so into a false result.
    g_status.reset(new (std::nothrow) ZQStatus());
    return g_status != nullptr;
}

// Closes the database before freeing it. A second call finds no object and changes nothing.
void DestroyStatusDb()
{
    std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
    if (g_status)
        g_status->Close();
    g_status.reset();
}

void SetEventLogSink(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> guard(g_sinkLock);
    g_eventSink = std::move(sink);
}

// Writes to the sink if one is set, otherwise to syslog and, in console mode, to stderr as well.
// With errno 2 and text "x" the line is "ZQPelixHost error: 2 x".
void LogEvent(const char* text)
{
    // Saved first because the calls below may change errno, and put back on both ways out so that
    // the caller can still read it.
    int error = errno;
    char head[64];
    std::snprintf(head, sizeof head, "%s error: %d", "ZQPelixHost", error);
    std::string line = std::string(head) + " " + (text ? text : "");
    {
        // The lock is held while the sink runs and is not recursive, so a sink must not call
        // LogEvent or SetEventLogSink.
        std::lock_guard<std::mutex> guard(g_sinkLock);
        if (g_eventSink) {
            g_eventSink(line);
            errno = error;
            return;
        }
    }
    ::openlog("ZQPelixHost", LOG_PID, LOG_DAEMON);
    ::syslog(LOG_ERR, "%s", line.c_str());
    if (g_console) {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
    errno = error;
}

void DebuggerOut(const char* text)
{
    if (g_console) {
        std::fputs(text ? text : "", stderr);
        std::fflush(stderr);
        return;
    }
    ::openlog("ZQPelixHost", LOG_PID, LOG_DAEMON);
    ::syslog(LOG_DEBUG, "%s", text ? text : "");
}

// Returns false only when the message could not be delivered, which Shutdown takes as a reason to
// stop early. In console mode nothing is sent and the result is true.
bool ReportServiceStatus(ServiceState state, int exitCode, int waitHint)
{
    if (g_console)
        return true;
    char message[160];
    switch (state) {
    case ServiceState::StartPending:
        // waitHint is in milliseconds and systemd expects microseconds: 3000 becomes 3000000.
        std::snprintf(message, sizeof message,
                      "STATUS=Start pending (checkpoint %d)\nEXTEND_TIMEOUT_USEC=%lld", g_checkpoint++,
                      static_cast<long long>(waitHint) * 1000);
        break;
    case ServiceState::Running:
        std::snprintf(message, sizeof message, "READY=1\nSTATUS=Running");
        break;
    case ServiceState::StopPending:
        std::snprintf(message, sizeof message, "STOPPING=1\nSTATUS=Stop pending (checkpoint %d)",
                      g_checkpoint++);
        break;
    case ServiceState::Stopped:
        std::snprintf(message, sizeof message, "STATUS=Stopped (exit code %d)", exitCode);
        break;
    }
    if (notify(message))
        return true;
    LogEvent("SetServiceStatus");
    return false;
}

// A handler set here takes the place of restartProgram when Shutdown is asked to restart.
void SetRestartHandler(std::function<void()> restart)
{
    g_restart = std::move(restart);
}

void SetProgramArguments(int argc, char** argv)
{
    g_arguments.assign(argv, argv + argc);
}

bool ShuttingDown()
{
    return g_shuttingDown;
}

// Both flags change under the lock, and afterwards Shutdown can run its sequence again.
void ResetShutdownState()
{
    std::lock_guard<std::mutex> guard(g_doneLock);
    g_done = false;
    g_shuttingDown = false;
}

void WaitShutdownDone()
{
    std::unique_lock<std::mutex> lock(g_doneLock);
    // Returns at once when no shutdown has begun; otherwise it waits for ShutdownDone.
    g_doneChanged.wait(lock, [] { return g_done || !g_shuttingDown; });
}

void SetConsoleWake(int fd)
{
    g_consoleWake = fd;
}

void WakeConsole()
{
    int fd = g_consoleWake;
    if (fd >= 0) {
        char byte = 1;
        (void)!::write(fd, &byte, 1);
    }
}

// Signals the named event that the service's main thread waits on; if the event does not exist,
// nothing happens.
void ServiceStop()
{
    os::NamedEvent event;
    if (!event.open("~$PelixShutdownEvent"))
        return;
    for (int i = 0; i < 11; ++i)
        event.set();
}

void SetTaskStopper(TaskStopper stop)
{
    std::lock_guard<std::mutex> guard(g_stopperLock);
    g_stopper = std::move(stop);
}

void ErrorShutdown(int code)
{
    ConsoleOut("Error number is %d.\n", code);
    Shutdown(code, 1);
}

// Returns 1 for a repeated call or a sequence broken off midway, 0 when the very first report
// fails, and otherwise the given code. A nonzero internal skips all reports to the service
// manager.
int Shutdown(int code, int internal)
{
    // The first caller goes on; any later one, on any thread, returns at once. The flag is taken
    // before the shutdown event is signalled below: the service's main thread wakes on that
    // event and calls here too, and both would stop and release the same tasks.
    if (g_shuttingDown.exchange(true))
        return 1;
    ShutdownDone done;
    CloseDebugLog();
    ServiceStop();
    // The console loop has nothing left to drive once the tasks go.
    WakeConsole();
    // Used directly between the steps and also handed to the task stopper. For an internal
    // shutdown it is always true.
    auto report = [internal] { return internal || ReportServiceStatus(ServiceState::StopPending, 0, 3000); };
    if (!report()) {
        // Nothing was stopped yet: a later stop may still go through the whole sequence.
        g_shuttingDown = false;
        return 0;
    }
    TraceText("Pelix():  Shutting down...\n");
    // Copied under the lock and run outside it, so the stopper may take its time without blocking
    // SetTaskStopper.
    TaskStopper stopTasks;
    {
        std::lock_guard<std::mutex> guard(g_stopperLock);
        stopTasks = g_stopper;
    }
    // Unlike the first failed report, a failure here leaves g_shuttingDown set, as tasks may
    // already be stopped; the status database also stays open.
    if (stopTasks && !stopTasks(report))
        return 1;
    if (g_automation)
        AutomationRelease();
    if (!report())
        return 1;
    // Released only after the stopper has succeeded.
    DestroyStatusDb();
    if (internal && code == kShutdownRestart) {
        if (g_restart)
            g_restart();
        else
            restartProgram();
        // Reached when the handler returns or execv fails, so a restart request never returns to
        // its caller.
        std::exit(0);
    }
    if (internal)
        return code;
    ReportServiceStatus(ServiceState::Stopped, 0, 3000);
    return code;
}
