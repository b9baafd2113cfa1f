// graphswx/CBlotaraGraphMDI.h -- the frame of a graph window: a tab of the main window holding
// one graph view, placed beside the Inspector, keeping the Inspector's graph pane in step with
// the active graph window, with its own copy of the preferences and a context menu.
#pragma once

#include <settings/CPreferences.h>
#include <chromewx/FramePreferences.h>
#include <ui/MDIFrame.h>

#include <memory>
#include <span>

class wxMenu;
namespace blotara {
class GraphFrameHost;
struct MenuRow;
} // namespace blotara

class CBlotaraGraphMDI : public CMDIChildWnd, public blotara::FramePreferences {
    DECLARE_DYNCREATE(CBlotaraGraphMDI)
public:
    // Commands the frame handles itself.
    enum : int {
        ID_VIEW_TOOLBARS = 15771,
        ID_HELP_INDEX = 57666,
        ID_HELP_USING = 57668,
        ID_CONTEXT_MENU_GRAPH = 11104,
        ID_CONTEXT_MENU_HISTOGRAM = 11105,
    };

    /// Makes the preferences copy, sets the current pane class to Graph Info and moves the
    /// Inspector beside where the new frame goes.
    CBlotaraGraphMDI();
    ~CBlotaraGraphMDI() override;

    /// The graph pane last shown in the Inspector for any graph or histogram view; null at start.
    static const CRuntimeClass* m_pCurrentPaneClass;

    /// The first popup of the frame's context menu resource (graph or histogram).
    virtual std::unique_ptr<wxMenu> CreateContextMenu() const;
    /// The rows of the frame's menu bar, shown while the frame is the active tab.
    virtual std::span<const blotara::MenuRow> MenuRows() const;
    /// The frame's view, then its menu bar.
    BOOL OnCreateClient(CCreateContext* context) override;
    /// Activation and deactivation: the Image Properties window hides; an activated frame makes
    /// its view the active graph view and shows or hides the Inspector as its view needs.
    void OnMDIActivate(bool activate);
    /// The close box: the Inspector's panes of the document are released and the Inspector hidden;
    /// a close the save prompt cancels brings them back.
    void OnClose(wxCloseEvent& event);
    /// Right button or menu key: the context menu at `screen`.
    void OnContextMenu(wxPoint screen);

    /// This graph's area report options live here (the Area Report Setup of the graph view).
    CPreferences* OwnPreferences() const override { return m_pPreferences.get(); }

    std::unique_ptr<CPreferences> m_pPreferences;
    BOOL m_bInspectorWasVisible = 0;

protected:
    /// Where the new frame goes; moves the Inspector to its right.
    void PlaceBesideInspector(blotara::GraphFrameHost& host);
    /// The frame's single view (its first pane window), or null.
    CView* FrameView() const;

private:
    void bindMessages();
    /// Close, Save and Save As of the graph document.
    void bindFileCommands();
};

/// The histogram window's frame: the graph frame with the histogram context menu.
class CBlotaraHistogramMDI : public CBlotaraGraphMDI {
    DECLARE_DYNCREATE(CBlotaraHistogramMDI)
public:
    CBlotaraHistogramMDI();
    std::unique_ptr<wxMenu> CreateContextMenu() const override;
    std::span<const blotara::MenuRow> MenuRows() const override;
};
