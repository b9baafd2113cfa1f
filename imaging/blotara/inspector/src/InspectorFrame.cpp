// InspectorFrame.cpp -- the pane table, pane creation and the operations both pane windows share.
#include <inspector/InspectorFrame.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/display.h>

#include <ui/Document.h>

IMPLEMENT_DYNAMIC(InspectorFrame, CObject)

namespace {

// Every pane window alive, so that a pane's destructor reaches each of them.
std::vector<InspectorFrame*>& liveFrames()
{
    static std::vector<InspectorFrame*> frames;
    return frames;
}

// The control id every pane gets.
constexpr int kPaneId = 100;

} // namespace

InspectorFrame::InspectorFrame()
{
    liveFrames().push_back(this);
}

InspectorFrame::~InspectorFrame()
{
    // Leave the list before the toolkit destroys the panes, so their destructors do not reach a
    // window that is half gone.
    auto& frames = liveFrames();
    frames.erase(std::remove(frames.begin(), frames.end(), this), frames.end());
    m_pCurrentPane = nullptr;
}

BOOL InspectorFrame::Create(const CRect& rect, const char* title)
{
    // The user cannot resize the window (its size hints are the pane's), yet the window system
    // must let the program do it: a window made fixed keeps the first size it was shown with.
    constexpr long kStyle = wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU | wxRESIZE_BORDER;
    wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (owner == this)
        owner = nullptr;
    const bool made =
        wxMiniFrame::Create(owner, wxID_ANY, wxString::FromUTF8(title ? title : "Inspector"),
                            wxPoint(rect.left, rect.top), wxSize(rect.Width(), rect.Height()), kStyle);
    return made ? TRUE : FALSE;
}

int InspectorFrame::AddPane(InspectorPaneInfo* info)
{
    if (info == nullptr)
        return -1;
    m_panes.emplace_back(info);
    return static_cast<int>(m_panes.size()) - 1;
}

const InspectorPaneInfo* InspectorFrame::paneInfo(int index) const
{
    return index >= 0 && index < paneCount() ? m_panes[static_cast<std::size_t>(index)].get() : nullptr;
}

CView* InspectorFrame::FindPane(CDocument* doc, const CRuntimeClass* paneClass) const
{
    if (doc == nullptr || paneClass == nullptr)
        return nullptr;
    for (ui::DocumentView* view : doc->GetViews()) {
        auto* cview = dynamic_cast<CView*>(view);
        if (cview && cview->CObject::IsKindOf(paneClass))
            return cview;
    }
    return nullptr;
}

bool InspectorFrame::hasWindow() const
{
    return GetHandle() != nullptr && !IsBeingDeleted();
}

void InspectorFrame::ActivateFrame(int)
{
    Show();
    Raise();
}

InspectorPaneInfo* InspectorFrame::ensurePane(CDocument* doc, const CRuntimeClass* paneClass)
{
    for (auto& entry : m_panes) {
        if (!entry->servesClass(doc->GetRuntimeClass()) || entry->m_pPaneClass != paneClass)
            continue;
        if (FindPane(doc, paneClass))
            return entry.get();
        std::unique_ptr<CObject> object(paneClass ? paneClass->CreateObject() : nullptr);
        auto* pane = dynamic_cast<CView*>(object.get());
        if (pane == nullptr)
            return nullptr;
        object.release();
        doc->AddView(pane);
        if (!pane->Create(this, kPaneId, CRect(0, 0, 1, 1))) {
            // A view whose window was never made is not the toolkit's to delete.
            doc->RemoveView(pane);
            delete pane;
            return nullptr;
        }
        pane->Hide();
        pane->OnInitialUpdate();
        return entry.get();
    }
    return nullptr;
}

InspectorPaneInfo* InspectorFrame::entryWithPane(CDocument* doc, const CRuntimeClass* paneClass) const
{
    if (paneClass == nullptr)
        return nullptr;
    for (const auto& entry : m_panes)
        if (entry->m_pPaneClass == paneClass && FindPane(doc, paneClass))
            return entry.get();
    return nullptr;
}

void InspectorFrame::selectAndShowPrepared(CDocument* doc, const CRuntimeClass* paneClass,
                                           InspectorPaneInfo* fallback)
{
    if (InspectorPaneInfo* entry = entryWithPane(doc, paneClass))
        m_pCurrentInfo = entry;
    if (m_pCurrentInfo == nullptr || !m_pCurrentInfo->servesClass(doc->GetRuntimeClass()))
        m_pCurrentInfo = fallback;
    if (!IsShown() || m_pCurrentInfo == nullptr)
        return;
    CView* pane = FindPane(doc, m_pCurrentInfo->m_pPaneClass);
    if (pane == nullptr)
        return;
    hideShownPane();
    m_pCurrentPane = pane;
    SizeToPane(pane);
    pane->Show();
}

