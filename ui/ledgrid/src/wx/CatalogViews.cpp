// CatalogViews.cpp -- the catalog list view, the button bar and their layout.
#include <ledgrid/CatalogViews.h>

#include <os/Profile.h>

#include <wx/splitter.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

namespace {

const ui::DialogTemplate kListForm{31700,
                                   "",
                                   119,
                                   198,
                                   {{ui::ControlKind::Static, 31605, "Plates:", 3, 5, 106, 10},
                                    {ui::ControlKind::Placeholder, 31601, "", 3, 20, 100, 168}}};

const ui::DialogTemplate kButtonForm{27000,
                                     "",
                                     374,
                                     36,
                                     {{ui::ControlKind::Button, 27501, "New", 8, 3, 34, 14},
                                      {ui::ControlKind::Button, 27503, "Edit", 47, 3, 34, 14},
                                      {ui::ControlKind::Button, 27504, "Save", 86, 3, 38, 14},
                                      {ui::ControlKind::Button, 27506, "Cancel", 129, 3, 47, 14},
                                      {ui::ControlKind::Button, 27502, "Duplicate", 184, 3, 50, 14},
                                      {ui::ControlKind::Button, 27505, "Delete", 239, 3, 44, 14}}};

const UINT kLayoutOrder[6] = {27501, 27503, 27504, 27506, 27502, 27505};

} // namespace

IMPLEMENT_DYNCREATE(CButtonViewBase, CFormView)
IMPLEMENT_DYNCREATE(CItemListBaseView, CFormView)

CButtonViewBase* CItemListBaseView::ms_pButtonView = nullptr;

// ---- button bar ----

CButtonViewBase::CButtonViewBase() : CFormView(kButtonForm), m_wnd(this) { }

CButtonViewBase::~CButtonViewBase()
{
    CItemListBaseView::ReleaseButtonView(this);
}

BOOL CButtonViewBase::Create(const RECT& rect, wxWindow* parent)
{
    // The first pane's ID (0xE900) lies past the toolkit's window IDs: the bar takes any free one.
    if (!CFormView::Create(parent, wxID_ANY, CRect(rect)))
        return FALSE;
    SetWindowStyleFlag(GetWindowStyleFlag() | wxBORDER_SIMPLE);
    Show();
    return TRUE;
}

int CButtonViewBase::GetHeight()
{
    wxWindow* button = FindWindow(27501);
    if (!button)
        return 0;
    const wxRect r = button->GetRect();
    return r.GetBottom() + 1 + r.GetTop();
}

bool CButtonViewBase::Layout()
{
    const wxSize client = GetClientSize();
    std::vector<wxWindow*> buttons;
    for (UINT id : kLayoutOrder) {
        wxWindow* b = FindWindow(int(id));
        if (!b)
            continue;
        if (id == 27503 && !m_bHasEditButton) {
            b->Hide();
            continue;
        }
        buttons.push_back(b);
    }
    if (buttons.empty())
        return true;
    int sum = 0;
    for (wxWindow* b : buttons)
        sum += b->GetSize().x;
    const int slots = int(buttons.size()) + 1;
    const int gap = std::max(client.x - sum, 5 * slots) / slots;
    const int y = (client.y - buttons.back()->GetSize().y) / 2;
    int x = gap;
    for (wxWindow* b : buttons) {
        b->Move(x, y);
        b->Show();
        x += b->GetSize().x + gap;
    }
    return true;
}

void CButtonViewBase::SetCopyButtonTitle(const char* title)
{
    if (wxWindow* b = FindWindow(27502))
        b->SetLabel(wxString::FromUTF8(title ? title : ""));
}

wxWindow* CButtonViewBase::GetButton(const char* caption)
{
    const std::string wanted = caption ? caption : "";
    for (UINT id : kLayoutOrder) {
        wxWindow* b = FindWindow(int(id));
        if (!b || (id == 27503 && !m_bHasEditButton))
            continue;
        if (b->GetLabel().IsSameAs(wxString::FromUTF8(wanted), false))
            return b;
    }
    return nullptr;
}

namespace {

// A window's tip: its text while tips show, none while they are withheld.
void applyToolTip(wxWindow* window, const std::string& text, BOOL shown)
{
    if (!window)
        return;
    // The toolkit's tool tips take texts of any length.
    if (shown)
        window->SetToolTip(wxString::FromUTF8(text));
    else
        window->UnsetToolTip();
}

// Keeps `text` as the tip of control `id` of `owner`, so a control made later or tips switched
// on again find it, and shows it now when tips show.
void keepToolTip(wxWindow& owner, std::map<UINT, std::string>& tips, UINT id, const char* text, BOOL shown)
{
    tips[id] = text ? text : "";
    applyToolTip(owner.FindWindow(int(id)), tips[id], shown);
}

// Shows or withholds every kept tip of `owner`; answers whether they showed before.
BOOL switchToolTips(wxWindow& owner, const std::map<UINT, std::string>& tips, BOOL& shown, BOOL enable)
{
    const BOOL was = shown;
    shown = enable;
    for (const auto& [id, text] : tips)
        applyToolTip(owner.FindWindow(int(id)), text, enable);
    return was;
}

} // namespace

void CButtonViewBase::SetToolTipText(CToolTipItem item, const char* text)
{
    const UINT ids[6] = {27501, 27503, 27504, 27506, 27502, 27505};
    if (item < 0 || item > 5)
        return;
    keepToolTip(*this, m_tips, ids[item], text, m_bToolTips);
}

BOOL CButtonViewBase::EnableToolTips(BOOL enable)
{
    return switchToolTips(*this, m_tips, m_bToolTips, enable);
}

