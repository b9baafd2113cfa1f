// shellwx/ProgramWiring.h -- the image program's process-wide hooks in one place: the hosts the
// documents, frames and graph windows reach the application through, the main frame's status bar,
// toolbar, dialogs and report routes, the file dialog's check and the printed image's header.
#pragma once

#include <plotkit/PaneSelection.h>

#include <functional>
#include <memory>
#include <vector>

class CBlotaraApp;
class CImageDocHostWx;
class CMainFrame;
class WxStatusBarSink;
struct CRuntimeClass;

namespace blotara {

class GraphDocHost;

/// What the graph windows plug in. The program, which links them, fills it in; the shell and its
/// tests run without them, and then every member is empty.
struct GraphWindowHooks {
    /// Answers the graph documents' questions; not owned, and it outlives the wiring.
    GraphDocHost* docHost = nullptr;
    /// The graph frames' class, by which the main frame tells a graph tab from an image tab.
    const CRuntimeClass* frameClass = nullptr;
    /// Tells the Inspector's shown pane which graph a press chose.
    plotkit::PaneSelectionObserver selectionObserver;
};

/// Installs every hook in its constructor and removes them in its destructor, the last installed
/// first. The main frame owns it: the hooks reach the frame, so they go before the frame does.
class ProgramWiring {
public:
    /// `frame` has been created (its bars exist). Without `app` only the frame's own hooks are
    /// installed, as for a frame made without the application.
    ProgramWiring(CMainFrame& frame, CBlotaraApp* app, GraphWindowHooks graphWindows = {});
    ~ProgramWiring();
    ProgramWiring(const ProgramWiring&) = delete;
    ProgramWiring& operator=(const ProgramWiring&) = delete;

private:
    void wireApplication(CBlotaraApp& app, GraphWindowHooks graphWindows);
    void wireFrame(CMainFrame& frame);
    void wireReports(CMainFrame& frame);
    void wireObjectTools(CMainFrame& frame);

    std::unique_ptr<CImageDocHostWx> m_imageDocHost;
    std::unique_ptr<WxStatusBarSink> m_statusSink;
    /// One step per hook, run backwards by the destructor.
    std::vector<std::function<void()>> m_undo;
};

} // namespace blotara
