// Frame.h -- CFrameWnd: a top-level window that keeps one of its views active, so that commands
// reach that view first and views learn when they gain or lose the activation.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <ui/Object.h>
#include <ui/View.h>

class CDocument;

/// What a frame is told when it makes its views: the class of the view, the document it shows,
/// the template that made them (opaque here), the last view and the frame itself.
struct CCreateContext {
    const CRuntimeClass* m_pNewViewClass = nullptr;
    CDocument* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
    CView* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

class CFrameWnd : public wxFrame, public CObject {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position = wxDefaultPosition,
              wxSize size = wxDefaultSize);
    ~CFrameWnd() override;

    using CObject::IsKindOf;
    using wxFrame::IsKindOf;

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
    virtual void ActivateFrame(int show = -1);

protected:
    bool TryBefore(wxEvent& event) override;

private:
    // Cleared by the toolkit when the view goes.
    wxWeakRef<wxWindow> m_active;
};
