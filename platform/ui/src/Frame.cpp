// Frame.cpp -- the active view of a frame and the routing of commands to it; the toolkit's busy
// cursor as the wait cursor.
#include <ui/Frame.h>
#include <ui/WaitCursor.h>

#include <wx/utils.h>

IMPLEMENT_DYNAMIC(CFrameWnd, CObject)

CFrameWnd::CFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position, wxSize size)
    : wxFrame(parent, id, wxString::FromUTF8(title), position, size)
{ }

bool CFrameWnd::TryBefore(wxEvent& event)
{
    // Commands go to the active view first (its own handlers only, so they do not climb back up
    // here), then to the frame's, whenever these were bound.
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)
        if (CView* view = GetActiveView(); view && view->ProcessWindowEventLocally(event))
            return true;
    return wxFrame::TryBefore(event);
}

CFrameWnd::~CFrameWnd() = default;

CView* CFrameWnd::GetActiveView() const
{
    return dynamic_cast<CView*>(m_active.get());
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify)
{
    CView* previous = GetActiveView();
    if (view == previous)
        return;
    m_active = view;
    if (!notify)
        return;
    if (previous)
        previous->OnActivateView(FALSE, view, previous);
    // The deactivated view may have taken the activation back.
    if (view && GetActiveView() == view)
        view->OnActivateView(TRUE, view, previous);
}

void ui::useToolkitWaitCursor()
{
    ui::setWaitCursorSource([](bool show) {
        if (show)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    });
}
