// CBlotaraImageMDI.cpp -- the image frame's first activation, its arrangements and the views,
// canvases and managers its commands work on.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/CChannelComboBox.h"
#include "shellwx/ImageFrameHost.h"
#include "shellwx/CZQToolBar.h"

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <quantwx/CAutoTracerDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <settings/CPreferences.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/DocTemplate.h>
#include <ui/Splitter.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>

#include <drawobjwx/DispXObjectView.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>

#include <algorithm>
#include <cstddef>

using DispXMgr = blotara::DispXMgr;
// CBlotaraApp::RegisterImageTemplate names this class through RUNTIME_CLASS, so the document
// template makes the frame from its class record, without arguments; the default constructor has
// to stay.
IMPLEMENT_DYNCREATE(CBlotaraImageMDI, DispXMgr)

namespace {

CBlotaraImageMDI::PendingCommandHook& pendingHook()
{
    // Made on first use, so a hook can be installed before any frame exists. All image frames
    // share this one slot.
    static CBlotaraImageMDI::PendingCommandHook hook;
    return hook;
}

} // namespace

CBlotaraImageMDI::CBlotaraImageMDI()
{
    Bind(wxEVT_CLOSE_WINDOW, &CBlotaraImageMDI::onClose, this);
    bindModeCommands();
    bindEditCommands();
    bindDisplayCommands();
    bindOtherCommands();
    bindStyleCommands();
    bindFileCommands();
    ui::installAccelerators(this, Accelerators());
    // The main window is the application's; a frame made without the application object takes
    // the top window's record.
    ImageFrameHost* main = applicationImageFrame();
    if (!main)
        main = topImageFrame();
    // The frame takes its own copy of the main window's preferences, once, here. Without a main
    // window or its preferences, nothing is assigned.
    if (main && main->GetPreferences())
        m_pPreferences = std::make_unique<CPreferences>(*main->GetPreferences());
    m_pInspectorPane = blotara::rememberedPaneClass(main ? main->FrameInspector() : nullptr);
    bindVolumeCommands();
    bindGraphCommands();
}

CBlotaraImageMDI::~CBlotaraImageMDI()
{
    // The tracer dialog is reached through a shared instance, not owned by this frame, so it is
    // hidden and not destroyed.
    if (CAutoTracerDlg* dialog = CAutoTracerDlg::instance())
        dialog->Hide();
    releaseObjectViews();
}

// Hands back the hook installed before, so that a caller can put it back later. An empty hook
// turns runPendingCommand into a no-op.
CBlotaraImageMDI::PendingCommandHook CBlotaraImageMDI::SetPendingCommandHook(PendingCommandHook hook)
{
    return std::exchange(pendingHook(), std::move(hook));
}

void CBlotaraImageMDI::runPendingCommand(int command)
{
    if (const PendingCommandHook& hook = pendingHook())
        hook(*this, command);
}

void CBlotaraImageMDI::onClose(wxCloseEvent& event)
{
    if (auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument())) {
        // A forced close, such as the Close(true) of CloseAllDocuments, cannot be vetoed, so the
        // question is skipped; SaveModified is asked only when a Cancel can still keep the frame
        // open.
        if (event.CanVeto() && !doc->SaveModified()) {
            event.Veto();
            return;
        }
        // Reached once the question is settled or the close is forced. Both marks are cleared even
        // when nothing was saved, so later steps find no unsaved changes to ask about.
        doc->SetObjectsModified(false);
        doc->SetModifiedFlag(FALSE);
    }
    // Image Properties lets go of the panes of every open document, not this one's only.
    ImageFrameHost* main = applicationImageFrame();
    ImageAppHost* app = imageAppHost();
    if (CImagePropertiesWnd* properties = main ? main->ImageProperties() : nullptr; properties && app)
        for (CDocument* open : app->OpenDocuments()) {
            properties->HidePane(open, TRUE);
            properties->RemoveDocument(open, TRUE);
        }
    // Passes the event on to the next handler, which does the closing. The vetoed path returns
    // before this and leaves the frame and the property panes as they were.
    event.Skip();
}

