// CImagePropertiesWnd.cpp -- the Image Properties window.
#include <inspector/CImagePropertiesWnd.h>

#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/settings.h>

#include <ui/Document.h>

#include "SystemMetric.h"

// Runs a window whose notebook only picks a pane kind, while the pane itself is a sibling laid out
// below the tabs. Choosing a tab takes the pane entry of the same index, then prepares and shows
// it for m_pPreparedDoc, which PreparePane sets and RemoveDocument clears. The first three entries
// must therefore be added in the order of the tab texts.
IMPLEMENT_DYNCREATE(CImagePropertiesWnd, InspectorFrame)

namespace {

constexpr int kTabCount = 3;
constexpr const char* kTabTexts[kTabCount] = {"File Info", "Scan Info", "History"};

} // namespace

CImagePropertiesWnd::CImagePropertiesWnd()
{
    Bind(wxEVT_CLOSE_WINDOW, &CImagePropertiesWnd::OnClose, this);
}

CImagePropertiesWnd::~CImagePropertiesWnd() = default;

BOOL CImagePropertiesWnd::Create(const CRect& rect, const char* title)
{
    if (!InspectorFrame::Create(rect, title))
        return FALSE;
    m_pTabCtrl =
        new wxNotebook(this, kTabCtrlId, wxPoint(rect.left, rect.top + 20), wxSize(rect.Width(), 20));
    m_pTabCtrl->Hide();
    // The tabs only choose; the pane below them shows the content, so the pages stay empty.
    for (const char* text : kTabTexts)
        m_pTabCtrl->AddPage(new wxPanel(m_pTabCtrl), text);
    m_pTabCtrl->Bind(wxEVT_NOTEBOOK_PAGE_CHANGED, &CImagePropertiesWnd::onPageChanged, this);
    return TRUE;
}

void CImagePropertiesWnd::PreparePane(CDocument* doc, const CRuntimeClass* paneClass)
{
    if (doc == nullptr || !hasWindow() || !IsShown())
        return;
    // ChangeSelection sends no page-changed event, as SetSelection would, so this does not come
    // back into PreparePane through onPageChanged.
    for (int i = 0; i < kTabCount && m_pTabCtrl; ++i)
        if (const InspectorPaneInfo* entry = paneInfo(i); entry && entry->m_pPaneClass == paneClass)
            m_pTabCtrl->ChangeSelection(static_cast<std::size_t>(i));
    m_pPreparedDoc = doc;
    // The pane must exist before the next call, which only looks for panes the document already
    // has.
    InspectorPaneInfo* fallback = ensurePane(doc, paneClass);
    selectAndShowPrepared(doc, paneClass, fallback);
}

void CImagePropertiesWnd::ShowPane(CDocument* doc, const CRuntimeClass* paneClass)
{
    CView* pane = takeShownPane(doc, paneClass);
    if (pane == nullptr)
        return;
    pane->Show();
    Show();
    if (m_pTabCtrl)
        m_pTabCtrl->Show();
}

void CImagePropertiesWnd::RemoveDocument(CDocument* doc, BOOL destroy)
{
    // The tabs must never reach a document that is closing.
    if (doc != nullptr && doc == m_pPreparedDoc)
        m_pPreparedDoc = nullptr;
    InspectorFrame::RemoveDocument(doc, destroy);
}

void CImagePropertiesWnd::SizeToPane(CView* pane)
{
    wxSize form;
    if (pane == nullptr || !measureForm(pane, form))
        return;
    const int scrollX = systemMetric(wxSYS_VSCROLL_X, this);
    const int scrollY = systemMetric(wxSYS_HSCROLL_Y, this);
    const int border = systemMetric(wxSYS_BORDER_X, this);
    const int caption = systemMetric(wxSYS_CAPTION_Y, this);
    const wxSize paneSize(form.x + scrollX, form.y + scrollY);
    // The tabs take the band above the pane, and the pane the rest, so neither hides the other;
    // the band grows when the toolkit's tabs (with their empty page) need more than it.
    const int band =
        m_pTabCtrl ? std::max(kTabBand, m_pTabCtrl->CalcSizeFromPage(wxSize(paneSize.x, 1)).y) : kTabBand;
    pane->SetSize(0, band, paneSize.x, paneSize.y);
    if (m_pTabCtrl)
        m_pTabCtrl->SetSize(0, 0, paneSize.x, band);
    // With a form of 300 by 200, scroll bars of 17, a border of 1, a caption of 23 and a band of
    // 25, the pane is 317 by 217, the outer size 319 by 254 and the client size 317 by 242.
    sizeWindow(wxSize(form.x + 2 * border + scrollX, form.y + caption / 2 + scrollY + border + band),
               wxSize(paneSize.x, paneSize.y + band));
}

void CImagePropertiesWnd::OnSelChangeTab(int index)
{
    if (index < 0 || index >= kTabCount || m_pPreparedDoc == nullptr)
        return;
    const InspectorPaneInfo* entry = paneInfo(index);
    if (entry == nullptr)
        return;
    CDocument* doc = m_pPreparedDoc;
    // The order matters: ShowPane never creates a pane, so PreparePane has to make a missing one
    // first.
    PreparePane(doc, entry->m_pPaneClass);
    ShowPane(doc, entry->m_pPaneClass);
    doc->UpdateAllViews(nullptr, 0);
}

void CImagePropertiesWnd::onPageChanged(wxBookCtrlEvent& event)
{
    OnSelChangeTab(event.GetSelection());
}

void CImagePropertiesWnd::OnClose(wxCloseEvent& event)
{
    // A close that cannot be vetoed has to destroy the window; any other only hides it and keeps
    // its panes and prepared document.
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    Hide();
}
