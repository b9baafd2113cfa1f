// ViewFrame.h -- what every frame that holds views does, whether it is a window of its own
// (CFrameWnd) or a document's tab in a main window (CMDIChildWnd): it keeps one view active, makes
// its views from a creation context, and routes commands to the active view and its document
// before its own handlers.
#pragma once

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <ui/Object.h>
#include <ui/Types.h>

class CDocument;
class CView;

namespace ui {
class ViewFrame;
}

/// What a frame is told when it makes its views: the class of the view, the document it shows,
/// the template that made them, the last view and the frame itself.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    ui::ViewFrame* m_pCurrentFrame = nullptr;
};

namespace ui {

class ViewFrame {
public:
    ViewFrame() = default;
    ViewFrame(const ViewFrame&) = delete;
    ViewFrame& operator=(const ViewFrame&) = delete;
    virtual ~ViewFrame();

    /// The frame's window.
    virtual wxWindow* GetFrameWindow() = 0;

    /// The active view, or null (also after the view went).
    CView* GetActiveView() const;
    /// Makes `view` (a view of this frame, or null) the active one. With `notify`, the view losing
    /// the activation and the one gaining it are told through OnActivateView, in that order.
    void SetActiveView(CView* view, BOOL notify = TRUE);
    /// The active view's document, or null.
    CDocument* GetActiveDocument() const;

    /// The identifier of a frame's main view.
    static constexpr int kFirstPaneId = 0xE900;
    /// Makes the frame's views: by default one view of the context's class as the main pane.
    /// Returns FALSE when no view could be made.
    virtual BOOL OnCreateClient(CCreateContext* context);
    /// A view of the context's class attached to its document, over the client area; null when
    /// the class makes no view or its window fails.
    CView* CreateView(CCreateContext* context, int id = kFirstPaneId);
    /// After the views were made: the main pane becomes the active view when none is, every
    /// view of the frame gets its initial update, and with `makeVisible` the frame is activated.
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    /// Shows the frame and brings it to the top. `show` is the show command (unused here).
    virtual void ActivateFrame(int show = -1) = 0;

protected:
    /// The first stops of a command or update-UI event: the active view's own handlers, then the
    /// active document when it is a ui::CommandTarget. Returns true when one of them handled it;
    /// other events are left alone.
    bool RouteToViewAndDocument(wxEvent& event);
    /// After SetActiveView told the views: `view` is the frame's active view now.
    virtual void ActiveViewTold(CView* view) { (void)view; }

private:
    // Cleared by the toolkit when the view goes.
    wxWeakRef<wxWindow> m_active;
};

/// Whether `event` travels the command route (menu commands and their update-UI).
bool isRoutedCommand(const wxEvent& event);

} // namespace ui
