// ImageFrameDisplay.cpp -- the image frame's magnifications, channel switches, one-channel views,
// the objects toggle and the region-of-interest mode.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/ImageFrameHost.h"

#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <display/DispXCanvas.h>
#include <display/DispXMap.h>
#include <display/DispXView.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/DObjMgrWithDB.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/Splitter.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <array>

namespace {

// Binds the image frame's commands for magnification, channels, hiding objects and the
// region-of-interest mode, and carries them out. The update handlers work out check marks, texts
// and enabled states afresh from the document, the views and the frame's fields. Channel commands
// change the document's m_bChannelShown flags and then lay the panes out again; viewing one
// channel clears the flags and goes through the same toggle. Hiding objects fills m_hiddenObjects,
// which the next toggle reads back and empties.
int displayId(int command)
{
    return ui::wxIdOf(command);
}

// The position here is the offset from ID_MAGNIFY_800, so 1.0 at index 7 belongs to ID_MAGNIFY_800
// + 7. The order has to match the command ids.
constexpr std::array<double, 11> kMagnifications = {8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.5, 0.3, 0.25};

// The hide step of the objects toggle: every visible object of `manager` becomes hidden; the
// names hidden are kept so that turning the objects back on shows exactly those.
void hideAll(MDrawObjectMgr* manager, std::vector<std::pair<MDrawObjectMgr*, std::string>>& hidden)
{
    // The cast also turns away a null manager.
    if (dynamic_cast<DObjMgrWithDB*>(manager) == nullptr)
        return;
    // The names are gathered before anything is hidden; afterwards, objects that were hidden
    // already could not be told from those hidden here.
    std::vector<std::string> names;
    for (const auto& object : manager->getObjectList())
        if (object->isVisible())
            names.push_back(object->getName());
    // hideSelection works on the selection, so everything is selected first.
    manager->selectAll();
    manager->hideSelection();
    for (std::string& name : names)
        hidden.emplace_back(manager, std::move(name));
}

} // namespace

void CBlotaraImageMDI::bindDisplayCommands()
{
    for (std::size_t i = 0; i < kMagnifications.size(); ++i) {
        // The handlers run long after this loop has ended, so they capture the factor by value.
        const double factor = kMagnifications[i];
        const int command = ID_MAGNIFY_800 + static_cast<int>(i);
        Bind(
            wxEVT_MENU,
            [this, factor](wxCommandEvent&) {
                ui::CWaitCursor wait;
                for (blotara::DispXView* view : DisplayViews())
                    view->SetMagnification(factor);
            },
            displayId(command));
        Bind(
            wxEVT_UPDATE_UI,
            [this, factor](wxUpdateUIEvent& event) { event.Check(IsCurrentMagnification(factor) != FALSE); },
            displayId(command));
    }
    for (int index = 0; index < 4; ++index) {
        Bind(
            wxEVT_MENU,
            [this, index](wxCommandEvent&) {
                ui::CWaitCursor wait;
                ToggleChannel(index);
                // After a toggle the shown channels need not be a single one, so -1 is passed
                // where viewOneChannel passes the channel's index.
                selectChannelBoxEntry(-1);
            },
            displayId(ID_CHANNEL_1 + index));
        Bind(
            wxEVT_UPDATE_UI,
            [index](wxUpdateUIEvent& event) {
                // The state is read from the main window's active child, the same document that
                // ToggleChannel changes while a child is active.
                ImageFrameHost* main = applicationImageFrame();
                CMDIChildWnd* active = main ? main->HostWindow().MDIGetActive() : nullptr;
                auto* doc = active ? dynamic_cast<CBlotaraImageDoc*>(active->GetActiveDocument()) : nullptr;
                const int n = doc ? doc->GetSize() : 0;
                event.Check(doc != nullptr && n > index &&
                            doc->m_bChannelShown[static_cast<std::size_t>(index)]);
                // The channel has to exist and the document needs at least two: index 0 requires 2
                // channels, index 3 requires 4. A one-channel document therefore has all four
                // entries disabled.
                if (n < std::max(2, index + 1))
                    event.Enable(false);
            },
            displayId(ID_CHANNEL_1 + index));
        Bind(
            wxEVT_MENU, [this, index](wxCommandEvent&) { viewOneChannel(index); },
            displayId(ID_VIEW_CHANNEL_1 + index));
        Bind(
            wxEVT_UPDATE_UI,
            [this, index](wxUpdateUIEvent& event) {
                auto* doc = dynamic_cast<ImgDoc*>(GetActiveDocument());
                if (doc == nullptr || doc->GetSize() < std::max(2, index + 1))
                    event.Enable(false);
            },
            displayId(ID_VIEW_CHANNEL_1 + index));
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { toggleObjects(); }, displayId(ID_OBJECTS_TOGGLE));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            event.SetText(m_bObjectsHidden ? "&Show objects" : "&Hide objects");
        },
        displayId(ID_OBJECTS_TOGGLE));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { setRegionMode(); }, displayId(ID_REGION_OF_INTEREST));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) { event.Check(m_nCurrentMode == ID_REGION_OF_INTEREST); },
        displayId(ID_REGION_OF_INTEREST));
}

