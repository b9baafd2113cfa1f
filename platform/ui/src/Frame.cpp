// Frame.cpp -- a top-level frame of views; the toolkit's busy cursor as the wait cursor.
#include <ui/Frame.h>
#include <ui/WaitCursor.h>

#include <wx/utils.h>

IMPLEMENT_DYNAMIC(CFrameWnd, CObject)

CFrameWnd::CFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position, wxSize size)
    : wxFrame(parent, id, wxString::FromUTF8(title), position, size)
{ }

bool CFrameWnd::TryBefore(wxEvent& event)
{
    return RouteToViewAndDocument(event) || wxFrame::TryBefore(event);
}

CFrameWnd::~CFrameWnd() = default;

void CFrameWnd::ActivateFrame(int)
{
    Show();
    Raise();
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
