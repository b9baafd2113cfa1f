// Splitter.cpp -- rows x columns of panes, and the bars between them dragged by the operator.
#include <ui/Document.h>
#include <ui/Splitter.h>
#include <ui/View.h>

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <memory>

// Divides a window into a grid of child views and lets the mouse move the bars between them.
// CreateStatic fixes the grid and has to succeed before CreateView can fill a cell. The panes lie
// in one row-by-row list, and each row and column has a Track with a wished and a least size.
// Layout, painting, hit test and dragging all get their pixel spans from lay, so they agree on
// where the bars are. A drag only changes one track's wished size and lays out again.
IMPLEMENT_DYNAMIC(CSplitterWnd, CObject)

CSplitterWnd::~CSplitterWnd()
{
    // The toolkit does not allow a window to be destroyed while it holds the mouse, as it does in
    // the middle of a drag.
    if (HasCapture())
        ReleaseMouse();
    // The panes go while the pane list still exists, so their destroy handler finds it.
    DestroyChildren();
}

BOOL CSplitterWnd::CreateStatic(wxWindow* parent, int rows, int cols, bool visible, int id)
{
    // A column count other than 0 means the grid exists already; a second call is refused and
    // changes nothing.
    if (parent == nullptr || rows < 1 || cols < 1 || rows > kMaxPanes || cols > kMaxPanes || m_cols != 0)
        return FALSE;
    // The toolkit takes identifiers above 32767 for none of its own (see CView::Create).
    const int windowId = id > 32767 ? wxID_ANY : id;
    // Hiding before the window is made creates it hidden, so it does not flash up first.
    if (!visible)
        Hide();
    if (!wxWindow::Create(parent, windowId, wxDefaultPosition, wxDefaultSize,
                          wxBORDER_NONE | wxCLIP_CHILDREN))
        return FALSE;
    // The grid is filled in before the handlers are bound, so the first size or paint event finds
    // complete tables.
    m_rows = rows;
    m_cols = cols;
    m_rowInfo.assign(static_cast<std::size_t>(rows), Track{});
    m_colInfo.assign(static_cast<std::size_t>(cols), Track{});
    m_panes.assign(static_cast<std::size_t>(rows * cols), nullptr);
    Bind(wxEVT_SIZE, &CSplitterWnd::onSize, this);
    Bind(wxEVT_PAINT, &CSplitterWnd::onPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CSplitterWnd::onLeftDown, this);
    Bind(wxEVT_MOTION, &CSplitterWnd::onMotion, this);
    Bind(wxEVT_LEFT_UP, &CSplitterWnd::onLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSplitterWnd::onCaptureLost, this);
    return TRUE;
}

// Makes a view of the given class at run time and puts it in an empty cell. A cell outside the
// grid, a taken cell, a null class or a class that is no CView gives FALSE. The document, if there
// is one, knows the view before its window is made, so a failure has to take it off the document
// again before the delete.
BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, CSize initialSize,
                              CDocument* doc)
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols || viewClass == nullptr ||
        m_panes[std::size_t(row * m_cols + col)] != nullptr)
        return FALSE;
    std::unique_ptr<CObject> object(viewClass->CreateObject());
    auto* view = dynamic_cast<CView*>(object.get());
    if (view == nullptr)
        return FALSE;
    // Until the cast has succeeded the unique_ptr owns the object and deletes one of the wrong
    // class; from here on the view is held by plain pointer.
    object.release();
    if (doc)
        doc->AddView(view);
    if (!view->Create(this, IdFromRowCol(row, col), CRect(0, 0, initialSize.cx, initialSize.cy))) {
        // A view whose window was never made is not the toolkit's to delete.
        if (doc)
            doc->RemoveView(view);
        delete view;
        return FALSE;
    }
    m_panes[std::size_t(row * m_cols + col)] = view;
    // The first pane with a size sets its row's height and its column's width; later panes in the
    // same row or column do not change them. A size of 0 leaves the track sharing the free room.
    if (m_rowInfo[row].ideal == 0)
        m_rowInfo[row].ideal = std::max(initialSize.cy, 0);
    if (m_colInfo[col].ideal == 0)
        m_colInfo[col].ideal = std::max(initialSize.cx, 0);
    view->Bind(wxEVT_DESTROY, &CSplitterWnd::onPaneDestroyed, this);
    RecalcLayout();
    return TRUE;
}

wxWindow* CSplitterWnd::GetPane(int row, int col) const
{
    if (row < 0 || row >= m_rows || col < 0 || col >= m_cols)
        return nullptr;
    return m_panes[std::size_t(row * m_cols + col)];
}

