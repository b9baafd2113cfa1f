// MDIFrame.cpp -- the main window with document tabs and the command route through them.
#include <ui/MDIFrame.h>

#include <ui/DocTemplate.h>

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CObject)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CObject)

CMDIFrameWnd::CMDIFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position, wxSize size)
    : wxAuiMDIParentFrame(parent, id, wxString::FromUTF8(title), position, size)
{ }

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The document frames go first, while the tab strip they leave is still whole: the toolkit's
    // own order destroys the strip under them. A frame's own destructor takes its tab out (a
    // child window is the toolkit's to delete at once, as it deletes children itself).
    if (wxAuiMDIClientWindow* client = GetClientWindow())
        for (std::size_t count = client->GetPageCount(); count > 0; --count) {
            delete client->GetPage(0);
            if (client->GetPageCount() >= count)
                break;
        }
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    return dynamic_cast<CMDIChildWnd*>(GetActiveChild());
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    if (child)
        SetActiveChild(child);
}

bool CMDIFrameWnd::ProcessEvent(wxEvent& event)
{
    if (!ui::isRoutedCommand(event))
        return wxAuiMDIParentFrame::ProcessEvent(event);
    // The active document frame first, unless the event climbs up from inside it and has been
    // there already; then this frame's handlers and the application's.
    CMDIChildWnd* child = MDIGetActive();
    if (child && child->m_entered != &event && child->RouteCommand(event))
        return true;
    return wxEvtHandler::ProcessEvent(event);
}

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd()
{
    // The views go before the document can be closed, so none outlives it.
    DestroyChildren();
    if (m_template)
        m_template->frameClosed(this, m_document);
}

BOOL CMDIChildWnd::LoadFrame(CMDIFrameWnd* parent, const char* title, CCreateContext* context)
{
    if (parent == nullptr || !Create(parent, wxID_ANY, wxString::FromUTF8(title ? title : "")))
        return FALSE;
    if (context) {
        m_document = context->m_pCurrentDoc;
        context->m_pCurrentFrame = this;
    }
    return OnCreateClient(context);
}

void CMDIChildWnd::ActivateFrame(int)
{
    Show();
    Activate();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(GetMDIParentFrame());
}

void CMDIChildWnd::MDIActivate()
{
    Activate();
}

bool CMDIChildWnd::RouteCommand(wxEvent& event)
{
    // Locally: this frame's TryBefore (view, document) and handlers, no climbing.
    return ProcessWindowEventLocally(event);
}

bool CMDIChildWnd::TryBefore(wxEvent& event)
{
    return RouteToViewAndDocument(event) || wxAuiMDIChildFrame::TryBefore(event);
}

bool CMDIChildWnd::ProcessEvent(wxEvent& event)
{
    if (!ui::isRoutedCommand(event))
        return wxAuiMDIChildFrame::ProcessEvent(event);
    const wxEvent* outer = m_entered;
    m_entered = &event;
    const bool handled = wxAuiMDIChildFrame::ProcessEvent(event);
    m_entered = outer;
    return handled;
}
