// SftTabs.cpp -- the bottom tab strip: labels drawn by the strip, the selected tab joined to the
// page above it.
#include <tavikshell/SftTabs.h>

#include <ui/DialogTemplate.h>

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace {
// Left free before the first tab and between neighbouring tabs; a click there selects nothing.
constexpr int kTabGap = 2;
// Added on both sides of a label, so a text 40 pixels wide makes a tab of 68.
constexpr int kTextPadding = 14;
} // namespace

BOOL CSftTabs::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!wxWindow::Create(parent, ui::wxIdOf(id), wxPoint(rect.left, rect.top),
                          wxSize(rect.Width(), rect.Height()), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE))
        return FALSE;
    // wxAutoBufferedPaintDC in onPaint needs this style, as the handler paints the whole
    // background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaint(); });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) { onLeftDown(event); });
    // A quick second click is a click too: the first may have been sent back to the plate page.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) { onLeftDown(event); });
    return TRUE;
}

// The first tab added becomes the selected one without either selection callback running.
void CSftTabs::AppendTab(const std::string& text)
{
    m_tabs.push_back(text);
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    Refresh();
}

std::string CSftTabs::GetTabText(int tab) const
{
    return tab >= 0 && tab < GetTabCount() ? m_tabs[std::size_t(tab)] : std::string();
}

// Runs m_onSelChanging while m_nCurSel still holds the old tab, then m_onSelChange once it holds
// the new one. Choosing the tab already selected runs both again; an index out of range gives -1
// and runs neither.
int CSftTabs::SelectTab(int tab)
{
    if (tab < 0 || tab >= GetTabCount())
        return -1;
    if (m_onSelChanging)
        m_onSelChanging();
    m_nCurSel = tab;
    Refresh();
    if (m_onSelChange)
        m_onSelChange();
    // Read again rather than returning `tab`, because m_onSelChange may itself have selected
    // another tab.
    return m_nCurSel;
}

// Adds up label widths from the left. With texts 40 and 60 wide, tab 0 spans 2 to 70 and tab 1
// spans 72 to 160. Widths come from the window's regular font, so the bold selected label shifts
// no tab. An index out of range gives an empty rectangle.
CRect CSftTabs::GetTabRect(int tab) const
{
    if (tab < 0 || tab >= GetTabCount())
        return {};
    int x = kTabGap;
    for (int i = 0; i <= tab; ++i) {
        const int width = GetTextExtent(wxString::FromUTF8(m_tabs[std::size_t(i)])).x + 2 * kTextPadding;
        if (i == tab)
            return CRect(x, 0, x + width, kHeight - 3);
        x += width + kTabGap;
    }
    return {};
}

void CSftTabs::onPaint()
{
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxColour shadow = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    dc.SetBackground(wxBrush(face.ChangeLightness(92)));
    dc.Clear();
    // The selected tab continues the page above: the line along the top stops at its label.
    dc.SetPen(wxPen(shadow));
    dc.DrawLine(0, 0, size.x, 0);
    dc.SetFont(GetFont());
    for (int i = 0; i < GetTabCount(); ++i) {
        const CRect r = GetTabRect(i);
        const bool selected = i == m_nCurSel;
        dc.SetBrush(wxBrush(selected ? face : face.ChangeLightness(96)));
        dc.SetPen(wxPen(shadow));
        const wxPoint corners[] = {{r.left, 0},
                                   {r.left, r.bottom - 3},
                                   {r.left + 3, r.bottom},
                                   {r.right - 3, r.bottom},
                                   {r.right, r.bottom - 3},
                                   {r.right, 0}};
        dc.DrawPolygon(6, corners);
        if (selected) {
            dc.SetPen(wxPen(face));
            // Covers the polygon's top edge with the face colour; the side borders stay, as
            // DrawLine leaves out its end point.
            dc.DrawLine(r.left + 1, 0, r.right, 0);
        }
        const wxString label = wxString::FromUTF8(m_tabs[std::size_t(i)]);
        const wxSize extent = dc.GetTextExtent(label);
        wxFont font = GetFont();
        if (selected)
            font.MakeBold();
        dc.SetFont(font);
        dc.SetTextForeground(text);
        // The width is measured again here because the selected label is now bold, while `extent`
        // holds the regular size.
        dc.DrawText(label, r.left + (r.Width() - dc.GetTextExtent(label).x) / 2, (r.bottom - extent.y) / 2);
        // Back to the regular font, so the next label's `extent` is not measured in bold.
        dc.SetFont(GetFont());
    }
}

void CSftTabs::onLeftDown(const wxMouseEvent& event)
{
    for (int i = 0; i < GetTabCount(); ++i) {
        const CRect r = GetTabRect(i);
        if (event.GetX() >= r.left && event.GetX() < r.right && event.GetY() < r.bottom && i != m_nCurSel) {
            // The loop must end here: the callbacks may have changed m_nCurSel, and it is compared
            // with each later tab.
            SelectTab(i);
            return;
        }
    }
}
