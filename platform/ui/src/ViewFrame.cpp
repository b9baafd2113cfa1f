// ViewFrame.cpp -- the active view of a frame, the views it makes, the first stops of the command
// route, and the way a view finds the frame it sits in.
#include <ui/ViewFrame.h>

#include <ui/CmdUI.h>
#include <ui/DialogTemplate.h>
#include <ui/Document.h>
#include <ui/View.h>

#include <memory>
#include <vector>

namespace ui {

namespace {

// The state an update-UI event carries back to the menu item.
class UpdateUiState : public CCmdUI {
public:
    explicit UpdateUiState(wxUpdateUIEvent& event) : m_event(event)
    {
        m_nID = static_cast<UINT>(templateIdOf(event.GetId()));
    }
    void Enable(BOOL on) override { m_event.Enable(on != 0); }
    void SetCheck(int check) override { m_event.Check(check != 0); }
    void SetText(const char* text) override { m_event.SetText(wxString::FromUTF8(text ? text : "")); }

private:
    wxUpdateUIEvent& m_event;
};

} // namespace

bool isRoutedCommand(const wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    return type == wxEVT_MENU || type == wxEVT_UPDATE_UI;
}

ViewFrame::~ViewFrame() = default;

CView* ViewFrame::GetActiveView() const
{
    return dynamic_cast<CView*>(m_active.get());
}

void ViewFrame::SetActiveView(CView* view, BOOL notify)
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
    ActiveViewTold(GetActiveView());
}

CDocument* ViewFrame::GetActiveDocument() const
{
    CView* view = GetActiveView();
    return view ? view->GetDocument() : nullptr;
}

CView* ViewFrame::CreateView(CCreateContext* context, int id)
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
    wxWindow* window = GetFrameWindow();
    const wxSize client = window->GetClientSize();
    if (!view->Create(window, id, CRect(0, 0, client.x, client.y))) {
        // A view whose window was never made is not the toolkit's to delete.
        if (context->m_pCurrentDoc)
            context->m_pCurrentDoc->RemoveView(view);
        delete view;
        return nullptr;
    }
    return view;
}

BOOL ViewFrame::OnCreateClient(CCreateContext* context)
{
    return CreateView(context) != nullptr ? TRUE : FALSE;
}

void ViewFrame::InitialUpdateFrame(CDocument*, BOOL makeVisible)
{
    std::vector<CView*> views;
    for (wxWindow* child : GetFrameWindow()->GetChildren())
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

bool ViewFrame::RouteToViewAndDocument(wxEvent& event)
{
    if (!isRoutedCommand(event))
        return false;
    CView* view = GetActiveView();
    // The view's own handlers only, so that the event does not climb back up to this frame.
    if (view && view->ProcessWindowEventLocally(event))
        return true;
    auto* target = dynamic_cast<CommandTarget*>(view ? view->GetDocument() : nullptr);
    if (target == nullptr)
        return false;
    if (event.GetEventType() == wxEVT_UPDATE_UI) {
        UpdateUiState state(static_cast<wxUpdateUIEvent&>(event));
        return target->OnUpdateCommandUI(&state) != 0;
    }
    return target->OnCommand(static_cast<UINT>(templateIdOf(event.GetId()))) != 0;
}

} // namespace ui

ui::ViewFrame* CView::GetParentFrame() const
{
    for (wxWindow* w = GetParent(); w; w = w->GetParent())
        if (auto* frame = dynamic_cast<ui::ViewFrame*>(w))
            return frame;
    return nullptr;
}

void CView::ActivateInParentFrame()
{
    if (ui::ViewFrame* frame = GetParentFrame())
        frame->SetActiveView(this);
}
