// GraphPaneClose.h -- what closing any of the graph panes does to the active graph view.
#pragma once

#include "graphswx/CBlotaraGraphView.h"

#include <graphs/GraphHost.h>
#include <wx/window.h>

namespace blotara {

/// Hides `pane`; the main window's active graph view no longer counts a pane as shown.
inline void closeGraphPane(wxWindow& pane)
{
    pane.Show(false);
    if (GraphFrameHost* main = programMainFrame())
        if (auto* view = dynamic_cast<CBlotaraGraphView*>(main->ActiveGraphView()))
            view->m_bPaneShown = 0;
}

/// Closing `pane` (its close box, or a close request) hides it as above.
inline void hideGraphPaneOnClose(wxWindow& pane)
{
    pane.Bind(wxEVT_CLOSE_WINDOW, [&pane](wxCloseEvent&) { closeGraphPane(pane); });
}

} // namespace blotara
