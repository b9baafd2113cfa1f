// Frame.cpp -- the active view of a frame and the routing of commands to it; the toolkit's busy
// cursor as the wait cursor.
#include <ui/Frame.h>
#include <ui/WaitCursor.h>

#include <ui/Document.h>

#include <wx/utils.h>

#include <memory>
#include <vector>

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

CDocument* CFrameWnd::GetActiveDocument() const
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CView* CFrameWnd::CreateView(CCreateContext* context, int id)
{
    if (context == nullptr || context->m_pNewViewClass == nullptr)
        return nullptr;
    std::unique_ptr<CObject> object(context->m_pNewViewClass->CreateObject());
    auto* view = dynamic_cast<CView*>(object.get());
    if (view == nullptr)
        return nullptr;
    object.release();
    if (context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(view);
    const wxSize client = GetClientSize();
    if (!view->Create(this, id, CRect(0, 0, client.x, client.y))) {
        // A view whose window was never made is not the toolkit's to delete.
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->RemoveView(view);
        delete view;
        return nullptr;
    }
    return view;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context)
{
    return CreateView(context) != nullptr ? TRUE : FALSE;
}

void CFrameWnd::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    std::vector<CView*> views;
    for (wxWindow* child : GetChildren())
        if (auto* view = dynamic_cast<CView*>(child))
            views.push_back(view);
    if (GetActiveView() == nullptr)
        for (CView* view : views)
            if (view->GetDlgCtrlID() == kFirstPaneId) {
                SetActiveView(view, FALSE);
                break;
            }
    for (CView* view : views)
        view->OnInitialUpdate();
    if (makeVisible)
        ActivateFrame();
}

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
