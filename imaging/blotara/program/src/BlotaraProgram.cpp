// BlotaraProgram.cpp -- the image program's start-up and shutdown.
#include "program/BlotaraProgram.h"

#include <graphswx/GraphPanes.h>
#include <program/GraphWindows.h>
#include <shellwx/CBlotaraApp.h>

#include <ui/WaitCursor.h>

#include <wx/app.h>

namespace blotara {

// Holds the application and the graph windows' host between start and shutdown, and passes the
// application toolkit events and idle time. start makes the application first, since the host
// refers to it, and binds the idle handler before InitInstance runs. shutdown takes these apart in
// reverse and leaves nothing set, so the destructor may run it a second time.
BlotaraProgram::BlotaraProgram() = default;

BlotaraProgram::~BlotaraProgram()
{
    shutdown();
}

bool BlotaraProgram::start(const std::string& commandLine)
{
    ui::useToolkitWaitCursor();
    m_app = std::make_unique<CBlotaraApp>();
    m_graphWindows = registerGraphWindows(*m_app);
    // The main window registers the graph panes from its table, by class name.
    registerGraphPaneClasses();
    if (wxTheApp && !m_idleBound) {
        wxTheApp->Bind(wxEVT_IDLE, &BlotaraProgram::onIdle, this);
        m_idleBound = true;
    }
    return m_app->InitInstance(commandLine) != FALSE;
}

void BlotaraProgram::filterEvent(wxEvent& event)
{
    if (m_app)
        m_app->PreTranslateMessage(event);
}

void BlotaraProgram::onIdle(wxIdleEvent& event)
{
    // RequestMore keeps idle events coming while OnIdle reports work left.
    if (m_app && m_app->OnIdle(0))
        event.RequestMore();
    event.Skip();
}

void BlotaraProgram::shutdown()
{
    if (m_idleBound && wxTheApp)
        wxTheApp->Unbind(wxEVT_IDLE, &BlotaraProgram::onIdle, this);
    m_idleBound = false;
    m_graphWindows.reset();
    m_app.reset();
}

} // namespace blotara
