// CInspectorWnd.cpp -- the Inspector window.
#include <inspector/CInspectorWnd.h>

#include <wx/settings.h>

#include <ui/Document.h>

#include "SystemMetric.h"

// Shows one pane at a time from the window's top left corner. PreparePane creates a missing pane,
// and ShowPane makes an existing one the active view and brings the window up. An ordinary close
// hides the window, and focus given to the window passes to the current pane.
IMPLEMENT_DYNCREATE(CInspectorWnd, InspectorFrame)

CInspectorWnd::CInspectorWnd()
{
    Bind(wxEVT_CLOSE_WINDOW, &CInspectorWnd::OnClose, this);
    Bind(wxEVT_SET_FOCUS, &CInspectorWnd::OnSetFocus, this);
}

CInspectorWnd::~CInspectorWnd() = default;

void CInspectorWnd::PreparePane(CDocument* doc, const CRuntimeClass* paneClass)
{
    if (doc == nullptr || !hasWindow())
        return;
    InspectorPaneInfo* fallback = ensurePane(doc, paneClass);
    selectAndShowPrepared(doc, paneClass, fallback);
}

void CInspectorWnd::ShowPane(CDocument* doc, const CRuntimeClass* paneClass)
{
    CView* pane = takeShownPane(doc, paneClass);
    if (pane == nullptr)
        return;
    SetActiveView(pane, TRUE);
    pane->Show();
    Show();
}

void CInspectorWnd::SizeToPane(CView* pane)
{
    wxSize form;
    if (pane == nullptr || !measureForm(pane, form))
        return;
    const int scrollX = systemMetric(wxSYS_VSCROLL_X, this);
    const int scrollY = systemMetric(wxSYS_HSCROLL_Y, this);
    const int border = systemMetric(wxSYS_BORDER_X, this);
    const int caption = systemMetric(wxSYS_CAPTION_Y, this);
    const wxSize paneSize(form.x + scrollX, form.y + scrollY);
    pane->SetSize(0, 0, paneSize.x, paneSize.y);
    // A form of 300 by 200 with scroll bars of 17, a border of 1 and a caption of 23 gives 319 by
    // 229 outside.
    sizeWindow(wxSize(form.x + 2 * border + scrollX, form.y + caption / 2 + scrollY + border), paneSize);
}

void CInspectorWnd::OnClose(wxCloseEvent& event)
{
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    if (CView* pane = m_pCurrentPane) {
        pane->Hide();
        // Cleared before Close, so the pane's own close handler already finds no current pane
        // here.
        m_pCurrentPane = nullptr;
        // The pane runs its own close handling (its view's flag, for one); it is not destroyed.
        pane->Close();
    }
    Hide();
}

void CInspectorWnd::OnSetFocus(wxFocusEvent& event)
{
    if (m_pCurrentPane == nullptr)
        return;
    event.Skip();
    m_pCurrentPane->SetFocus();
}
