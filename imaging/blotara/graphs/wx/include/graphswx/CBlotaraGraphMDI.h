// graphswx/CBlotaraGraphMDI.h -- the frame of a graph window: a tab of the main window holding
// one graph view, placed beside the Inspector, keeping the Inspector's graph pane in step with
// the active graph window, with its own copy of the preferences and a context menu.
#pragma once

#include <settings/CPreferences.h>
#include <chrome/MainFrameActions.h>
#include <chromewx/FramePreferences.h>
#include <ui/Commands.h>
#include <ui/MDIFrame.h>

#include <memory>
#include <span>
#include <vector>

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
        ID_VIEW_TOOLBARS = blotara::action::kViewToolbars,
        ID_HELP_INDEX = blotara::action::kHelp,
        ID_HELP_USING = blotara::action::kUsingHelp,
    };

    /// Makes the preferences copy, sets the current pane class to Graph Info and moves the
    /// Inspector beside where the new frame goes.
    CBlotaraGraphMDI();
    ~CBlotaraGraphMDI() override;

    /// The first popup of the frame's context menu resource (graph or histogram).
    virtual std::unique_ptr<wxMenu> CreateContextMenu() const;
    /// The rows of the frame's menu bar, shown while the frame is the active tab.
    virtual std::span<const blotara::MenuRow> MenuRows() const;
    /// The frame's own keys; the main window's serve the commands every window shares.
    virtual std::vector<ui::Accelerator> Accelerators() const;
    /// The frame's view and keys, then its menu bar.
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

/// The histogram window's frame: the graph frame with the histogram's menus and no keys of its
/// own.
class CBlotaraHistogramMDI : public CBlotaraGraphMDI {
    DECLARE_DYNCREATE(CBlotaraHistogramMDI)
public:
    CBlotaraHistogramMDI();
    std::unique_ptr<wxMenu> CreateContextMenu() const override;
    std::span<const blotara::MenuRow> MenuRows() const override;
    /// None: the histogram has no peaks to find or review.
    std::vector<ui::Accelerator> Accelerators() const override;
};
