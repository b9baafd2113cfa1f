// CBlotaraGraphMDI.cpp -- the graph and histogram frames: placement beside the Inspector,
// activation and close in step with the Inspector, the Delete key and the context menu.
#include "graphswx/CBlotaraGraphMDI.h"

#include "graphswx/CBlotaraGraphView.h"
#include "graphswx/GraphPanes.h"

#include <graphs/GraphHost.h>
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/GraphFramePlacement.h>
#include <chrome/MainFrameActions.h>
#include <chromewx/CoolMenus.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/WaitCursor.h>

#include <wx/menu.h>
#include <wx/settings.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

// Keeps the Inspector in step with the graph frames as they are opened, activated and closed. The
// constructor moves the Inspector to its place and binds the events; OnMDIActivate then shows the
// current pane for the activated view or hides the Inspector, and OnClose takes the panes off the
// document before it goes. The pane class in CBlotaraGraphView::m_pCurrentPaneClass is static and
// so shared by all graph frames. The host's closing view links the last two steps: while it is
// set, activation leaves that view alone.
IMPLEMENT_DYNCREATE(CBlotaraGraphMDI, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CBlotaraHistogramMDI, CBlotaraGraphMDI)

namespace {

// Binding and sending both use the converted id, so a command sent from here matches its handler.
int cmd(int command)
{
    return ui::wxIdOf(command);
}

} // namespace

CBlotaraGraphMDI::CBlotaraGraphMDI()
{
    CBlotaraGraphView::m_pCurrentPaneClass = blotara::graphPaneClasses().graphInfo;
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    if (main != nullptr) {
        // The frame owns a copy made at this moment; preferences changed later in the host do not
        // show up in it.
        if (const CPreferences* preferences = main->GetPreferences())
            m_pPreferences = std::make_unique<CPreferences>(*preferences);
        PlaceBesideInspector(*main);
    }
    bindMessages();
    bindFileCommands();
}

CBlotaraGraphMDI::~CBlotaraGraphMDI() = default;

void CBlotaraGraphMDI::bindMessages()
{
    // Runs for both gain and loss of activation, and the event is skipped so that the toolkit's
    // own handling still follows.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        OnMDIActivate(event.GetActive());
        event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, &CBlotaraGraphMDI::OnClose, this);
    Bind(
        wxEVT_MENU,
        [](wxCommandEvent&) {
            ui::CWaitCursor wait;
            if (blotara::GraphFrameHost* main = blotara::programMainFrame())
                main->ConfigureToolbars();
        },
        cmd(ID_VIEW_TOOLBARS));
    // The program's help book, as from the main window's own menu.
    for (const auto& [id, page] : {std::pair<int, const char*>{ID_HELP_INDEX, ""},
                                   {blotara::action::kHelpIndex, ""},
                                   {ID_HELP_USING, "usinghelp.html"}})
        Bind(
            wxEVT_MENU,
            [topic = std::string(page)](wxCommandEvent&) {
                // topic is a string owned by the handler, because the loop variable page is gone
                // by the time a menu item is chosen.
                ui::CWaitCursor wait;
                if (blotara::GraphFrameHost* main = blotara::programMainFrame())
                    main->ShowHelp(topic);
            },
            cmd(id));
    // Delete and Backspace that reach the frame itself go to the active view as Edit Delete; a
    // key table would take them from the panes' fields too.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if ((key == WXK_DELETE || key == WXK_BACK) && event.GetEventObject() == this)
            if (blotara::GraphFrameHost* main = blotara::programMainFrame())
                ui::sendCommand(&main->GraphHostWindow(), cmd(blotara::action::kEditDelete));
        // Skipped for every key: a hook event that is not skipped would keep the key from its
        // normal handling.
        event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        wxPoint at = event.GetPosition();
        // A menu called up from the keyboard comes without a position, so it opens at the top left
        // of the client area.
        if (at == wxDefaultPosition)
            at = ClientToScreen(wxPoint(0, 0));
        OnContextMenu(at);
    });
}

// Collects the sizes of the main window, Inspector and toolbars, and leaves the arithmetic to
// placeGraphFrame. Only the Inspector's part of the result is used; without an Inspector nothing
// moves.
void CBlotaraGraphMDI::PlaceBesideInspector(blotara::GraphFrameHost& host)
{
    blotara::GraphFrameRoom room;
    CMDIFrameWnd& main = host.GraphHostWindow();
    const wxSize client = main.GetClientSize();
    room.clientWidth = client.x;
    room.clientHeight = client.y;
    CInspectorWnd* insp = host.FrameInspector();
    if (insp != nullptr)
        room.inspectorWidth = insp->GetScreenRect().width;
    // GetMetric returns -1 for a metric the platform does not have; it counts as 0 here, so that
    // it does not shift the placement.
    room.captionHeight = std::max(0, wxSystemSettings::GetMetric(wxSYS_CAPTION_Y, &main));
    room.borderHeight = std::max(0, wxSystemSettings::GetMetric(wxSYS_BORDER_Y, &main));
    room.bars = host.ToolbarBoxes();
    const blotara::GraphFramePlacement placement = blotara::placeGraphFrame(room);
    // The frame is a tab filling the document area; the Inspector moves beside where the
    // window would stand.
    if (insp != nullptr) {
        insp->Move(placement.inspectorLeft, placement.inspectorTop);
        if (insp->IsShown())
            insp->Refresh();
    }
}

