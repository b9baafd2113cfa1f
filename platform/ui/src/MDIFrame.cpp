// MDIFrame.cpp -- the main window with document tabs and the command route through them.
#include <ui/MDIFrame.h>

#include <ui/StatusBar.h>

#include <wx/menu.h>
#include <wx/statusbr.h>

#ifdef __WXGTK__
// The few calls of the toolkit's widgets needed here; their headers are not installed beside the
// toolkit's own.
extern "C" {
unsigned long gtk_menu_shell_get_type();
unsigned long gtk_container_get_type();
int g_type_check_instance_is_a(void* instance, unsigned long type);
void gtk_container_foreach(void* container, void (*callback)(void* widget, void* data), void* data);
void gtk_menu_shell_deactivate(void* menuShell);
}

namespace {

// Ends the keyboard selection of the menu bar in a widget (the toolkit wraps the bar in a box).
void endMenuSelection(void* widget, void* /*data*/)
{
    if (g_type_check_instance_is_a(widget, gtk_menu_shell_get_type()))
        gtk_menu_shell_deactivate(widget);
    else if (g_type_check_instance_is_a(widget, gtk_container_get_type()))
        gtk_container_foreach(widget, endMenuSelection, nullptr);
}

} // namespace
#endif

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CObject)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CObject)

CMDIFrameWnd::CMDIFrameWnd(wxWindow* parent, int id, const char* title, wxPoint position, wxSize size)
    : wxAuiMDIParentFrame(parent, id, wxString::FromUTF8(title), position, size)
{ }

void CMDIFrameWnd::SetMenuBar(wxMenuBar* bar)
{
#ifdef __WXGTK__
    // F10 leaves the bar selected. A bar taken out of the window so ends that selection when it
    // goes, outside any window, and the toolkit takes the bar itself for its window.
    if (wxMenuBar* shown = GetMenuBar(); shown != nullptr && shown != bar && shown->GetHandle() != nullptr)
        endMenuSelection(shown->GetHandle(), nullptr);
#endif
    wxAuiMDIParentFrame::SetMenuBar(bar);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    // The document frames go first, while the tab strip they leave is still whole: the toolkit's
    // own order destroys the strip under them. A frame's own destructor takes its tab out (a
    // child window is the toolkit's to delete at once, as it deletes children itself). The views of
    // the tabs left hear nothing of it: the program that listens is going too.
    m_closing = true;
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
    if (child == nullptr)
        return;
    SetActiveChild(child);
    // An already selected tab changes no page, so nothing else tells its view.
    NotifyActiveView();
}

void CMDIFrameWnd::NotifyActiveView()
{
    if (m_closing)
        return;
    CMDIChildWnd* child = MDIGetActive();
    CView* now = child ? child->GetActiveView() : nullptr;
    CView* old = dynamic_cast<CView*>(m_toldView.get());
    // A new frame's tab is chosen before its views are made: the views are told once it has one,
    // so that both hear of the other.
    if (now == old || (child && now == nullptr))
        return;
    m_toldView = now;
    if (old)
        old->OnActivateView(FALSE, now, old);
    // The deactivated view may have changed what is active.
    if (now && MDIGetActive() == child && child->GetActiveView() == now)
        now->OnActivateView(TRUE, now, old);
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

void CMDIFrameWnd::DoGiveHelp(const wxString& text, bool show)
{
    // The text from before a prompt is out of date once the prompt goes (a position, a mode's
    // message); the class library shows its idle prompt then.
    wxStatusBar* bar = GetStatusBar();
    const int pane = GetStatusBarPane();
    if (bar == nullptr || pane < 0 || pane >= bar->GetFieldsCount())
        return;
    bar->SetStatusText(show ? text : wxString(ui::kIdlePrompt), pane);
}

CMDIChildWnd::CMDIChildWnd()
{
    // The tab strip activates the frame when its page is chosen (by the user, by the program or
    // as a frame closes); the page is already the selected one.
    Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
        event.Skip();
        if (CMDIFrameWnd* main = event.GetActive() ? GetMDIFrame() : nullptr)
            if (main->MDIGetActive() == this)
                main->NotifyActiveView();
    });
}

CMDIChildWnd::~CMDIChildWnd()
{
    // A menu bar of this frame that the main window shows goes back to the main window's own
    // before the toolkit deletes it with the frame.
    if (wxMenuBar* own = GetMenuBar())
        if (CMDIFrameWnd* main = GetMDIFrame(); main && main->GetMenuBar() == own) {
            main->SetChildMenuBar(nullptr);
            if (main->GetMenuBar() == own)
                main->SetMenuBar(nullptr);
        }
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
    MDIActivate();
}

CMDIFrameWnd* CMDIChildWnd::GetMDIFrame() const
{
    return dynamic_cast<CMDIFrameWnd*>(GetMDIParentFrame());
}

void CMDIChildWnd::MDIActivate()
{
    Activate();
    // A new frame's tab was selected before its views were made; this tells its view.
    if (CMDIFrameWnd* main = GetMDIFrame(); main && main->MDIGetActive() == this)
        main->NotifyActiveView();
}

void CMDIChildWnd::ActiveViewTold(CView* view)
{
    // The views were told already: a later tab change starts from this one.
    if (CMDIFrameWnd* main = GetMDIFrame(); main && main->MDIGetActive() == this)
        main->m_toldView = view;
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