BOOL CBlotaraImageMDI::IsCurrentMagnification(double factor) const
{
    // Only the document's first view is asked. Without a display and canvas there, 1.0 is
    // compared; a zoom of 1 over 2 gives 0.5, and the denominator is kept at 1 or more to avoid
    // dividing by zero.
    double zoom = 1.0;
    if (CDocument* doc = GetActiveDocument(); doc && !doc->GetViews().empty())
        if (auto* view = dynamic_cast<CBlotaraImageView*>(doc->GetViews().front()))
            if (blotara::DispXView* display = view->GetDisplayView(); display && display->GetCanvas())
                zoom = static_cast<double>(display->GetZoomNumerator()) /
                       std::max(display->GetZoomDenominator(), 1);
    return blotara::IsMagnificationChecked(zoom, factor) ? TRUE : FALSE;
}

void CBlotaraImageMDI::ToggleChannel(int index)
{
    ImageFrameHost* main = applicationImageFrame();
    CMDIChildWnd* active = main ? main->HostWindow().MDIGetActive() : nullptr;
    // This frame's own document is used only when the main window has no active child.
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(active ? active->GetActiveDocument() : GetActiveDocument());
    if (doc == nullptr)
        return;
    CSplitterWnd* splitter = GetSideBySideSplitter();
    const int columns = splitter ? splitter->GetColumnCount() : 0;
    blotara::ToggleChannelFlag(std::span<int>(doc->m_bChannelShown), columns, doc->GetSize(), index);
    // The flags are already changed here, so either branch lays out the new set of channels.
    if (m_nArrangement == blotara::kArrangementOverlay) {
        ShowOverlay();
    } else {
        layOutColumns(*doc);
        // The last shown column is the active pane now: its channel becomes the document's
        // active image, as a view's activation makes it, so the panes below show that channel.
        if (splitter != nullptr)
            if (auto* pane = dynamic_cast<CBlotaraImageView*>(splitter->GetActivePane(nullptr, nullptr)))
                pane->ActivateViewImage(0);
    }

    if (main == nullptr)
        return;
    if (auto* imageView = dynamic_cast<CBlotaraImageView*>(main->ActiveImageView()))
        if (blotara::DispXView* display = imageView->GetDisplayView())
            if (blotara::DispXMap* map = display->GetMapWindow())
                map->Refresh();
    RefreshToolWindows();
}

void CBlotaraImageMDI::viewOneChannel(int index)
{
    ui::CWaitCursor wait;
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (doc == nullptr)
        return;
    // Layouts 3 to 8 go to side by side first. The event is processed at once by the handler bound
    // to that command, so the arrangement has changed before the flags are cleared below.
    if (m_nChannelLayout >= 3 && m_nChannelLayout <= 8 && m_nArrangement != blotara::kArrangementSideBySide) {
        wxCommandEvent side(wxEVT_MENU, displayId(ID_SIDE_BY_SIDE));
        ProcessWindowEvent(side);
    }
    // Bounded by the flag array as well as by the channel count, so a document with more channels
    // than flags stays within the array.
    const int n = std::min(doc->GetSize(), static_cast<int>(doc->m_bChannelShown.size()));
    for (int c = 0; c < n; ++c)
        doc->m_bChannelShown[static_cast<std::size_t>(c)] = FALSE;
    // Clearing the flags first is what makes this toggle pick out one channel. ToggleChannel looks
    // up the active child itself, so this frame has to be the active one for both steps to mean
    // the same document.
    ToggleChannel(index);
    // An index past the last channel leaves the current channel unchanged.
    if (doc->GetSize() > index)
        doc->m_nCurrentChannel = index;
    selectChannelBoxEntry(index);
}

void CBlotaraImageMDI::toggleObjects()
{
    m_bObjectsHidden = m_bObjectsHidden ? FALSE : TRUE;
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    if (m_bObjectsHidden) {
        DOMgrDoc* holder = doc ? doc->GetDOMgrDoc() : nullptr;
        if (holder == nullptr)
            return;
        // Merged mode is set before the merged document is asked for.
        holder->setMergedMode();
        DOMDoc* merged = holder->getMergedDocument();
        MDrawObjectMgr* manager = merged ? merged->getObjectManager() : nullptr;
        if (manager == nullptr)
            return;
        // Linked managers are hidden too, and each name is stored with its own manager because it
        // is looked up there again. The stored pointers are used when the objects are shown, so
        // the managers must still exist then.
        hideAll(manager, m_hiddenObjects);
        for (MDrawObjectMgr* linked : manager->linkedManagers())
            hideAll(linked, m_hiddenObjects);
    } else {
        // Turning on shows what the hide step hid.
        for (const auto& [manager, name] : m_hiddenObjects)
            if (MDrawObject* object = manager->getObjectByName(name))
                object->setVisible(TRUE);
        // Emptied so that the next hide starts a new list; names no longer found were passed over
        // above.
        m_hiddenObjects.clear();
    }
    if (doc == nullptr)
        return;
    for (ui::DocumentView* v : doc->GetViews())
        if (auto* view = dynamic_cast<CBlotaraImageView*>(v))
            if (blotara::DispXCanvas* canvas = view->GetCanvas()) {
                // The canvas is marked stale before the repaint is requested, and Update then
                // paints at once instead of waiting for the event loop.
                canvas->MarkStale();
                canvas->Refresh(true);
                canvas->Update();
            }
}

void CBlotaraImageMDI::setRegionMode()
{
    ui::CWaitCursor wait;
    // The command's check mark is read from this field, while the loop below switches the mouse
    // mode in the display views.
    m_nCurrentMode = ID_REGION_OF_INTEREST;
    for (blotara::DispXView* view : DisplayViews())
        view->SetMouseMode(blotara::kModeCopyRegion);
}
