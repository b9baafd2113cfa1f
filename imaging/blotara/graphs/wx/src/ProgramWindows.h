// ProgramWindows.h -- the program's windows the graph windows reach through the application.
#pragma once

#include <shellwx/CBlotaraApp.h>

class CInspectorWnd;
class CMainFrame;

namespace blotara {

inline CMainFrame* programMainFrame()
{
    CBlotaraApp* app = CBlotaraApp::Instance();
    return app ? app->GetMainFrame() : nullptr;
}

/// The Inspector; null until the main frame made it.
inline CInspectorWnd* programInspector()
{
    CBlotaraApp* app = CBlotaraApp::Instance();
    return app ? app->m_pInspector : nullptr;
}

} // namespace blotara
