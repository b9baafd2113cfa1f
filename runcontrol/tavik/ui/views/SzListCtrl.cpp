// SzListCtrl.cpp -- the proportional list control.
#include <tavikui/SzListCtrl.h>

#include <os/Clock.h>

#include <chrono>

// Report list that keeps its columns' shares of the width when it is resized. The shares live in
// m_proportions: ResizeColumns turns them into pixel widths during SetWindowPos, while the timer
// started by SetColumns feeds the current widths back, so that columns dragged by the user keep
// their new shares. The flags m_bLayout and m_bTracking keep the two directions apart.
CSzListCtrl::CSzListCtrl(wxWindow* parent, int id, int maxColumns, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxListCtrl(parent, id, pos, size, style | wxLC_REPORT), m_proportions(maxColumns)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        ResizeColumns(0, event.GetSize().x, event.GetSize().y);
        event.Skip();
    });
}

CSzListCtrl::~CSzListCtrl()
{
    if (m_timer)
        m_timer->Stop();
}

long CSzListCtrl::InsertColumn(long col, const wxString& heading, int format, int width)
{
    // The share table is asked first; if it refuses, no column is inserted and the -1 makes
    // SetColumns stop, so both keep the same number of columns.
    if (!m_proportions.AddColumn())
        return -1;
    return wxListCtrl::InsertColumn(col, heading, format, width);
}

void CSzListCtrl::SetColumns(const std::string& spec, BOOL windowRect, int minWidth)
{
    for (const CColumnSpec& column : ParseColumnSpec(spec)) {
        if (InsertColumn(GetColumnCount(), wxString::FromUTF8(column.title)) < 0)
            break;
        m_csaColumns.push_back(column.title);
        m_naColumns.push_back(column.number);
    }
    // A second call reuses the timer, so its handler is bound only once.
    if (!m_timer) {
        m_timer = std::make_unique<wxTimer>(this, kTrackTimer);
        Bind(wxEVT_TIMER, [this](wxTimerEvent& event) { OnTimer(static_cast<UINT>(event.GetId())); });
    }
    const auto period = std::chrono::duration_cast<std::chrono::milliseconds>(
        os::clock().toReal(std::chrono::milliseconds(100)));
    // The converted period is cut to whole milliseconds and could become 0, hence the lower limit
    // of 1.
    m_timer->Start(static_cast<int>(std::max<long long>(period.count(), 1)));
    m_nMinWidth = minWidth;
    m_bWindowRect = windowRect;
}

void CSzListCtrl::SetWindowPos(int x, int y, int cx, int cy)
{
    // ResizeColumns works only while m_bLayout is set, so size events from elsewhere leave the
    // columns alone.
    m_bLayout = TRUE;
    m_bTracking = FALSE;
    SetSize(x, y, cx, cy);
    // The toolkit may hold the size event back; the shares are applied now either way (a second
    // pass at the same width changes nothing).
    const wxSize client = GetClientSize();
    ResizeColumns(0, client.x, client.y);
    m_bTracking = TRUE;
    m_bLayout = FALSE;
}

int CSzListCtrl::measuredWidth() const
{
    return m_bWindowRect ? GetSize().x : GetClientSize().x;
}

void CSzListCtrl::ResizeColumns(UINT /*type*/, int cx, int cy)
{
    if (cx == 0 || cy == 0 || m_proportions.GetColumnCount() == 0 || !m_bLayout)
        return;
    const int width = measuredWidth();
    if (width < m_nMinWidth)
        return;
    if (!m_proportions.IsFirstLayout()) {
        const int scrolled = GetScrollPos(wxHORIZONTAL);
        if (scrolled > 0)
            ScrollList(-scrolled, 0);
    }
    const std::vector<int> widths = m_proportions.Resize(width);
    for (std::size_t i = 0; i < widths.size(); ++i)
        SetColumnWidth(static_cast<int>(i), widths[i]);
}

void CSzListCtrl::OnTimer(UINT id)
{
    if (id != kTrackTimer || m_proportions.IsFirstLayout() || !m_bTracking || measuredWidth() < m_nMinWidth)
        return;
    std::vector<int> widths(static_cast<std::size_t>(m_proportions.GetColumnCount()));
    for (std::size_t i = 0; i < widths.size(); ++i)
        widths[i] = GetColumnWidth(static_cast<int>(i));
    m_proportions.Track(widths);
}
