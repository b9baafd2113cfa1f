// ImageFrameModes.cpp -- the image frame's display modes, draw tools, zoom and map commands and
// its two arrangements of a multi-channel image.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"
#include "shellwx/ImageFrameHost.h"

#include <inspector/CInspectorWnd.h>
#include <display/ColorMapper.h>
#include <display/DispXCanvas.h>
#include <display/DispXMap.h>
#include <display/DispXView.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MToolMgr.h>
#include <quantwx/CDefineGridCellsDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/Splitter.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <array>

namespace {

// Binds the frame's mode, tool, zoom, map and arrangement commands to menu handlers and to update
// handlers that set their checks and enabled states. Choosing a mode or tool stores its command in
// m_nCurrentMode and then passes the change to the display views; the update handlers compare that
// field with their own command, so at most one mode shows as current. The map and the two
// arrangements keep their state apart, in m_nMapCommand, m_nArrangement and m_nChannelLayout.
// bindModeCommands must run before any of these commands has an effect.
struct ModeCommand {
    int command;
    int mouseMode;
};
constexpr std::array<ModeCommand, 8> kDisplayModes = {{
    {CBlotaraImageMDI::ID_PIXEL_LOCATOR, blotara::kModeLocator},
    {CBlotaraImageMDI::ID_PIXEL_DISTANCE, blotara::kModeDistance},
    {CBlotaraImageMDI::ID_ENLARGE, blotara::kModeEnlarge},
    {CBlotaraImageMDI::ID_REDUCE, blotara::kModeReduce},
    {CBlotaraImageMDI::ID_CREATE_FRAME, blotara::kModeZoomArea},
    {CBlotaraImageMDI::ID_PREVIOUS_FRAME, blotara::kModePreviousArea},
    {CBlotaraImageMDI::ID_PAN, blotara::kModePan},
    {CBlotaraImageMDI::ID_MAGNIFIER, blotara::kModeMagnifier},
}};

// The command is what the frame remembers and checks in the menu; the action is the number sent to
// the notifier attached to each canvas.
struct ToolCommand {
    int command;
    unsigned action;
};
constexpr std::array<ToolCommand, 9> kDrawTools = {{
    {CBlotaraImageMDI::ID_OBJECT_ROTATE, 853},
    {CBlotaraImageMDI::ID_LINE, 901},
    {CBlotaraImageMDI::ID_RECTANGLE, 902},
    {CBlotaraImageMDI::ID_POLYLINE, 903},
    {CBlotaraImageMDI::ID_POLYGON, 907},
    {CBlotaraImageMDI::ID_ELLIPSE, 905},
    {CBlotaraImageMDI::ID_REGION, 917},
    {CBlotaraImageMDI::ID_TEXT, 912},
    {CBlotaraImageMDI::ID_AUTO_TRACER, 918},
}};
constexpr unsigned kGridTool = 908;

constexpr int kGroupType = 1010;

int modeId(int command)
{
    return ui::wxIdOf(command);
}

} // namespace

