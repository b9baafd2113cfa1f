// Frame.h -- CFrameWnd: a top-level window that keeps one of its views active, so that commands
// reach that view first and views learn when they gain or lose the activation.
#pragma once

#include <wx/frame.h>
#include <wx/weakref.h>

#include <ui/Object.h>
#include <ui/View.h>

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

protected:
    bool TryBefore(wxEvent& event) override;

private:
    // Cleared by the toolkit when the view goes.
    wxWeakRef<wxWindow> m_active;
};
