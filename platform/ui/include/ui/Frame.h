// Frame.h -- CFrameWnd: a top-level window that keeps one of its views active, so that commands
// reach that view first and views learn when they gain or lose the activation.
#pragma once

#include <wx/frame.h>

#include <ui/Object.h>
#include <ui/View.h>
#include <ui/ViewFrame.h>

class CFrameWnd : public wxFrame, public CObject, public ui::ViewFrame {
    DECLARE_DYNAMIC(CFrameWnd)
public:
    CFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position = wxDefaultPosition,
              wxSize size = wxDefaultSize);
    ~CFrameWnd() override;

    using CObject::IsKindOf;
    using wxFrame::IsKindOf;

    wxWindow* GetFrameWindow() override { return this; }
    void ActivateFrame(int show = -1) override;

protected:
    /// Commands go to the active view, its document, then the frame (and the application).
    bool TryBefore(wxEvent& event) override;
};
