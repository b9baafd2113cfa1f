// ImageFrameEditing.cpp -- the image frame's object editing: clipboard, select all, duplicate,
// undo and redo with the named action, aligning, moving and spacing the selection, each handed
// to the object document bound to the active view's canvas.
#include "shellwx/CBlotaraImageMDI.h"
#include "shellwx/CBlotaraImageView.h"

#include <display/DispXCanvas.h>
#include <display/DispXView.h>
#include <drawobj/ClipBoard.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/MDrawObjectExt.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/window.h>

namespace {

// Binds the frame's editing commands to their handlers and to the rules that enable them. The
// handlers go through delegate, which finds the active canvas's object document, runs the
// operation on it and optionally returns the focus to the view. Commands that share arrow keys
// first ask forwardArrowKey and do nothing if it returns true. Update rules that read the object
// manager disable their item when there is no active view, but leave its state alone when the view
// has no manager.
int editId(int command)
{
    return ui::wxIdOf(command);
}

// The order matches the command offsets: 0 from ID_ALIGN_LEFT or ID_MOVE_LEFT is the left arrow, 3
// the down arrow.
constexpr int kArrowKeys[4] = {WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN};

} // namespace

void CBlotaraImageMDI::bindEditCommands()
{
    // Holds the commands that map to a DOMDoc member without arguments, so that one handler body
    // serves them all.
    struct Delegated {
        int command;
        int (DOMDoc::*operation)();
    };
    const Delegated delegated[] = {
        {ID_EDIT_CUT, &DOMDoc::cutSelection},   {ID_EDIT_COPY, &DOMDoc::copySelection},
        {ID_EDIT_PASTE, &DOMDoc::pasteInPlace}, {ID_DROP, &DOMDoc::pasteAtCursor},
        {ID_SELECT_ALL, &DOMDoc::selectAll},    {ID_DUPLICATE, &DOMDoc::duplicate},
        {ID_EDIT_UNDO, &DOMDoc::undo},
    };
    // Each handler copies its entry, since the table is local and gone by the time a command
    // arrives.
    for (const Delegated& d : delegated)
        Bind(
            wxEVT_MENU,
            [this, d](wxCommandEvent&) {
                ui::CWaitCursor wait;
                delegate([d](DOMDoc& doc) { (doc.*d.operation)(); }, true);
            },
            editId(d.command));
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::CWaitCursor wait;
            // Redo is called on the object manager and not on DOMDoc, so it cannot be an entry in
            // the table above.
            delegate(
                [](DOMDoc& doc) {
                    if (MDrawObjectMgr* manager = doc.getObjectManager())
                        manager->redo();
                },
                true);
        },
        editId(ID_EDIT_REDO));

    // These need at least one selected object.
    for (int command : {ID_EDIT_CUT, ID_EDIT_COPY, ID_DUPLICATE})
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateSelected(event, 1); }, editId(command));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updatePaste(event, true); }, editId(ID_EDIT_PASTE));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updatePaste(event, false); }, editId(ID_DROP));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            // What counts here is whether there are objects at all, not whether some are selected.
            CBlotaraImageView* view = ActiveImageView();
            MDrawObjectMgr* manager = view ? view->GetActiveObjectManager() : nullptr;
            if (view == nullptr)
                event.Enable(false);
            else if (manager != nullptr)
                event.Enable(!manager->getObjectList().empty());
        },
        editId(ID_SELECT_ALL));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateUndo(event, false); }, editId(ID_EDIT_UNDO));
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateUndo(event, true); }, editId(ID_EDIT_REDO));

    // Aligning: the four edges come from Ctrl+arrows, the two centres from the menu only.
    for (int code = 0; code < 6; ++code) {
        Bind(
            wxEVT_MENU,
            [this, code](wxCommandEvent&) {
                ui::CWaitCursor wait;
                // Codes 4 and 5 are the centres and have no arrow key; the test on code also keeps
                // the index within the four keys.
                if (code < 4 && forwardArrowKey(kArrowKeys[code]))
                    return;
                delegate([code](DOMDoc& doc) { doc.alignSelection(code); }, false);
            },
            editId(ID_ALIGN_LEFT + code));
        // Aligning needs a second object to line up with.
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateSelected(event, 2); },
            editId(ID_ALIGN_LEFT + code));
    }
    // Moving: a pixel with the plain arrows, a large step with Shift; the mode stays.
    for (int code = 0; code < 8; ++code) {
        Bind(
            wxEVT_MENU,
            [this, code](wxCommandEvent&) {
                ui::CWaitCursor wait;
                // Codes 4 to 7 are the large steps and use the same arrows, so code 5 wraps to
                // index 1, the right arrow.
                if (forwardArrowKey(kArrowKeys[code % 4]))
                    return;
                // The last argument keeps delegate from switching the mouse to tool mode.
                delegate([code](DOMDoc& doc) { doc.nudgeSelection(code); }, false, false);
            },
            editId(ID_MOVE_LEFT + code));
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateSelected(event, 1); },
            editId(ID_MOVE_LEFT + code));
    }
    for (int code = 0; code < 2; ++code) {
        Bind(
            wxEVT_MENU,
            [this, code](wxCommandEvent&) {
                ui::CWaitCursor wait;
                delegate([code](DOMDoc& doc) { doc.spaceSelection(code); }, false);
            },
            editId(ID_SPACE_ACROSS + code));
        // Three objects are the fewest with two gaps that can be made equal.
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { updateSelected(event, 3); },
            editId(ID_SPACE_ACROSS + code));
    }

    // The enabling rules of Set Font and Pen Style.
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(HasSelectedObjects() != FALSE); },
        editId(ID_SET_FONT));
    Bind(
        wxEVT_UPDATE_UI,
        [this](wxUpdateUIEvent& event) {
            CBlotaraImageView* view = ActiveImageView();
            MDrawObjectMgr* manager = view ? view->GetActiveObjectManager() : nullptr;
            if (view == nullptr) {
                event.Enable(false);
                return;
            }
            if (manager == nullptr)
                return;
            // One MSingle among the selected objects is enough, whatever else is selected; an
            // empty selection leaves this false and disables the item.
            bool single = false;
            for (MDrawObject* object : manager->getSelectedObjects())
                single = single || dynamic_cast<MSingle*>(object) != nullptr;
            event.Enable(single);
        },
        editId(ID_PEN_STYLE));
}

