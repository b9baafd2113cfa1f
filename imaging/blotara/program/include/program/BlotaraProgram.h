// program/BlotaraProgram.h -- the image program's start-up and shutdown, shared by its main and
// by the tests that use the program as a whole: the application object, the graph windows and
// panes, and the idle work. The application's main window installs the program's hooks.
#pragma once

#include <memory>
#include <string>

class CBlotaraApp;
class wxEvent;
class wxIdleEvent;
namespace blotara {
class GraphDocHostWx;
}

namespace blotara {

class BlotaraProgram {
public:
    BlotaraProgram();
    /// Shuts down what start made, when it was not shut down already.
    ~BlotaraProgram();
    BlotaraProgram(const BlotaraProgram&) = delete;
    BlotaraProgram& operator=(const BlotaraProgram&) = delete;

    /// Starts the program on `commandLine` (the one path to open, or empty); false when the
    /// application could not start.
    bool start(const std::string& commandLine);
    /// Lets the application see every event before its window does.
    void filterEvent(wxEvent& event);
    /// Lets go of the application and the graph windows.
    void shutdown();

    CBlotaraApp* app() const { return m_app.get(); }

private:
    void onIdle(wxIdleEvent& event);

    std::unique_ptr<CBlotaraApp> m_app;
    std::unique_ptr<GraphDocHostWx> m_graphWindows;
    bool m_idleBound = false;
};

} // namespace blotara
