// TavikApp.cpp -- start-up and the single running copy.
#include <tavikshell/TavikApp.h>

#include <tavikshell/MainFrame.h>
#include <tavikcore/TavikCommandLine.h>
#include <tavikcore/TavikDoc.h>

#include <os/NamedObjects.h>
#include <platewise/PlateCatalogBox.h>
#include <ui/EndSignals.h>
#include <platewise/SplashWnd.h>
#include <ui/MessageBox.h>

namespace {

constexpr int kHandOverTimeoutMs = 500;

/// Held while start-up runs; released on every way out.
class StartingLock {
public:
    StartingLock()
    {
        if (m_mutex.create(CTavikApp::kStartingMutex))
            m_held = m_mutex.wait() != os::WaitStatus::Timeout;
    }
    ~StartingLock()
    {
        if (m_held)
            m_mutex.release();
    }
    StartingLock(const StartingLock&) = delete;
    StartingLock& operator=(const StartingLock&) = delete;

private:
    os::NamedMutex m_mutex;
    bool m_held = false;
};

std::string joined(const std::vector<std::string>& args)
{
    std::string line;
    for (const std::string& arg : args)
        line += (line.empty() ? "" : " ") + arg;
    return line;
}

} // namespace

CTavikApp::CTavikApp() = default;
CTavikApp::~CTavikApp() = default;

std::filesystem::path CTavikApp::WindowClassPath()
{
    return os::InstanceSocket::PathOf("tavik", kWindowClass);
}

BOOL CTavikApp::HandOverCommandLine(const std::string& commandLine)
{
    if (commandLine.empty())
        return FALSE;
    const std::string request =
        tavik::encodeLaterStartRequest({tavik::LaterStartRequest::kOpen, commandLine});
    return os::InstanceSocket::Send(WindowClassPath(), request, kHandOverTimeoutMs).value_or(false) ? TRUE
                                                                                                    : FALSE;
}

bool CTavikApp::AnswerLaterStart(std::string_view message)
{
    // A handed-over command line is not taken: the later start then asks to raise.
    if (!tavik::acceptsLaterStart(tavik::readLaterStartRequest(message)))
        return false;
    CallAfter([this] {
        if (!m_frame)
            return;
        m_frame->Iconize(false);
        m_frame->Show();
        m_frame->Raise();
    });
    return true;
}

bool CTavikApp::OnInit()
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    return InitInstance(args) != FALSE;
}

BOOL CTavikApp::InitInstance(const std::vector<std::string>& args)
{
    StartingLock starting;
    // A running copy keeps the instrument: the later start hands it its command line or brings
    // its window forward, and ends without a message.
    if (os::InstanceSocket::IsRunning(WindowClassPath())) {
        s_startedElsewhere = true;
        if (!HandOverCommandLine(joined(args)))
            os::InstanceSocket::Send(WindowClassPath(),
                                     tavik::encodeLaterStartRequest({tavik::LaterStartRequest::kRaise, {}}),
                                     kHandOverTimeoutMs);
        return FALSE;
    }

    const tavik::TavikCommandLine line = tavik::parseTavikCommandLine(args);
    for (const std::string& message : line.messages)
        AfxMessageBox(message.c_str(), MB_OK);
    if (line.bad) {
        m_static_bBadCommandLine = 1;
        return FALSE;
    }
    if (line.automation) {
        m_static_bAutomation = 1;
        m_static_bRemoteControl = 1;
        CPlateCatalogBoxTavik::SetAutomation(1);
    }

    // The start-up picture shows while the frame starts; a key or click ends it sooner.
    CSplashWnd::EnableSplashScreen(TRUE);
    // The plate set-up then tells this program's main window of a plate or run it removes.
    CPlateCatalogBoxTavik::SetIsLinkedToTheTavik();
    m_document = std::make_unique<CTavikDoc>();
    auto* frame = new CMainFrame(m_document.get());
    if (frame->OnCreate() != 0) {
        frame->Destroy();
        return FALSE;
    }
    m_frame = frame;
    SetTopWindow(frame);
    frame->Show();
    // Shown: the scan controller link may post to it from here on.
    frame->ActivateLink();
    if (!frame->CompleteStartup()) {
        m_frame = nullptr;
        frame->Destroy();
        return FALSE;
    }

    m_instance = std::make_unique<os::InstanceSocket>();
    m_instance->Listen(WindowClassPath(),
                       [this](std::string_view message) { return AnswerLaterStart(message); });
    // Asked to end by a signal (a controlling script, a logout), the program closes as if told
    // to without questions, so its sockets and the remote server end with it.
    ui::setEndSignalHandler([this] {
        if (m_frame)
            m_frame->Close(true);
    });
    return TRUE;
}

int CTavikApp::OnExit()
{
    // No later start may reach a program that is going away.
    m_instance.reset();
    m_document.reset();
    return wxApp::OnExit();
}