// The first call sets up layout, objects, arrangement and panes; every later call goes straight to
// the base class.
void CBlotaraImageMDI::ActivateFrame(int show)
{
    if (m_activated) {
        DispXMgr::ActivateFrame(show);
        return;
    }
    // Set before the work starts, so an activation nested in the steps below takes the short path.
    // It also stays set when there is no image document, so the setup is not tried again.
    m_activated = true;
    PlaceToolWindows();
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr || doc->GetDOMgrDoc() == nullptr) {
        DispXMgr::ActivateFrame(show);
        return;
    }
    doc->GetDOMgrDoc()->setMergedMode();
    // Separated channels decide first: two of them give 3, exactly one gives 1. With none
    // separated, three unseparated channels give 4, and a single one leaves the field as it was.
    if (doc->nGetSepCount() > 1)
        m_nChannelLayout = 3;
    else if (doc->nGetSepCount() == 1)
        m_nChannelLayout = 1;
    else if (doc->nGetUnSepCount() > 1)
        m_nChannelLayout = 4;
    DispXMgr::ActivateFrame(show);
    // Fitted once the window has the size of its tab: the toolkit lays the new page out after
    // the activation.
    if (ImageFrameHost* main = applicationImageFrame(); main != nullptr && main->FullSizeAtStartup())
        CallAfter([this] {
            // Runs later from the event loop, so the view is looked up again here instead of being
            // captured.
            if (auto* view =
                    dynamic_cast<CBlotaraImageView*>(GetSingleView() ? GetSingleView() : GetActiveView()))
                if (blotara::DispXView* display = view->GetDisplayView())
                    display->FitToWindow(TRUE);
        });
    ui::CWaitCursor wait;
    LoadImageObjects();
    const int n = doc->GetSize();
    // Bounded by both the channel count and the number of flags; channels beyond the array have no
    // flag to set.
    for (int c = 0; c < std::min(n, static_cast<int>(doc->m_bChannelShown.size())); ++c)
        doc->m_bChannelShown[static_cast<std::size_t>(c)] = TRUE;
    if (n > 1)
        ShowOverlay();
    if (auto* view = dynamic_cast<CBlotaraImageView*>(GetSingleView() ? GetSingleView() : GetActiveView()))
        view->UpdateTitle();
    // The new frame's view is the one the panes now work on.
    if (CBlotaraImageView* view = ActiveImageView())
        view->ActivateViewImage(0);
    // With a single channel ShowOverlay was not called, so the select mode is set here; after an
    // overlay this only repeats it.
    SetObjectSelectMode();
}

void CBlotaraImageMDI::ShowOverlay()
{
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr)
        return;
    // An overlay needs both the single view and the splitter. Without them, only a document with
    // no separated channels is marked as single; otherwise the arrangement is kept. Both ways end
    // in select mode.
    if (GetSingleView() != nullptr && GetSideBySideSplitter() != nullptr) {
        if (doc->GetDOMgrDoc() == nullptr)
            return;
        m_nArrangement = blotara::kArrangementOverlay;
        // The overlay works on the merged layer: the hidden channels let their selections go.
        doc->GetDOMgrDoc()->selectAllChannels();
        DispXMgr::ShowOverlay();
    } else if (doc->nGetSepCount() == 0) {
        m_nArrangement = blotara::kArrangementSingle;
    }
    SetObjectSelectMode();
}

void CBlotaraImageMDI::ShowSideBySide()
{
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr)
        return;
    const bool panes = GetSingleView() != nullptr && GetSideBySideSplitter() != nullptr;
    // Without panes, a document needs at least two unseparated channels to go on; without an
    // object document the call changes nothing.
    if ((!panes && doc->nGetUnSepCount() <= 1) || doc->GetDOMgrDoc() == nullptr)
        return;
    m_nArrangement = blotara::kArrangementSideBySide;
    // Each channel view now reaches the merged objects beside its own.
    doc->GetDOMgrDoc()->selectChannel(0);
    DispXMgr::ShowSideBySide();
    // The pane of the last channel shown ends up active.
    CSplitterWnd* splitter = GetSideBySideSplitter();
    if (splitter == nullptr)
        return;
    // Column c shows channel c. With flags TRUE, FALSE, TRUE, pane 0 is activated first and then
    // pane 2, which stays active.
    for (int c = 0; c < splitter->GetColumnCount(); ++c)
        if (c < doc->GetSize() && c < static_cast<int>(doc->m_bChannelShown.size()) &&
            doc->m_bChannelShown[static_cast<std::size_t>(c)])
            if (auto* pane = dynamic_cast<CView*>(splitter->GetPane(0, c))) {
                splitter->SetActivePane(0, c);
                SetActiveView(pane, TRUE);
            }
}