void CBlotaraImageMDI::bindModeCommands()
{
    // Each handler captures its own copy of the row, so one loop serves the whole table and a new
    // mode needs only a new row.
    for (const ModeCommand& m : kDisplayModes) {
        Bind(
            wxEVT_MENU, [this, m](wxCommandEvent&) { setDisplayMode(m.command, m.mouseMode); },
            modeId(m.command));
        Bind(
            wxEVT_UPDATE_UI,
            [this, m](wxUpdateUIEvent& event) {
                bool current = m_nCurrentMode == m.command;
                // The zoom area command shows as current only while the frame also has an active
                // document.
                if (m.command == ID_CREATE_FRAME)
                    current = current && GetActiveDocument() != nullptr;
                event.Check(current);
            },
            modeId(m.command));
    }
    for (const ToolCommand& t : kDrawTools) {
        Bind(
            wxEVT_MENU, [this, t](wxCommandEvent&) { setDrawTool(t.command, t.action, false); },
            modeId(t.command));
        // One member serves all the tools, because it works out the command from the event's id.
        Bind(wxEVT_UPDATE_UI, &CBlotaraImageMDI::onUpdateTool, this, modeId(t.command));
    }
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnGrid(); }, modeId(ID_GRID));
    Bind(wxEVT_UPDATE_UI, &CBlotaraImageMDI::onUpdateTool, this, modeId(ID_GRID));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetObjectSelectMode(); }, modeId(ID_OBJECT_SELECT));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(m_nCurrentMode == ID_OBJECT_SELECT); },
        modeId(ID_OBJECT_SELECT));
    // Grouping and ungrouping act once on the selection, so keepMode is true and the checked tool
    // stays the one chosen before.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { setDrawTool(ID_GROUP, 804, true); }, modeId(ID_GROUP));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { setDrawTool(ID_UNGROUP, 805, true); }, modeId(ID_UNGROUP));
    const auto updateGroup = [this](wxUpdateUIEvent& event, bool ungroup) {
        if (m_nArrangement == blotara::kArrangementOverlay)
            event.Enable(false);
        CBlotaraImageView* view = ActiveImageView();
        if (view == nullptr) {
            event.Enable(false);
            return;
        }
        MDrawObjectMgr* manager = view->GetActiveObjectManager();
        // Without a manager there is no selection to judge, and the item keeps the state it has.
        if (manager == nullptr)
            return;
        const MDrawObjectMgr::Selection selection = manager->getSelectedObjects();
        // Group needs at least two selected objects. Ungroup needs one object of the group type
        // anywhere in the selection: a group picked with two lines enables both commands, a single
        // line neither.
        bool enable = selection.size() > 1;
        if (ungroup) {
            enable = false;
            for (MDrawObject* object : selection)
                enable = enable || object->getType() == kGroupType;
        }
        event.Enable(enable);
    };
    Bind(
        wxEVT_UPDATE_UI, [updateGroup](wxUpdateUIEvent& event) { updateGroup(event, false); },
        modeId(ID_GROUP));
    Bind(
        wxEVT_UPDATE_UI, [updateGroup](wxUpdateUIEvent& event) { updateGroup(event, true); },
        modeId(ID_UNGROUP));

    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { resetFrame(); }, modeId(ID_RESET_FRAME));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            // Reset applies to the zoom area, so it is offered only in the two modes that work
            // with one.
            event.Enable(m_nCurrentMode == ID_CREATE_FRAME || m_nCurrentMode == ID_PREVIOUS_FRAME);
        },
        modeId(ID_RESET_FRAME));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            for (blotara::DispXView* view : DisplayViews())
                view->ZoomToActualSize();
        },
        modeId(ID_ACTUAL_SIZE));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { fitToWindow(); }, modeId(ID_FIT_TO_WINDOW));
    for (int command : {ID_ZOOM_IN, ID_ZOOM_OUT})
        Bind(
            wxEVT_MENU,
            [this, command](wxCommandEvent&) {
                ui::CWaitCursor wait;
                // Only the document's first view zooms; the others follow its zoom events.
                CDocument* doc = GetActiveDocument();
                // The view list must hold something before its front element is taken.
                if (doc == nullptr || doc->GetViews().empty())
                    return;
                if (auto* view = dynamic_cast<CBlotaraImageView*>(doc->GetViews().front()))
                    if (blotara::DispXView* display = view->GetDisplayView())
                        display->ZoomAtCenter(command == ID_ZOOM_IN ? 1 : -1);
            },
            modeId(command));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            if (CView* view = GetActiveView()) {
                // The command is sent on to the active view under the view's own id, so the view's
                // handler does the work and the frame keeps no colour state.
                wxCommandEvent colour(wxEVT_MENU, modeId(ID_VIEW_COLOR_MAPPER));
                view->GetEventHandler()->ProcessEvent(colour);
            }
        },
        modeId(ID_COLOR_ADJUST));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
            // The check follows the mapper's window itself, so it also clears when that window
            // goes away by other means; a document without such a mapper shows no check.
            auto* mapper = doc ? dynamic_cast<blotara::ZQColorMapper*>(doc->pGetColorMapper()) : nullptr;
            event.Check(mapper != nullptr && mapper->HasWindow());
        },
        modeId(ID_COLOR_ADJUST));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { toggleMap(); }, modeId(ID_MAP));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Check(m_nMapCommand == ID_MAP); },
        modeId(ID_MAP));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            if (CView* view = GetActiveView()) {
                wxCommandEvent print(wxEVT_MENU, modeId(ID_FILE_PRINT));
                view->GetEventHandler()->ProcessEvent(print);
            }
        },
        modeId(ID_FILE_PRINT));

    // Both arrangements need an image document of two or more channels. The check asks for the
    // matching arrangement and for a channel layout of 3 or 4, so with another layout neither item
    // is checked.
    for (int command : {ID_OVERLAY, ID_SIDE_BY_SIDE}) {
        Bind(
            wxEVT_MENU, [this, command](wxCommandEvent&) { arrange(command == ID_SIDE_BY_SIDE); },
            modeId(command));
        Bind(
            wxEVT_UPDATE_UI,
            [this, command](wxUpdateUIEvent& event) {
                auto* doc = dynamic_cast<ImgDoc*>(GetActiveDocument());
                event.Enable(doc != nullptr && doc->GetSize() >= 2);
                const int wanted =
                    command == ID_OVERLAY ? blotara::kArrangementOverlay : blotara::kArrangementSideBySide;
                event.Check(m_nArrangement == wanted && (m_nChannelLayout == 3 || m_nChannelLayout == 4));
            },
            modeId(command));
    }
}

void CBlotaraImageMDI::onUpdateTool(wxUpdateUIEvent& event)
{
    // The event carries the wx id, while m_nCurrentMode holds the command id; the two can be
    // compared only after this conversion.
    const int command = ui::templateIdOf(event.GetId());
    event.Enable(m_nArrangement != blotara::kArrangementOverlay);
    event.Check(m_nCurrentMode == command);
}

void CBlotaraImageMDI::setDisplayMode(int command, int mouseMode)
{
    ui::CWaitCursor wait;
    m_nCurrentMode = command;
    for (blotara::DispXView* view : DisplayViews())
        view->SetMouseMode(mouseMode);
}