// ---- list view ----

CItemListBaseView::CItemListBaseView() : CFormView(kListForm), m_pButtonView(ms_pButtonView), m_wnd(this)
{
    if (m_pButtonView)
        m_pButtonView->SetItemListView(this);
    // A form view's mouse and size messages, which this view answers.
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        OnLButtonDown(0, CPoint(e.GetPosition().x, e.GetPosition().y));
        e.Skip();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        const wxSize client = GetClientSize();
        OnSize(0, client.x, client.y);
        e.Skip();
    });
}

CItemListBaseView::~CItemListBaseView()
{
    OnDestroy();
}

void CItemListBaseView::OnDestroy()
{
    writePaneWidth();
}

void CItemListBaseView::GetIniFileAttributes(std::string& file, std::string& section, std::string& key)
{
    file = GetIniFilePath();
    section = "Pane Widths";
    key = m_strKey;
}

void CItemListBaseView::SetTitle(const char* title)
{
    if (wxWindow* s = FindWindow(31605))
        s->SetLabel(wxString::FromUTF8(title ? title : ""));
    if (CItemListBaseBox* box = GetItemListBaseBox())
        box->SetTitle(title);
}

void CItemListBaseView::SetToolTipText(CToolTipItem item, const char* text)
{
    const UINT ids[5] = {31601, 31609, 31606, 31607, 31608};
    if (item < 0 || item > 4)
        return;
    keepToolTip(*this, m_tips, ids[item], text, m_bToolTips);
}

BOOL CItemListBaseView::EnableToolTips(BOOL enable)
{
    return switchToolTips(*this, m_tips, m_bToolTips, enable);
}

void CItemListBaseView::EnableSearchButton(BOOL enable)
{
    if (!m_bSearchShown)
        return;
    if (wxWindow* b = FindWindow(31609))
        b->Enable(enable != 0);
}

void CItemListBaseView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    m_bInitialUpdate = TRUE;
    // The toolkit deletes the views of a window one after the other; the width and the state of
    // the records are handed on while the window around them still holds them all.
    if (wxWindow* parent = GetParent())
        parent->Bind(wxEVT_DESTROY, [this, parent](wxWindowDestroyEvent& e) {
            if (e.GetEventObject() == parent)
                OnDestroy();
            e.Skip();
        });
    if (CItemListBaseBox* box = GetItemListBaseBox())
        box->SetHorizontalExtent();
    CalcSizes();
}

void CItemListBaseView::OnSize(UINT, int cx, int cy)
{
    if (cx && cy)
        CalcSizes();
}

void CItemListBaseView::CalcSizes()
{
    wxWindow* list = FindWindow(31601);
    if (!list)
        return;
    const wxSize client = GetClientSize();
    const wxPoint at = list->GetPosition();
    list->SetSize(at.x, at.y, std::max(0, client.x - 2 * at.x), std::max(0, client.y - at.y - at.x));
    // The title above the list is as wide as the list, so a narrow pane does not cut it off.
    if (wxWindow* title = FindWindow(31605)) {
        const wxRect r = title->GetRect();
        title->SetSize(r.x, r.y, std::max(0, client.x - r.x - at.x), r.height);
    }
    if (!m_bFirstSizing || !m_bInitialUpdate)
        return;
    m_bFirstSizing = FALSE;
    // 40 mm (4000 hundredths of a millimetre) at the screen's resolution, plus both margins.
    const int dpi = 96;
    const int width = int((4000LL * dpi + 1270) / 2540) + 2 * at.x;
    const std::string file = GetIniFilePath();
    char buf[10] = {0};
    GetPrivateProfileString("Pane Widths", m_strKey.c_str(), std::to_string(width).c_str(), buf, sizeof buf,
                            file.c_str());
    const int ideal = std::atoi(buf);
    if (auto* splitter = dynamic_cast<wxSplitterWindow*>(GetParent())) {
        // The form's own size is no lower bound for the pane: the list shrinks with it.
        SetMinSize(wxSize(0, 0));
        splitter->SetMinimumPaneSize(0);
        splitter->SetSashPosition(std::max(0, ideal));
        splitter->UpdateSize();
    }
}

void CItemListBaseView::writePaneWidth()
{
    if (m_bWritten || !m_bInitialUpdate)
        return;
    m_bWritten = TRUE;
    if (m_pUserView)
        if (CItemListBaseBox* box = GetItemListBaseBox())
            m_pUserView->SetModified(box->GetNumNewItems() > 0);
    const std::string file = GetIniFilePath();
    WritePrivateProfileString("Pane Widths", m_strKey.c_str(), std::to_string(GetClientSize().x).c_str(),
                              file.c_str());
}

void CItemListBaseView::OnLButtonDown(UINT, CPoint point)
{
    CItemListBaseBox* box = GetItemListBaseBox();
    if (!box || box->IsModified())
        return;
    // Clicks on the sort buttons or the search button keep the selection.
    auto hits = [&](UINT id) {
        wxWindow* w = id ? FindWindow(int(id)) : nullptr;
        return w && w->GetRect().Contains(point.x, point.y);
    };
    if (CSortBlock* block = box->GetSortBlock())
        for (int i = 0; i < 3; ++i)
            if (hits(block->GetID(i)))
                return;
    if (m_bSearchShown && hits(31609))
        return;
    box->SelectRecord(-1);
}

wxWindow* CItemListBaseView::Wnd::GetBarButton(const char* caption)
{
    CUserViewInterface* user = m_view->GetUserView();
    CButtonViewBase* bar = user ? user->GetButtonView() : nullptr;
    return bar ? bar->GetButton(caption) : nullptr;
}
