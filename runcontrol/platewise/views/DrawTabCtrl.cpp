// DrawTabCtrl.cpp -- tab labels and page outlines painted by the control itself. GTK draws only in
// a paint cycle, so an outline is shown or taken away by repainting; painting it over in one
// pixel's colour left traces on a background that is not uniform.
#include <platewise/DrawTabCtrl.h>

#include <ui/DialogTemplate.h>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

// Keeps the tab labels, the selection and one set of polylines per tab, and paints from that
// state. The window covers only the strip of tabs, which the paint handler draws; the page border
// and the outline lie on the parent, so PaintPage draws them on a DC that the caller supplies. A
// click on another tab runs the changing callback, moves the selection and then runs the change
// callback, while SetCurSel called from code runs neither. SetPageRect must supply a non-empty
// rectangle before PaintPage draws anything.
BOOL CDrawTabCtrl::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!wxWindow::Create(parent, ui::wxIdOf(id), wxPoint(rect.left, rect.top),
                          wxSize(rect.Width(), rect.Height()), wxFULL_REPAINT_ON_RESIZE))
        return FALSE;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    m_lineColour = RGB(text.Red(), text.Green(), text.Blue());
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    Bind(wxEVT_LEFT_DOWN, &CDrawTabCtrl::onLeftDown, this);
    return TRUE;
}

// An index equal to the number of tabs appends; beyond that nothing is inserted. A null text
// becomes an empty label.
BOOL CDrawTabCtrl::InsertTab(int index, const char* text)
{
    if (index < 0 || index > int(m_tabs.size()))
        return FALSE;
    m_tabs.insert(m_tabs.begin() + index, text ? text : "");
    // The list only grows here, because SetOutline may already have made it longer for tabs that
    // are not inserted yet.
    if (int(m_outlines.size()) < index + 1)
        m_outlines.resize(std::size_t(index + 1));
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    Refresh();
    return TRUE;
}

std::string CDrawTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < int(m_tabs.size()) ? m_tabs[std::size_t(index)] : std::string();
}

void CDrawTabCtrl::SetItemText(int index, const char* text)
{
    if (index >= 0 && index < int(m_tabs.size()))
        m_tabs[std::size_t(index)] = text ? text : "";
    Refresh();
}

// Returns the previous selection. An index out of range gives -1 and changes nothing, but -1 also
// comes back when no tab was selected before.
int CDrawTabCtrl::SetCurSel(int index)
{
    if (index < 0 || index >= int(m_tabs.size()))
        return -1;
    const int old = m_nCurSel;
    m_nCurSel = index;
    Refresh();
    return old;
}

int CDrawTabCtrl::GetItemHeight() const
{
    return GetCharHeight() + 8;
}

// Has no range check of its own: callers must pass the index of an existing tab.
int CDrawTabCtrl::tabWidth(int index) const
{
    return GetTextExtent(wxString::FromUTF8(m_tabs[std::size_t(index)])).x + 16;
}

// Adds up the widths of the tabs to the left, starting at 2. With widths 50 and 60, tab 1 spans 52
// to 112. An index past the last tab gives a rectangle of no width behind it.
CRect CDrawTabCtrl::GetItemRect(int index) const
{
    int left = 2;
    for (int i = 0; i < index && i < int(m_tabs.size()); ++i)
        left += tabWidth(i);
    const int width = index >= 0 && index < int(m_tabs.size()) ? tabWidth(index) : 0;
    return CRect(left, 2, left + width, GetItemHeight());
}

// Only stores the lines, and also accepts a tab that does not exist yet. Nothing is repainted
// until DrawOutline or another refresh.
void CDrawTabCtrl::SetOutline(int tab, const Outline& lines)
{
    if (tab < 0)
        return;
    if (int(m_outlines.size()) < tab + 1)
        m_outlines.resize(std::size_t(tab + 1));
    m_outlines[std::size_t(tab)] = lines;
}

const CDrawTabCtrl::Outline& CDrawTabCtrl::GetOutline(int tab) const
{
    // Static, so that the reference returned for an unknown tab stays valid after the call.
    static const Outline none;
    return tab >= 0 && tab < int(m_outlines.size()) ? m_outlines[std::size_t(tab)] : none;
}

// The tab argument is not used: PaintPage takes the outline of the selected tab. The parent is
// refreshed too, since the outline is painted outside this window.
void CDrawTabCtrl::DrawOutline(int, BOOL bDraw)
{
    m_bOutline = bDraw;
    Refresh();
    if (wxWindow* parent = GetParent())
        parent->Refresh();
}

void CDrawTabCtrl::SetPageRect(const CRect& rect)
{
    m_pageRect = rect;
    // The extra pixel holds the base line, which onPaint draws at y = item height.
    SetSize(rect.left, rect.top, rect.Width(), GetItemHeight() + 1);
}

void CDrawTabCtrl::PaintPage(wxDC& dc) const
{
    if (m_pageRect.IsRectEmpty())
        return;
    const CRect& t = m_pageRect;
    const int h = GetItemHeight();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(t.left, t.top + h, t.Width(), t.Height() - h);
    if (!m_bOutline || m_nCurSel < 0)
        return;
    dc.SetPen(wxPen(wxColour(GetRValue(m_lineColour), GetGValue(m_lineColour), GetBValue(m_lineColour))));
    // Points are relative to the top left corner of the page rectangle, tab strip included. A
    // polyline of fewer than two points draws nothing.
    for (const Polyline& line : GetOutline(m_nCurSel))
        for (std::size_t k = 1; k < line.size(); ++k)
            dc.DrawLine(t.left + line[k - 1].x, t.top + line[k - 1].y, t.left + line[k].x, t.top + line[k].y);
}

void CDrawTabCtrl::onLeftDown(wxMouseEvent& event)
{
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        // A click on the selected tab matches nothing, so it runs no callback and the event is
        // skipped on.
        if (i == m_nCurSel || !GetItemRect(i).PtInRect(CPoint(event.GetX(), event.GetY())))
            continue;
        // Runs while the old tab is still selected, so the listener can still ask which page it is
        // leaving. It has no result and cannot stop the switch.
        if (m_onSelChanging)
            m_onSelChanging();
        SetCurSel(i);
        if (m_onSelChange)
            m_onSelChange();
        return;
    }
    event.Skip();
}

void CDrawTabCtrl::onPaint()
{
    wxPaintDC dc(this);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour background = GetParent()->GetBackgroundColour();
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    const int h = GetItemHeight();
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(0, h, size.x, h);
    dc.SetFont(GetFont());
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    for (int i = 0; i < int(m_tabs.size()); ++i) {
        CRect r = GetItemRect(i);
        const bool selected = i == m_nCurSel;
        if (selected)
            r.top -= 2;
        dc.SetPen(wxPen(shadow));
        dc.SetBrush(wxBrush(selected ? background : face));
        // With an item height of 24, an unselected tab fills rows 2 to 23 and leaves the base line
        // in row 24 visible; the selected one fills rows 0 to 24 and covers it.
        dc.DrawRoundedRectangle(r.left, r.top, r.Width(), h - r.top + (selected ? 1 : 0), 3);
        // The selected tab opens into its page.
        if (selected) {
            dc.SetPen(wxPen(background));
            dc.DrawLine(r.left + 1, h, r.right - 1, h);
        }
        const int margin = selected ? 8 : 4;
        dc.DrawText(wxString::FromUTF8(m_tabs[std::size_t(i)].substr(0, 30)), r.left + margin, r.top + 2 + 2);
    }
}
