// OwnerDrawListBox.cpp -- the strings of an owner-drawn list box and the hand-over of its rows.
#include <ui/OwnerDrawListBox.h>

#include <wx/dcclient.h>

#include <ui/WxDC.h>

COwnerDrawListBox::COwnerDrawListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                                     long style)
    : wxVListBox(parent, id, pos, size, style)
{
    SetBackgroundColour(*wxWHITE);
}

// The base control addresses rows by number only, so its count must follow m_items after each
// insertion or removal, before a selection is set.
void COwnerDrawListBox::sync()
{
    SetItemCount(m_items.size());
    RefreshAll();
}

int COwnerDrawListBox::AddString(std::string_view text)
{
    m_items.emplace_back(text);
    sync();
    return GetCount() - 1;
}

// A position outside 0 to GetCount() appends. The selection stays on the same string: with row 2
// selected, inserting at 1 selects row 3.
int COwnerDrawListBox::InsertString(int pos, std::string_view text)
{
    const int sel = GetCurSel();
    if (pos < 0 || pos > GetCount())
        pos = GetCount();
    m_items.insert(m_items.begin() + pos, std::string(text));
    sync();
    if (sel >= pos)
        SetCurSel(sel + 1);
    return pos;
}

int COwnerDrawListBox::DeleteString(int pos)
{
    if (pos < 0 || pos >= GetCount())
        return -1;
    // Read before the erase, in the old numbering: with row 3 selected, deleting row 1 selects row
    // 2, and deleting row 3 itself clears the selection.
    const int sel = GetCurSel();
    m_items.erase(m_items.begin() + pos);
    sync();
    if (sel == pos)
        SetCurSel(-1);
    else if (sel > pos)
        SetCurSel(sel - 1);
    return GetCount();
}

void COwnerDrawListBox::ResetContent()
{
    m_items.clear();
    sync();
}

std::string COwnerDrawListBox::GetText(int pos) const
{
    return pos >= 0 && pos < GetCount() ? m_items[std::size_t(pos)] : std::string();
}

BOOL COwnerDrawListBox::SetText(int pos, std::string_view text)
{
    if (pos < 0 || pos >= GetCount())
        return FALSE;
    m_items[std::size_t(pos)] = std::string(text);
    // The count is unchanged, so one row is redrawn instead of a full sync.
    RefreshRow(std::size_t(pos));
    return TRUE;
}

int COwnerDrawListBox::SetCurSel(int pos)
{
    if (pos < 0 || pos >= GetCount()) {
        SetSelection(wxNOT_FOUND);
        return -1;
    }
    SetSelection(pos);
    return pos;
}

void COwnerDrawListBox::SetItemHeight(int height)
{
    if (height > 0) {
        m_nItemHeight = height;
        sync();
    }
}

void COwnerDrawListBox::SetTopIndex(int pos)
{
    if (pos >= 0 && pos < GetCount())
        ScrollToRow(std::size_t(pos));
}

int COwnerDrawListBox::GetTextWidth(std::string_view text, const CFont* font) const
{
    // Measuring changes nothing in the box, but the device context wants a non-const window.
    wxClientDC dc(const_cast<COwnerDrawListBox*>(this));
    dc.SetFont(font ? CWxDC::toWxFont(font->logFont(), font->logFont().lfHeight, 96) : GetFont());
    return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size())).x;
}

void COwnerDrawListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const
{
    CWxDC cdc(dc);
    cdc.SetBkColor(RGB(255, 255, 255));
    cdc.SetTextColor(RGB(0, 0, 0));
    DRAWITEMSTRUCT dis;
    dis.itemID = UINT(n);
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = IsSelected(n) ? ODS_SELECTED : 0;
    // The struct points at the local cdc, so DrawItem must not keep it after returning.
    dis.pDC = &cdc;
    // CRect takes edges, not sizes: x 10 with width 50 gives right 60.
    dis.rcItem = CRect(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height);
    DrawItem(dis);
}