void CBlotaraImageMDI::ActiveViewTold(CView* view)
{
    // A view nested inside an image view is replaced by that image view, found by climbing the
    // parents up to this frame. A null view, an image view, or one with no such parent goes to the
    // base class as it is.
    if (view != nullptr && dynamic_cast<CBlotaraImageView*>(view) == nullptr)
        for (wxWindow* w = view->GetParent(); w != nullptr && w != this; w = w->GetParent())
            if (auto* image = dynamic_cast<CBlotaraImageView*>(w)) {
                SetActiveView(image); // tells both views, then comes back here with the image view
                return;
            }
    DispXMgr::ActiveViewTold(view);
}

CBlotaraImageView* CBlotaraImageMDI::ActiveImageView() const
{
    return dynamic_cast<CBlotaraImageView*>(GetActiveView());
}

std::vector<blotara::DispXView*> CBlotaraImageMDI::DisplayViews() const
{
    std::vector<blotara::DispXView*> views;
    CDocument* doc = GetActiveDocument();
    if (doc == nullptr)
        return views;
    // Views of another kind, and image views whose display has no canvas yet, are left out, so
    // callers can use GetCanvas() on each entry.
    for (ui::DocumentView* v : doc->GetViews())
        if (auto* view = dynamic_cast<CBlotaraImageView*>(v))
            if (blotara::DispXView* display = view->GetDisplayView(); display && display->GetCanvas())
                views.push_back(display);
    return views;
}

blotara::DispXView* CBlotaraImageMDI::ActiveDisplayView() const
{
    auto* view = ActiveImageView();
    return view ? view->GetDisplayView() : nullptr;
}

DOMDoc* CBlotaraImageMDI::ActiveCanvasDocument() const
{
    blotara::DispXView* display = ActiveDisplayView();
    blotara::DispXCanvas* canvas = display ? display->GetCanvas() : nullptr;
    // Null when a link in the chain is missing or when the canvas is attached to something other
    // than a DOMDoc.
    return canvas ? dynamic_cast<DOMDoc*>(canvas->GetAttachedNotifier()) : nullptr;
}

MDrawObjectMgr* CBlotaraImageMDI::ActiveObjectManager() const
{
    auto* view = ActiveImageView();
    return view ? view->GetActiveObjectManager() : nullptr;
}

BOOL CBlotaraImageMDI::HasSelectedObjects() const
{
    MDrawObjectMgr* manager = ActiveObjectManager();
    return manager != nullptr && !manager->getSelectedObjects().empty();
}

void CBlotaraImageMDI::layOutColumns(CBlotaraImageDoc& doc)
{
    CSplitterWnd* splitter = GetSideBySideSplitter();
    if (splitter == nullptr)
        return;
    // A writable span over the document's own flags, not a copy: changes made through it would
    // reach the document.
    std::span<int> shown(doc.m_bChannelShown);
    const int columns = splitter->GetColumnCount();
    const blotara::ColumnLayout layout =
        blotara::SideBySideColumns(splitter->GetClientSize().GetWidth(), columns, doc.GetSize(), shown);
    // Every column is first collapsed to zero, so hidden ones keep no width from an earlier
    // layout.
    for (int c = 1; c < columns; ++c)
        splitter->SetColumnInfo(c, 0, 0);
    if (columns > 0)
        splitter->SetColumnInfo(0, 0, 0);
    for (int c = 0; c < columns; ++c)
        if (const int width = layout.widths[static_cast<std::size_t>(c)]; width > 0) {
            // Widths of 300, 0 and 300 size columns 0 and 2 and leave 1 collapsed. A collapsed
            // column is not made active here, and the last visible one ends up active.
            splitter->SetColumnInfo(c, width, 0);
            splitter->SetActivePane(0, c);
        }
    // Needed after the SetColumnInfo calls, which only record the sizes.
    splitter->RecalcLayout();
}

void CBlotaraImageMDI::selectChannelBoxEntry(int selection)
{
    ImageFrameHost* main = applicationImageFrame();
    if (CChannelComboBox* box = main ? main->ChannelBox() : nullptr) {
        // With three entries, 0 to 2 are selected, while -1 or 3 clears the box. The count is cast
        // to int so that the comparison is signed.
        if (selection >= 0 && selection < static_cast<int>(box->GetCount()))
            box->SetSelection(selection);
        else
            box->SetSelection(wxNOT_FOUND);
    }
}