// Puts the views into tool mode before sending the action to the notifier of each canvas; a canvas
// with no notifier attached just gets the mouse mode. With keepMode true the remembered command,
// and so the menu check, is left alone.
void CBlotaraImageMDI::setDrawTool(int command, unsigned action, bool keepMode)
{
    ui::CWaitCursor wait;
    if (!keepMode)
        m_nCurrentMode = command;
    for (blotara::DispXView* view : DisplayViews()) {
        view->SetMouseMode(blotara::kModeTool);
        if (Notifier* target = view->GetCanvas()->GetAttachedNotifier())
            target->doAction(action);
    }
}

void CBlotaraImageMDI::SetObjectSelectMode()
{
    setDrawTool(ID_OBJECT_SELECT, MToolMgr::kSelectTool, false);
}

void CBlotaraImageMDI::OnGrid()
{
    ui::CWaitCursor wait;
    m_nCurrentMode = ID_GRID;
    std::int32_t result = CDefineGridCellsDlg::kRefused;
    // A refused entry opens a fresh dialog, until the cells are stored or the user gives up. When
    // no dialog can be made, result stays kRefused, which ends the loop through the break and is
    // then treated like a cancel below.
    while (result == CDefineGridCellsDlg::kRefused) {
        CDefineGridCellsDlg dialog(this);
        if (dialog.DoModal() == -1) // no dialog could be made: as cancelled
            break;
        result = dialog.result;
    }
    if (result == CDefineGridCellsDlg::kStored) {
        // The grid tool starts only after the definition has been stored.
        setDrawTool(ID_GRID, kGridTool, false);
        return;
    }
    ImageFrameHost* main = applicationImageFrame();
    // After a cancel the object selection tool is set on the main window's active image frame, or
    // on this one when the active child is of another kind or there is none.
    auto* active = dynamic_cast<CBlotaraImageMDI*>(main ? main->HostWindow().MDIGetActive() : nullptr);
    (active ? active : this)->SetObjectSelectMode();
}

void CBlotaraImageMDI::resetFrame()
{
    ui::CWaitCursor wait;
    m_nCurrentMode = ID_CREATE_FRAME;
    for (blotara::DispXView* view : DisplayViews()) {
        // The area is cleared first, so that the size is computed without it and the redraw uses
        // the new size.
        view->ResetZoomArea();
        view->RecalcDisplaySize();
        view->RefreshView();
    }
}

void CBlotaraImageMDI::fitToWindow()
{
    ui::CWaitCursor wait;
    CView* target = nullptr;
    CSplitterWnd* splitter = GetSideBySideSplitter();
    // Side by side, the pane to fit is the active one in the splitter's only row used here, row 0,
    // with column 0 when no pane is active. Otherwise the frame's active view is fitted.
    if (m_nArrangement != blotara::kArrangementOverlay && splitter != nullptr) {
        int column = 0;
        if (splitter->GetActivePane(nullptr, &column) == nullptr)
            column = 0;
        target = dynamic_cast<CView*>(splitter->GetPane(0, column));
    } else {
        target = GetActiveView();
    }
    auto* view = dynamic_cast<CBlotaraImageView*>(target);
    blotara::DispXView* display = view ? view->GetDisplayView() : nullptr;
    if (display == nullptr)
        return;
    // One view is fitted to its window and the others take over its zoom, so that the channels
    // stay at the same scale.
    display->FitToWindow(TRUE);
    // The canvas zoom, which SetMagnification takes; the stored factor is that zoom divided by
    // the image's physical factor and would magnify the others by its inverse.
    const double zoom =
        static_cast<double>(display->GetZoomNumerator()) / std::max(display->GetZoomDenominator(), 1);
    // The cast to double keeps fractions: 1 over 2 gives 0.5, where integer division would give 0.
    // A denominator below 1 counts as 1, which rules out division by zero.
    for (blotara::DispXView* other : DisplayViews())
        other->SetMagnification(zoom);
}

void CBlotaraImageMDI::toggleMap()
{
    ui::CWaitCursor wait;
    blotara::DispXView* display = ActiveDisplayView();
    if (display == nullptr)
        return;
    display->ToggleMapWindow();
    blotara::DispXMap* map = display->GetMapWindow();
    // The state is read back from the window after the toggle instead of being flipped here, so
    // the menu check matches what is on screen even if no map window came up.
    m_nMapCommand = map != nullptr && map->IsShown() ? ID_MAP : 0;
}

void CBlotaraImageMDI::arrange(bool sideBySide)
{
    ui::CWaitCursor wait;
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(GetActiveDocument());
    // The channel box is reset before the document is tested, so this happens even when the active
    // document is not an image.
    selectChannelBoxEntry(-1);
    if (doc == nullptr)
        return;
    if (sideBySide) {
        // The widths are set once the splitter is shown: a hidden one has no width to divide.
        ShowSideBySide();
        layOutColumns(*doc);
    } else {
        ShowOverlay();
    }
    // This comes last because the tool windows follow the active image view, which the change of
    // arrangement may have replaced.
    RefreshToolWindows();
}