// Looks at direct children only and returns the first view among them, or null when the frame has
// none yet.
CView* CBlotaraGraphMDI::FrameView() const
{
    for (wxWindow* child : GetChildren())
        if (auto* view = dynamic_cast<CView*>(child))
            return view;
    return nullptr;
}

// Image properties are hidden on deactivation too, before the early returns. The rest needs an
// activated frame with a view, an Inspector and a host. The Inspector appears only if the view's
// m_bPaneShown is 1; for other views it is hidden.
void CBlotaraGraphMDI::OnMDIActivate(bool activate)
{
    ui::CWaitCursor wait;
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    CView* view = FrameView();
    if (main)
        main->HideImageProperties();
    CInspectorWnd* insp = blotara::programInspector();
    if (view == nullptr || !activate || insp == nullptr || main == nullptr)
        return;
    // OnClose marks its view as closing, and an activation that arrives meanwhile must not bind
    // panes to that view again.
    if (view == main->ClosingGraphView())
        return;
    main->SetActiveGraphView(view);
    if (CBlotaraGraphView::m_pCurrentPaneClass == nullptr)
        CBlotaraGraphView::m_pCurrentPaneClass = blotara::graphPaneClasses().graphInfo;
    auto* graphView = dynamic_cast<CBlotaraGraphView*>(view);
    if (graphView != nullptr && graphView->m_bPaneShown == 1 &&
        CBlotaraGraphView::m_pCurrentPaneClass != nullptr) {
        CDocument* doc = view->GetDocument();
        // The pane is prepared before it is shown, and hint 0 then asks the document's views for a
        // full refresh, so the pane holds current values when the Inspector appears.
        insp->PreparePane(doc, CBlotaraGraphView::m_pCurrentPaneClass);
        insp->ShowPane(doc, CBlotaraGraphView::m_pCurrentPaneClass);
        if (doc)
            doc->UpdateAllViews(nullptr, 0, nullptr);
        if (!insp->IsShown())
            insp->Show();
        insp->Update();
    } else if (insp->IsShown()) {
        insp->Hide();
    }
}

// The panes are released and the view marked as closing before the save question, so an activation
// during the prompt finds the mark. A Cancel undoes this: the mark is cleared if it is still this
// view's, and the Inspector returns with its pane if it was visible.
void CBlotaraGraphMDI::OnClose(wxCloseEvent& event)
{
    ui::CWaitCursor wait;
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    CInspectorWnd* insp = blotara::programInspector();
    auto* view = dynamic_cast<CBlotaraGraphView*>(GetActiveView() ? GetActiveView() : FrameView());
    // Must be read before Hide below, as the Cancel path relies on the earlier state.
    m_bInspectorWasVisible = insp != nullptr && insp->IsShown() ? 1 : 0;
    if (insp != nullptr && view != nullptr) {
        view->ReleaseInspectorPanes(1);
        insp->Hide();
        if (main)
            main->SetClosingGraphView(view);
    }
    // The document's save prompt; Cancel keeps the frame.
    auto* doc = view ? view->GetGraphDoc() : nullptr;
    // If the close cannot be vetoed, the question is left out, since a Cancel could not be
    // honoured.
    if (doc != nullptr && event.CanVeto() && !doc->SaveModified()) {
        event.Veto();
        if (main && main->ClosingGraphView() == view)
            main->SetClosingGraphView(nullptr);
        if (m_bInspectorWasVisible && insp != nullptr) {
            insp->Show();
            insp->PreparePane(doc, CBlotaraGraphView::m_pCurrentPaneClass);
            insp->ShowPane(doc, CBlotaraGraphView::m_pCurrentPaneClass);
        }
        return;
    }
    if (doc != nullptr) {
        // The save question is settled by now, so the flag is cleared before the document is
        // closed.
        doc->SetModifiedFlag(0);
        // Whichever view was the active graph view, no pane may stay bound to this document.
        doc->OnCloseDocument();
    }
    // Skipping lets the default close handling go on and remove the frame.
    event.Skip();
}

void CBlotaraGraphMDI::OnContextMenu(wxPoint screen)
{
    // The menu belongs to this function and is destroyed on return, so trackPopupMenu has to be
    // finished with it by then.
    std::unique_ptr<wxMenu> menu = CreateContextMenu();
    // Items show the image of the toolbar button with the same command.
    ApplyToolbarImages(*menu);
    ui::trackPopupMenu(this, *menu, screen);
}

// The base constructor has already placed the Inspector and bound the handlers, so only the pane
// class is set here.
CBlotaraHistogramMDI::CBlotaraHistogramMDI()
{
    CBlotaraGraphView::m_pCurrentPaneClass = blotara::graphPaneClasses().graphInfo;
}