void CBlotaraImageMDI::delegate(const std::function<void(DOMDoc&)>& operation, bool focus, bool selectMode)
{
    // The view is fetched before the operation runs, so the focus goes to the view that was active
    // when the command came.
    CView* view = GetActiveView();
    blotara::DispXView* display = ActiveDisplayView();
    // Without a display and its canvas nothing happens, not even the change of focus.
    if (display == nullptr || display->GetCanvas() == nullptr)
        return;
    // The mode is switched before the operation, and also when no object document is found.
    if (selectMode)
        display->SetMouseMode(blotara::kModeTool);
    if (DOMDoc* doc = ActiveCanvasDocument())
        operation(*doc);
    if (focus && view != nullptr)
        view->SetFocus();
}

// Returns true when the caller should leave the arrow key alone and skip its own operation. The
// answer depends on the focus only; the key itself is not looked at.
bool CBlotaraImageMDI::forwardArrowKey(int)
{
    // The Inspector is a window of its own, so its controls keep their arrow keys before any key
    // reaches this frame's table; a key that still finds the focus in a control of the current
    // pane is left to that control.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr)
        focus = GetActiveView();
    // With neither a focused window nor an active view there is nothing to act on, so the command
    // is dropped.
    if (focus == nullptr)
        return true;
    wxWindow* parent = focus->GetParent();
    // A null parent, or one that is not a CObject, gives null here and the frame handles the key.
    // The class below must match exactly; a class derived from m_pInspectorPane does not count.
    auto* object = dynamic_cast<CObject*>(parent);
    return object != nullptr && m_pInspectorPane != nullptr && object->GetRuntimeClass() == m_pInspectorPane;
}

void CBlotaraImageMDI::updateSelected(wxUpdateUIEvent& event, std::size_t needed)
{
    CBlotaraImageView* view = ActiveImageView();
    if (view == nullptr) {
        event.Enable(false);
        return;
    }
    // With needed at 2, one selected object disables the item and two enable it.
    if (MDrawObjectMgr* manager = view->GetActiveObjectManager())
        event.Enable(manager->getSelectedObjects().size() >= needed);
}

void CBlotaraImageMDI::updatePaste(wxUpdateUIEvent& event, bool overlayRule)
{
    auto* doc = dynamic_cast<ImgDoc*>(GetActiveDocument());
    // Paste passes overlayRule and is disabled while several channels are overlaid; ID_DROP passes
    // false and skips this test.
    if (overlayRule && m_nArrangement == blotara::kArrangementOverlay && doc != nullptr &&
        doc->GetSize() > 1) {
        event.Enable(false);
        return;
    }
    CBlotaraImageView* view = ActiveImageView();
    if (view == nullptr) {
        event.Enable(false);
        return;
    }
    if (view->GetActiveObjectManager() == nullptr)
        return;
    const ClipBoard::Objects* objects = ClipBoard::getObjects();
    // No clipboard list and an empty one both disable the item.
    event.Enable(objects != nullptr && !objects->empty());
}

void CBlotaraImageMDI::updateUndo(wxUpdateUIEvent& event, bool redo)
{
    CBlotaraImageView* view = ActiveImageView();
    if (view == nullptr) {
        event.Enable(false);
        return;
    }
    MDrawObjectMgr* manager = view->GetActiveObjectManager();
    if (manager == nullptr)
        return;
    const std::deque<int>& codes = redo ? manager->redoCodes() : manager->undoCodes();
    const std::size_t records = redo ? manager->redoRecords() : manager->undoRecords();
    // The front code is read only if there is one, as front on an empty deque is undefined; -1
    // stands for none. Record and code counts are passed separately because they come from
    // different sources in the manager.
    const blotara::UndoItemState state =
        blotara::UndoItem(redo, records, codes.size(), codes.empty() ? -1 : codes.front());
    // Text and enabled state come from the same result, so the named action and its availability
    // agree.
    event.SetText(state.text);
    event.Enable(state.enabled);
}
