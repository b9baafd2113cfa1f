// MDIFrame.h -- the main window of a document program and the frames of its documents inside
// it. The window system has no overlapping child windows, so each document frame is a tab of
// the main window.
//
// Commands (menu items and their update-UI) travel one route: the active document frame's active
// view, that view's document (when it is a ui::CommandTarget), the document frame, the main
// frame, the application. The first stop that handles a command ends its route.
#pragma once

// The tab frames are declared only once the toolkit's settings are in.
#include <wx/defs.h>

#include <wx/aui/tabmdi.h>

#include <ui/Object.h>
#include <ui/View.h>
#include <ui/ViewFrame.h>

class CDocument;
class CMDIChildWnd;
class CMultiDocTemplate;

namespace ui {

/// What made a document frame and hears when it goes: the frame leaves its document to it.
class ChildFrameOwner {
public:
    /// `frame`, which showed `doc`, is going.
    virtual void frameClosed(CMDIChildWnd* frame, CDocument* doc) = 0;

protected:
    ~ChildFrameOwner() = default;
};

} // namespace ui

class CMDIFrameWnd : public wxAuiMDIParentFrame, public CObject {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position = wxDefaultPosition,
                 wxSize size = wxDefaultSize);
    ~CMDIFrameWnd() override;

    using CObject::IsKindOf;
    using wxAuiMDIParentFrame::IsKindOf;

    /// The active document frame (the selected tab), or null.
    CMDIChildWnd* MDIGetActive() const;
    /// Selects `child`'s tab.
    void MDIActivate(CMDIChildWnd* child);
    /// Shows `bar` (a document frame's, or the window's own); the bar it replaces first ends a
    /// keyboard selection (F10) while it is still in the window.
    void SetMenuBar(wxMenuBar* bar) override;

protected:
    bool ProcessEvent(wxEvent& event) override;
    /// A menu item's or tool's prompt shows in the status bar while it is pointed at; when it goes,
    /// the idle prompt (ui::kIdlePrompt) takes its place, never the text from before the prompt.
    void DoGiveHelp(const wxString& text, bool show) override;

private:
    friend class CMDIChildWnd;
    /// Tells the views when the active frame's active view is not the one last told.
    void NotifyActiveView();
    // The view last told it is active (cleared by the toolkit when the view goes).
    wxWeakRef<wxWindow> m_toldView;
    bool m_closing = false;
};

class CMDIChildWnd : public wxAuiMDIChildFrame, public CObject, public ui::ViewFrame {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    /// The window is made by LoadFrame.
    CMDIChildWnd();
    /// Leaves its document to the template that made the frame, which closes the document when no
    /// other frame shows it.
    ~CMDIChildWnd() override;

    using CObject::IsKindOf;
    using wxAuiMDIChildFrame::IsKindOf;

    /// Makes the frame as a tab of `parent` titled `title`, then its views from `context`
    /// (OnCreateClient). Returns FALSE when the window or the views could not be made.
    BOOL LoadFrame(CMDIFrameWnd* parent, const char* title, CCreateContext* context);

    wxWindow* GetFrameWindow() override { return this; }
    /// Shows the frame and selects its tab.
    void ActivateFrame(int show = -1) override;
    CMDIFrameWnd* GetMDIFrame() const;
    void MDIActivate();

    /// The document frame's part of the command route: the active view, its document, then the
    /// frame's own handlers (without climbing to the main frame). True when one handled it.
    bool RouteCommand(wxEvent& event);

#ifdef __WXGTK__
    /// A tab is a plain child window, though its class is a frame's: the top-level step of the
    /// realize handler (decorations, icons, the resize grip) would take its widget for a GTK
    /// window and write a critical line for each tab opened.
    void GTKHandleRealized() override
    {
        wxWindow::GTKHandleRealized();
    }
#endif

protected:
    bool TryBefore(wxEvent& event) override;
    bool ProcessEvent(wxEvent& event) override;
    void ActiveViewTold(CView* view) override;

private:
    friend class CMDIFrameWnd;
    friend class CMultiDocTemplate;
    ui::ChildFrameOwner* m_template = nullptr;
    CDocument* m_document = nullptr;
    // The command event that entered through this frame, while it climbs to the main frame.
    const wxEvent* m_entered = nullptr;
};
