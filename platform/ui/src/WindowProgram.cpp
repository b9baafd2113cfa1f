// WindowProgram.cpp -- the display check and the toolkit's run for every window program.
#include <ui/WindowProgram.h>

#include <ui/Commands.h>
#include <ui/MessageBox.h>

#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

namespace ui {

namespace {

struct CloseDisplay {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

// The connection that found the display stays open until the toolkit has opened its own. An X
// server that resets when its last client leaves (xvfb-run's does) would otherwise be resetting
// just as the toolkit connects, and the toolkit's start would fail on a live display.
std::unique_ptr<Display, CloseDisplay>& probe()
{
    static std::unique_ptr<Display, CloseDisplay> connection;
    return connection;
}

// What the toolkit logs while it starts. Its own sink for that time would be its window log,
// since the application object exists before the toolkit starts: a sink that, when the start
// fails, shows its lines in a message box, which needs the display the toolkit just failed to
// open, so that the program dies in the toolkit with a trap. This one keeps the first error.
class StartLog : public wxLog {
public:
    std::string reason() const { return m_reason.empty() ? "no reason given" : m_reason; }
    void Flush() override { }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning && m_reason.empty())
            m_reason = text.utf8_string();
    }

private:
    std::string m_reason;
};

// The toolkit's entry function, with its start logged to StartLog: on success the toolkit deletes
// that sink and makes its window log on demand; on failure the sink's reason is the line said.
int runStarted(std::string_view program, int argc, char** argv)
{
    const std::unique_ptr<wxLog> before(wxLog::SetActiveTarget(new StartLog)); // the toolkit owns the sink
    const bool started = wxEntryStart(argc, argv);
    probe().reset();
    if (!started) {
        const std::unique_ptr<wxLog> log(wxLog::SetActiveTarget(nullptr));
        const auto* startLog = dynamic_cast<const StartLog*>(log.get());
        const std::string line = std::string(program) + ": the window toolkit did not start: " +
                                 (startLog ? startLog->reason() : std::string("no reason given")) + "\n";
        std::fputs(line.c_str(), stderr);
        return 1;
    }
    struct Cleanup {
        ~Cleanup() { wxEntryCleanup(); }
    } cleanup;
    try {
        if (!wxTheApp->CallOnInit())
            return 1; // the application refused to start; its exit is not called, as the toolkit does
        struct Exit {
            ~Exit() { wxTheApp->OnExit(); }
        } exit;
        return wxTheApp->OnRun();
    } catch (...) {
        wxTheApp->OnUnhandledException();
        return 1;
    }
}

// The socket of a local display (":0", ":1.0", "unix:2"), empty for any other.
std::string localServerSocket(std::string_view display)
{
    if (display.starts_with("unix:"))
        display.remove_prefix(4);
    if (!display.starts_with(':'))
        return {};
    display.remove_prefix(1);
    const std::string_view number = display.substr(0, display.find('.'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return {};
    return "/tmp/.X11-unix/X" + std::string(number);
}

} // namespace

bool displayReachable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    // The toolkit, started without a display, prints several lines and may stop the program with
    // a trap; one connection of our own answers the question quietly first.
    if (probe())
        return true;
    // A local server that resets when its last client leaves refuses connections for a moment
    // while it does: a program started just after another one ended would find no display. While
    // the server's socket is there, the server is, so a refusal is tried again for a while.
    const std::string socket = localServerSocket(name);
    for (int attempt = 0;; ++attempt) {
        probe().reset(XOpenDisplay(name));
        std::error_code error;
        if (probe() || attempt == 40 || socket.empty() || !std::filesystem::exists(socket, error))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return probe() != nullptr;
}

bool requireDisplay(std::string_view program)
{
    if (displayReachable())
        return true;
    const std::string line =
        std::string(program) + ": needs a display: set DISPLAY or run it under xvfb-run\n";
    std::fputs(line.c_str(), stderr);
    return false;
}

int runWindowProgram(std::string_view program, std::unique_ptr<wxApp> app, int argc, char** argv)
{
    if (!requireDisplay(program))
        return 1;
    // The desktop's settings store (the file chooser keeps its view settings there) is reached
    // over the session bus. Without one (a bare X server, a service's session) every change it
    // saves fails with a warning line: the settings are then kept in memory for the run.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        ::setenv("GSETTINGS_BACKEND", "memory", 0);
    installWxMessageBoxes();
    wxApp::SetInstance(app.release()); // the toolkit owns and deletes it
    const int status = runStarted(program, argc, argv);
    // Boxes asked for after the toolkit has gone (destructors of static objects) print again.
    setMessageBoxHandler({});
    return status;
}

} // namespace ui