void InspectorFrame::hideShownPane()
{
    if (m_pCurrentPane)
        m_pCurrentPane->Hide();
    m_pCurrentPane = nullptr;
}

const CRuntimeClass* InspectorFrame::HidePane(CDocument* doc, BOOL hideWindow)
{
    if (!hasWindow())
        return nullptr;
    bool wasVisible = false;
    if (IsShown() && m_pCurrentInfo) {
        if (CView* pane = FindPane(doc, m_pCurrentInfo->m_pPaneClass)) {
            wasVisible = pane->IsShown();
            if (pane == m_pCurrentPane)
                hideShownPane();
        }
    }
    if (hideWindow && IsShown()) {
        hideShownPane();
        Hide();
    }
    return m_pCurrentInfo && wasVisible ? m_pCurrentInfo->m_pPaneClass : nullptr;
}

void InspectorFrame::RemoveDocument(CDocument* doc, BOOL destroy)
{
    if (doc == nullptr)
        return;
    std::vector<CView*> panes;
    for (const auto& entry : m_panes)
        if (entry->servesClass(doc->GetRuntimeClass()))
            if (CView* pane = FindPane(doc, entry->m_pPaneClass))
                if (std::find(panes.begin(), panes.end(), pane) == panes.end())
                    panes.push_back(pane);
    if (!destroy)
        return;
    // A document here never closes with its last view (its owner closes it), so detaching the
    // pane first is all that keeps the document open.
    for (CView* pane : panes) {
        doc->RemoveView(pane);
        pane->Destroy();
    }
}

bool InspectorFrame::measureForm(CView* pane, wxSize& size) const
{
    auto* form = dynamic_cast<CFormView*>(pane);
    if (m_pCurrentInfo == nullptr || form == nullptr ||
        form->formTemplate().id != m_pCurrentInfo->templateId())
        return false;
    const ui::DialogTemplate& tpl = form->formTemplate();
    size = form->ConvertDialogToPixels(wxSize(tpl.cx, tpl.cy));
    return size.x > 0 && size.y > 0;
}

void InspectorFrame::sizeWindow(wxSize outer, wxSize client)
{
    // The last pane's size is the window's only allowed size until this one replaces it.
    SetSizeHints(wxDefaultSize, wxDefaultSize);
    // A pane larger than the last moves the window back onto its screen rather than run off it.
    const auto onScreen = [this](wxSize size) {
        const int screen = wxDisplay::GetFromWindow(this);
        const wxRect area =
            wxDisplay(screen == wxNOT_FOUND ? 0u : static_cast<unsigned>(screen)).GetClientArea();
        wxPoint at = GetPosition();
        if (at.x + size.x > area.GetRight() + 1)
            at.x = std::max(area.x, area.GetRight() + 1 - size.x);
        if (at.y + size.y > area.GetBottom() + 1)
            at.y = std::max(area.y, area.GetBottom() + 1 - size.y);
        return at;
    };
    SetSize(wxRect(onScreen(outer), outer));
    // The window system may draw a larger frame than the metrics tell (or none at all): the pane
    // must never be cut.
    const wxSize have = GetClientSize();
    if (have.x < client.x || have.y < client.y) {
        const wxSize grown =
            GetSize() + wxSize(std::max(client.x - have.x, 0), std::max(client.y - have.y, 0));
        Move(onScreen(grown));
        SetClientSize(wxSize(std::max(have.x, client.x), std::max(have.y, client.y)));
    }
    // The window is not resizable: its size is the pane's, also when the window system maps it
    // for the first time with the size it was made with.
    m_paneSized = GetSize();
    SetSizeHints(m_paneSized, m_paneSized);
    Refresh();
}

bool InspectorFrame::Show(bool show)
{
    const bool changed = wxMiniFrame::Show(show);
    if (show && m_paneSized != wxDefaultSize && GetSize() != m_paneSized)
        SetSize(m_paneSized);
    return changed;
}

void InspectorFrame::paneDestroyed(CView* pane)
{
    const std::vector<InspectorFrame*> frames = liveFrames();
    for (InspectorFrame* frame : frames)
        frame->onPaneDestroyed(pane);
}

void InspectorFrame::onPaneDestroyed(CView* pane)
{
    if (m_pCurrentPane == pane)
        m_pCurrentPane = nullptr;
}

CView* InspectorFrame::takeShownPane(CDocument* doc, const CRuntimeClass* paneClass)
{
    if (!hasWindow())
        return nullptr;
    if (paneClass == nullptr)
        hideShownPane();
    m_pRequestedClass = paneClass;
    InspectorPaneInfo* entry = entryWithPane(doc, paneClass);
    if (entry == nullptr)
        return nullptr;
    CView* pane = FindPane(doc, paneClass);
    hideShownPane();
    m_pCurrentInfo = entry;
    SizeToPane(pane);
    m_pCurrentPane = pane;
    return pane;
}