// Finds a window's cell by its place in the list: with 3 columns, index 5 is row 1, column 2. Null
// is refused at the start because empty cells hold null too. The outputs are optional and stay
// untouched when nothing is found.
bool CSplitterWnd::IsChildPane(const wxWindow* window, int* row, int* col) const
{
    for (std::size_t i = 0; window && i < m_panes.size(); ++i)
        if (m_panes[i] == window) {
            if (row)
                *row = int(i) / m_cols;
            if (col)
                *col = int(i) % m_cols;
            return true;
        }
    return false;
}

// Stores the sizes without moving any pane; they show after the next RecalcLayout. Negative values
// become 0, which as the wished size means a share of the free room.
void CSplitterWnd::SetRowInfo(int row, int ideal, int minimum)
{
    if (row < 0 || row >= m_rows)
        return;
    m_rowInfo[row] = Track{std::max(ideal, 0), std::max(minimum, 0)};
}

void CSplitterWnd::GetRowInfo(int row, int& ideal, int& minimum) const
{
    ideal = minimum = 0;
    if (row < 0 || row >= m_rows)
        return;
    ideal = m_rowInfo[row].ideal;
    minimum = m_rowInfo[row].minimum;
}

void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col >= m_cols)
        return;
    m_colInfo[col] = Track{std::max(ideal, 0), std::max(minimum, 0)};
}

void CSplitterWnd::GetColumnInfo(int col, int& ideal, int& minimum) const
{
    ideal = minimum = 0;
    if (col < 0 || col >= m_cols)
        return;
    ideal = m_colInfo[col].ideal;
    minimum = m_colInfo[col].minimum;
}

// An empty cell or one outside the grid leaves the active pane as it was.
void CSplitterWnd::SetActivePane(int row, int col)
{
    if (GetPane(row, col) != nullptr)
        m_active = row * m_cols + col;
}

wxWindow* CSplitterWnd::GetActivePane(int* row, int* col) const
{
    // The active pane may have been destroyed since it was set; onPaneDestroyed leaves a null in
    // its place.
    if (m_active < 0 || m_panes[std::size_t(m_active)] == nullptr)
        return nullptr;
    if (row)
        *row = m_active / m_cols;
    if (col)
        *col = m_active % m_cols;
    return m_panes[std::size_t(m_active)];
}

// Places tracks one after another with kGap pixels between them. Wished sizes are served first and
// tracks without one split the remainder: with 151 pixels of room and wishes of 50, 0 and 0, the
// share is 101 / 2 = 50, and the last track takes 51. The last track ignores its wished size, so
// the spans fill the length.
std::vector<CSplitterWnd::Span> CSplitterWnd::lay(const std::vector<Track>& tracks, int length)
{
    const int n = int(tracks.size());
    std::vector<Span> spans(tracks.size());
    const int room = std::max(length - kGap * (n - 1), 0);
    // Tracks without a size share what the others leave; the last track takes the rest.
    int fixed = 0, open = 0;
    for (const Track& t : tracks)
        t.ideal > 0 ? fixed += t.ideal : ++open;
    const int share = open > 0 ? std::max(room - fixed, 0) / open : 0;
    int at = 0;
    for (int i = 0; i < n; ++i) {
        const Track& t = tracks[std::size_t(i)];
        int size = t.ideal > 0 ? t.ideal : share;
        if (i == n - 1)
            size = std::max(length - at, 0);
        // Wishes that add up to more than the length are cut at the far side; tracks after that
        // point get 0.
        size = std::min(size, std::max(length - at, 0));
        // A track that cannot have its least size is closed altogether. The bar after it still
        // gets its gap, so it can be dragged open again.
        if (size < t.minimum)
            size = 0;
        spans[std::size_t(i)] = Span{at, size};
        at += size + kGap;
    }
    return spans;
}

void CSplitterWnd::RecalcLayout()
{
    if (m_cols == 0)
        return;
    const wxSize client = GetClientSize();
    const std::vector<Span> rows = lay(m_rowInfo, client.y);
    const std::vector<Span> cols = lay(m_colInfo, client.x);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            if (wxWindow* pane = m_panes[std::size_t(r * m_cols + c)])
                pane->SetSize(cols[c].start, rows[r].start, cols[c].size, rows[r].size);
    // Moving panes does not repaint the splitter's own surface, where the bars are drawn.
    Refresh();
}

