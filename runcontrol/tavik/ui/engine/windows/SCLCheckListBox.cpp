// SCLCheckListBox.cpp -- a check list box whose lines toggle on a click anywhere on them.
#include <tavikui/OverrideDlg.h>

#include <ui/DC.h>
#include <ui/WxDC.h>
#include <ui/Gdi.h>

// Keeps a check state per row in m_checks beside the rows of the owner-drawn list, and draws box
// and text itself. A click or the space bar toggles a row between unchecked and checked; an
// indeterminate row changes only through SetCheck. The mouse handlers share HandleClick, whose
// result decides whether a single click is also passed on to the list.
CSCLCheckListBox::CSCLCheckListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : COwnerDrawListBox(parent, id, pos, size)
{
    SetItemHeight(std::max(GetCharHeight() + 4, 18));
    Bind(wxEVT_LEFT_DOWN, &CSCLCheckListBox::OnLButtonDown, this);
    Bind(wxEVT_LEFT_DCLICK, &CSCLCheckListBox::OnLButtonDblClk, this);
    Bind(wxEVT_KEY_DOWN, &CSCLCheckListBox::OnKeyDown, this);
}

int CSCLCheckListBox::AddString(std::string_view text)
{
    // Rows and m_checks are matched by index, so each added row needs its entry; it is made first,
    // so that the row has a state as soon as it exists.
    m_checks.push_back(kUnchecked);
    return COwnerDrawListBox::AddString(text);
}

void CSCLCheckListBox::ResetContent()
{
    m_checks.clear();
    COwnerDrawListBox::ResetContent();
}

int CSCLCheckListBox::GetCheck(int index) const
{
    return index >= 0 && index < int(m_checks.size()) ? m_checks[std::size_t(index)] : -1;
}

void CSCLCheckListBox::SetCheck(int index, int check)
{
    if (index < 0 || index >= int(m_checks.size()))
        return;
    m_checks[std::size_t(index)] = check;
    RefreshRow(std::size_t(index));
}

// Centres the box in the row: a height of 18 gives a side of 13, starting 2 below the top and 3
// from the left. Drawing and hit testing both use it.
CRect CSCLCheckListBox::OnGetCheckPosition(const CRect& item) const
{
    const int side = std::min(13, item.Height() - 2);
    const int top = item.top + (item.Height() - side) / 2;
    return CRect(item.left + 3, top, item.left + 3 + side, top + side);
}

// Toggles the row wherever it is hit, but returns TRUE only for a single click within the box's
// columns, where selection and focus are set here. FALSE leaves these to the default handling.
BOOL CSCLCheckListBox::HandleClick(wxPoint point)
{
    const int height = GetItemHeight();
    if (height <= 0)
        return FALSE;
    // With top row 4, height 18 and y = 40 this is row 4 + 2 = 6.
    const int line = GetTopIndex() + point.y / height;
    if (line < 0 || line >= GetCount())
        return FALSE;
    const int check = GetCheck(line);
    if (check == kUnchecked || check == kChecked)
        SetCheck(line, check == kChecked ? kUnchecked : kChecked);
    // Only the horizontal extent is compared, so a rectangle at the origin serves for any row.
    const CRect item(0, 0, GetClientSize().x, height);
    m_rcCheck = OnGetCheckPosition(item);
    if (!m_bDoubleClick && point.x >= m_rcCheck.left && point.x < m_rcCheck.right) {
        SetCurSel(line);
        SetFocus();
        return TRUE;
    }
    return FALSE;
}

void CSCLCheckListBox::OnLButtonDown(wxMouseEvent& e)
{
    if (!HandleClick(e.GetPosition()))
        e.Skip();
}

void CSCLCheckListBox::OnLButtonDblClk(wxMouseEvent& e)
{
    // The flag keeps HandleClick from selecting the row itself, as the event is passed on
    // regardless. The first press has already toggled the row, so a double click restores its
    // state.
    m_bDoubleClick = TRUE;
    HandleClick(e.GetPosition());
    e.Skip();
    m_bDoubleClick = FALSE;
}

void CSCLCheckListBox::OnKeyDown(wxKeyEvent& e)
{
    const int line = GetCurSel();
    if (e.GetKeyCode() == WXK_SPACE && line >= 0) {
        const int check = GetCheck(line);
        if (check == kUnchecked || check == kChecked)
            SetCheck(line, check == kChecked ? kUnchecked : kChecked);
        // The space bar is used up even when the row's state did not change.
        return;
    }
    e.Skip();
}

void CSCLCheckListBox::DrawItem(DRAWITEMSTRUCT& dis) const
{
    CDC* dc = dis.pDC;
    const int item = int(dis.itemID);
    const CRect rect(dis.rcItem);
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBk = dc->GetBkColor();
    dc->FillSolidRect(&rect, RGB(255, 255, 255));
    const CRect box = OnGetCheckPosition(rect);
    CPen frame(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&frame);
    CBrush white(RGB(255, 255, 255));
    CBrush* oldBrush = dc->SelectObject(&white);
    dc->Rectangle(&box);
    const int check = GetCheck(item);
    if (check == kIndeterminate) {
        const CRect inner(box.left + 3, box.top + 3, box.right - 3, box.bottom - 3);
        dc->FillSolidRect(&inner, RGB(128, 128, 128));
    } else if (check == kChecked) {
        CPen tick(PS_SOLID, 2, RGB(0, 0, 0));
        dc->SelectObject(&tick);
        dc->MoveTo(box.left + 3, box.top + box.Height() / 2);
        dc->LineTo(box.left + box.Width() / 2 - 1, box.bottom - 4);
        dc->LineTo(box.right - 3, box.top + 3);
        // The tick pen is local to this block, so it must leave the device context before it is
        // destroyed.
        dc->SelectObject(&frame);
    }
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
    // The highlight covers only the part right of the box, which keeps its white background.
    CRect textRect(box.right + 4, rect.top, rect.right, rect.bottom);
    if (dis.itemState & ODS_SELECTED) {
        dc->SetTextColor(CWxDC::systemColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
        dc->SetBkColor(CWxDC::systemColour(wxSYS_COLOUR_HIGHLIGHT));
        dc->FillSolidRect(&textRect, dc->GetBkColor());
    }
    dc->DrawText(GetText(item), &textRect, DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
}
