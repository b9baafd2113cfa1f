// StartedTavik.h -- the run-control program started inside a window test as its main starts it:
// the application object's start-up with a command line, its frame, its document, its socket
// and its end-signal handler; the test binary's own application keeps running the event loop.
#pragma once

#include <tavikshell/MainFrame.h>
#include <tavikshell/TavikApp.h>

#include <platewise/PlateCatalogBox.h>
#include <ui/EndSignals.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

class StartedTavik {
public:
    StartedTavik() = default;
    StartedTavik(const StartedTavik&) = delete;
    StartedTavik& operator=(const StartedTavik&) = delete;
    ~StartedTavik() { stop(); }

    /// The start-up of `tavik args...`; false when the program refused to start.
    bool start(const std::vector<std::string>& args)
    {
        // Making an application object makes it the toolkit's current one; the test's stays.
        wxAppConsole* running = wxApp::GetInstance();
        m_app = std::make_unique<CTavikApp>();
        wxApp::SetInstance(running);
        if (!m_app->InitInstance(args))
            return false;
        m_frame = m_app->GetMainFrame();
        if (wxTheApp && m_frame)
            wxTheApp->SetTopWindow(m_frame);
        return m_frame != nullptr;
    }
    /// The main frame while it lives: null once it has been closed and deleted.
    CMainFrame* frame() const { return m_frame.get(); }
    CTavikApp* app() const { return m_app.get(); }

    /// Ends what start-up set up; the frame must be gone (closed, or destroyed and pumped).
    void stop()
    {
        if (!m_app)
            return;
        ui::setEndSignalHandler({});
        // The application object's end forgets the toolkit's current one: the test's stays.
        wxAppConsole* running = wxApp::GetInstance();
        m_app.reset();
        wxApp::SetInstance(running);
        CTavikApp::m_static_bAutomation = 0;
        CTavikApp::m_static_bRemoteControl = 0;
        CPlateCatalogBoxTavik::SetAutomation(0);
    }

private:
    std::unique_ptr<CTavikApp> m_app;
    wxWeakRef<CMainFrame> m_frame;
};
