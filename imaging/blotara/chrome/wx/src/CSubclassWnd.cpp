// CSubclassWnd.cpp -- hooks as pushed event handlers.
#include <chromewx/CSubclassWnd.h>

#include <wx/window.h>

// Puts an object in front of a window's event handlers and takes it out again when the object or
// the window goes, so the window is never left with a dangling handler.
CSubclassWnd::~CSubclassWnd()
{
    Subclass(nullptr);
}

BOOL CSubclassWnd::Subclass(wxWindow* window)
{
    // The old window is left first, since a handler can stand in only one chain at a time.
    if (m_window) {
        m_window->Unbind(wxEVT_DESTROY, &CSubclassWnd::onWindowDestroy, this);
        m_window->RemoveEventHandler(this);
        m_window = nullptr;
    }
    if (window) {
        window->PushEventHandler(this);
        // The toolkit wants every pushed handler gone before the window goes.
        window->Bind(wxEVT_DESTROY, &CSubclassWnd::onWindowDestroy, this);
        m_window = window;
    }
    return TRUE;
}

void CSubclassWnd::onWindowDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events also travel up from child windows, so only the hooked window's own event may
    // end the hook.
    if (event.GetEventObject() == m_window)
        Subclass(nullptr);
}

bool CSubclassWnd::HandleEvent(wxEvent&)
{
    return false;
}

bool CSubclassWnd::ProcessEvent(wxEvent& event)
{
    if (HandleEvent(event))
        return true;
    return wxEvtHandler::ProcessEvent(event);
}
