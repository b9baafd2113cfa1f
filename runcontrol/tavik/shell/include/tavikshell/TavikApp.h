// TavikApp.h -- the run-control program's application object: one running copy per user (a
// later start brings that copy's window forward and ends), the /A flag, the run document and the
// main frame.
#pragma once

#include <os/InstanceSocket.h>
#include <ui/Types.h>

#include <wx/app.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class CTavikDoc;

class CTavikApp : public wxApp {
public:
    /// The mutex that makes two starts at the same moment pass start-up one after the other.
    static constexpr const char* kStartingMutex = "Corvex Tavik Program's Starting";
    /// The main frame's window class, which a later start looks for.
    static constexpr const char* kWindowClass = "TavikClass";

    static inline int m_static_bBadCommandLine = 0;
    static inline int m_static_bAutomation = 0;
    static inline int m_static_bRemoteControl = 0;
    /// Set when this start found a running copy and left the work to it (a normal end).
    static inline bool s_startedElsewhere = false;

    CTavikApp();
    ~CTavikApp() override;

    bool OnInit() override;
    int OnExit() override;

    /// The start-up after the running-copy test, for `args` (without the program's name): FALSE
    /// when the command line or the frame refused to start.
    BOOL InitInstance(const std::vector<std::string>& args);
    /// The socket of the running copy's window class.
    static std::filesystem::path WindowClassPath();
    /// Offers `commandLine` to the running copy; TRUE when it took it.
    static BOOL HandOverCommandLine(const std::string& commandLine);
    /// What the running copy answers a later start: it brings its window forward and takes no
    /// command line.
    bool AnswerLaterStart(std::string_view message);

    CMainFrame* GetMainFrame() const { return m_frame.get(); }
    CTavikDoc* GetDocument() const { return m_document.get(); }

private:
    std::unique_ptr<CTavikDoc> m_document;
    wxWeakRef<CMainFrame> m_frame;
    std::unique_ptr<os::InstanceSocket> m_instance;
};
