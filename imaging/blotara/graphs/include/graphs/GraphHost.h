// graphs/GraphHost.h -- what the graph windows ask of the program's main frame and application.
// The shell implements both and registers the application at start-up, so the graph windows need
// none of the shell's headers. No toolkit here: the windows are only named.
#pragma once

#include <graphs/GraphFramePlacement.h>
#include <ui/Types.h>

#include <array>
#include <optional>
#include <string>

class CInspectorWnd;
class CMDIFrameWnd;
class CPreferences;
class CView;

namespace blotara {

/// The main window as the graph frames, views and panes see it.
class GraphFrameHost {
public:
    virtual ~GraphFrameHost() = default;
    /// The main window itself: graph frames are its tabs; commands sent to it reach the active view.
    virtual CMDIFrameWnd& GraphHostWindow() = 0;
    /// The graph view that has the keyboard; null for none.
    virtual CView* ActiveGraphView() const = 0;
    virtual void SetActiveGraphView(CView* view) = 0;
    /// The graph view whose frame is closing: its activation during the close is ignored.
    virtual CView* ClosingGraphView() const = 0;
    virtual void SetClosingGraphView(CView* view) = 0;
    /// The Inspector the main window made; null before.
    virtual CInspectorWnd* FrameInspector() const = 0;
    /// The preferences every document, view and pane reads; null before they are loaded.
    virtual CPreferences* GetPreferences() const = 0;
    /// Hides the image properties window when there is one.
    virtual void HideImageProperties() = 0;
    /// The screen boxes of the main window's six toolbars (main, image, object, graph,
    /// quantitation, channel), none for a hidden or missing bar.
    virtual std::array<std::optional<BarBox>, 6> ToolbarBoxes() = 0;
    /// View > Toolbars.
    virtual void ConfigureToolbars() = 0;
    /// Opens the program's help book at `page` (the index for an empty page).
    virtual void ShowHelp(const std::string& page) = 0;
    /// Graph > Area Report Setup over the graph view `view`.
    virtual void AreaReportSetupOver(CView& view) = 0;
};

/// The application as the graph windows see it.
class GraphHost {
public:
    virtual ~GraphHost() = default;
    /// The main window; null before it is made and after it is gone.
    virtual GraphFrameHost* GraphFrame() const = 0;
    /// The Inspector kept by the application; null until the main window made it.
    virtual CInspectorWnd* GraphInspector() const = 0;
    /// The application's message box (it knows when one is up).
    virtual int GraphMessageBox(const char* text, UINT type) = 0;
};

/// The registered application; null when none is.
GraphHost* graphHost();
/// Registers `host` (null to clear) and returns the one before.
GraphHost* setGraphHost(GraphHost* host);

/// The main window of the registered application; null without one.
inline GraphFrameHost* programMainFrame()
{
    GraphHost* host = graphHost();
    return host ? host->GraphFrame() : nullptr;
}

/// The Inspector; null until the main frame made it.
inline CInspectorWnd* programInspector()
{
    GraphHost* host = graphHost();
    return host ? host->GraphInspector() : nullptr;
}

} // namespace blotara