// Returns the index of the track before the bar under the point, or -1 for none. Columns are tried
// first, so where two bars cross the column bar is taken. rows tells the direction and has a
// meaning only with a result of 0 or more.
int CSplitterWnd::barAt(wxPoint point, bool& rows) const
{
    const wxSize client = GetClientSize();
    const auto find = [](const std::vector<Span>& spans, int at) {
        for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
            const int end = spans[i].start + spans[i].size;
            // A bar covers the pixels from the end of one span up to, but not including, the start
            // of the next.
            if (at >= end && at < spans[i + 1].start)
                return int(i);
        }
        return -1;
    };
    rows = false;
    if (const int col = find(lay(m_colInfo, client.x), point.x); col >= 0)
        return col;
    rows = true;
    return find(lay(m_rowInfo, client.y), point.y);
}

void CSplitterWnd::onSize(wxSizeEvent&)
{
    RecalcLayout();
}

void CSplitterWnd::onPaint(wxPaintEvent&)
{
    // Each bar in the face colour with a raised edge, so the operator sees where to take it.
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const wxPen light(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT));
    const wxPen dark(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW));
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    const auto bars = [&](const std::vector<Span>& spans, bool rows) {
        for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
            const int from = spans[i].start + spans[i].size;
            // The last pixel of the bar, so the light and dark lines lie on its two edges.
            const int to = spans[i + 1].start - 1;
            dc.SetPen(light);
            rows ? dc.DrawLine(0, from, client.x, from) : dc.DrawLine(from, 0, from, client.y);
            dc.SetPen(dark);
            rows ? dc.DrawLine(0, to, client.x, to) : dc.DrawLine(to, 0, to, client.y);
        }
    };
    bars(lay(m_colInfo, client.x), false);
    bars(lay(m_rowInfo, client.y), true);
}

// Empties the cell of a pane that is going away, so layout and lookups do not use a dead pointer.
// Destroy events of windows inside the pane travel up to this handler as well; their object
// matches no cell and nothing changes.
void CSplitterWnd::onPaneDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    for (wxWindow*& pane : m_panes)
        if (pane == event.GetEventObject())
            pane = nullptr;
}

void CSplitterWnd::onLeftDown(wxMouseEvent& event)
{
    bool rows = false;
    const int bar = barAt(event.GetPosition(), rows);
    if (bar < 0) {
        event.Skip();
        return;
    }
    const wxSize client = GetClientSize();
    const std::vector<Span> spans = rows ? lay(m_rowInfo, client.y) : lay(m_colInfo, client.x);
    const Span& before = spans[std::size_t(bar)];
    m_dragBar = bar;
    m_dragRows = rows;
    // Where in the bar it was taken: a bar starting at 100 and pressed at 102 gives 2. Subtracting
    // it during the drag keeps the bar from jumping to the pointer.
    m_dragOffset = (rows ? event.GetY() : event.GetX()) - (before.start + before.size);
    CaptureMouse();
}

// Without a drag, this only shows the resize cursor over a bar. During one, it turns the pointer's
// place into a wished size for the track before the bar: offset 2, track start 0 and pointer 132
// give 130.
void CSplitterWnd::onMotion(wxMouseEvent& event)
{
    if (m_dragBar < 0) {
        bool rows = false;
        const int bar = barAt(event.GetPosition(), rows);
        SetCursor(bar < 0 ? wxNullCursor : wxCursor(rows ? wxCURSOR_SIZENS : wxCURSOR_SIZEWE));
        event.Skip();
        return;
    }
    const wxSize client = GetClientSize();
    std::vector<Track>& tracks = m_dragRows ? m_rowInfo : m_colInfo;
    const int length = m_dragRows ? client.y : client.x;
    const Span before = lay(tracks, length)[std::size_t(m_dragBar)];
    // The bar stays on the splitter: the track before it keeps at least a pixel (a size of 0
    // would mean "share the room"), the bar itself ends at the far side at most.
    const int wanted = (m_dragRows ? event.GetY() : event.GetX()) - m_dragOffset - before.start;
    // If the new size is below the track's minimum, lay closes the track, and dragging on past the
    // minimum opens it again.
    tracks[std::size_t(m_dragBar)].ideal = std::clamp(wanted, 1, std::max(length - before.start - kGap, 1));
    RecalcLayout();
}

void CSplitterWnd::onLeftUp(wxMouseEvent& event)
{
    if (m_dragBar < 0) {
        event.Skip();
        return;
    }
    // The release point counts as a last move, so the bar ends where the button was let go.
    onMotion(event);
    endDrag();
}

void CSplitterWnd::onCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is gone already, so there is nothing to release here.
    m_dragBar = -1;
}

void CSplitterWnd::endDrag()
{
    m_dragBar = -1;
    if (HasCapture())
        ReleaseMouse();
}
