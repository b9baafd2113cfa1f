// CExcelView.cpp -- the grid stands for the embedded object: it sits where the object would, inside
// the tracker frame that moves and resizes it, takes the object's size and scrolls as the view did.
#include <reportswx/CExcelView.h>

#include <reports/ReportFrameFit.h>
#include <reports/SpreadsheetReport.h>

#include <ui/MessageBox.h>
#include <ui/ViewFrame.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/utils.h>
#include <wx/grid.h>
#include <wx/timer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <mutex>
#include <variant>

IMPLEMENT_DYNCREATE(CExcelView, CView)

namespace {

constexpr int kItemOffset = 5;
// How often the view looks whether the user saved the report in the spreadsheet program.
constexpr int kWatchMilliseconds = 1000;

std::mutex g_hiderLock;
std::function<void()> g_hider;

void hideInspector()
{
    std::function<void()> hider;
    {
        const std::lock_guard lock(g_hiderLock);
        hider = g_hider;
    }
    if (hider)
        hider();
}

constexpr int kBand = CExcelView::kTrackerBand;

// Handle `index` of the tracker around `frame`: the corners from top left clockwise, then the
// middles of the top, right, bottom and left edges, each a band-sized square inside the frame.
CRect handleRect(const CRect& frame, int index)
{
    const int left = frame.left, right = frame.right - kBand;
    const int top = frame.top, bottom = frame.bottom - kBand;
    const int midX = (frame.left + frame.right - kBand) / 2, midY = (frame.top + frame.bottom - kBand) / 2;
    static constexpr int xs[8] = {0, 2, 2, 0, 1, 2, 1, 0}; // 0 left, 1 middle, 2 right
    static constexpr int ys[8] = {0, 0, 2, 2, 0, 1, 2, 1};
    const int x = xs[index] == 0 ? left : xs[index] == 1 ? midX : right;
    const int y = ys[index] == 0 ? top : ys[index] == 1 ? midY : bottom;
    return CRect(x, y, x + kBand, y + kBand);
}

// The frame after the mouse went from the press by `delta` on what was hit.
CRect trackedFrame(const CRect& start, int hit, CPoint delta)
{
    CRect r = start;
    if (hit == CExcelView::kTrackerMove) {
        // Never past the view's top or left edge, where nothing would bring it back.
        r.OffsetRect(std::max(delta.x, -start.left), std::max(delta.y, -start.top));
        return r;
    }
    // The smallest frame still shows its handles apart and a pixel of the report.
    const int least = 2 * kBand + 1;
    static constexpr int xs[8] = {0, 2, 2, 0, 1, 2, 1, 0};
    static constexpr int ys[8] = {0, 0, 2, 2, 0, 1, 2, 1};
    if (xs[hit] == 0)
        r.left = std::clamp(start.left + delta.x, 0, start.right - least);
    else if (xs[hit] == 2)
        r.right = std::max(start.right + delta.x, start.left + least);
    if (ys[hit] == 0)
        r.top = std::clamp(start.top + delta.y, 0, start.bottom - least);
    else if (ys[hit] == 2)
        r.bottom = std::max(start.bottom + delta.y, start.top + least);
    return r;
}

std::string cellText(const sheet::Cell& cell)
{
    if (const auto* text = std::get_if<std::string>(&cell))
        return *text;
    if (const auto* number = std::get_if<double>(&cell)) {
        // Shortest text that reads back as the same number, as the spreadsheet shows it.
        wxString shown = wxString::FromCDouble(*number, 15);
        double back = 0;
        for (int digits = 1; digits < 17; ++digits) {
            const wxString candidate = wxString::FromCDouble(*number, digits);
            if (candidate.ToCDouble(&back) && back == *number) {
                shown = candidate;
                break;
            }
        }
        if (shown.Contains('.')) {
            while (shown.EndsWith("0"))
                shown.RemoveLast();
            if (shown.EndsWith("."))
                shown.RemoveLast();
        }
        return shown.ToStdString();
    }
    if (const auto* flag = std::get_if<bool>(&cell))
        return *flag ? "TRUE" : "FALSE";
    return {};
}

} // namespace

std::function<void()> reports::setInspectorHider(std::function<void()> hider)
{
    const std::lock_guard lock(g_hiderLock);
    std::swap(g_hider, hider);
    return hider;
}

void CExcelView::OnActivateView(BOOL activate, CView*, CView*)
{
    if (!activate)
        return;
    hideInspector();
    // The report's window lives in the main window, which comes to the front, shown.
    if (auto* main = dynamic_cast<wxTopLevelWindow*>(wxTheApp ? wxTheApp->GetTopWindow() : nullptr)) {
        main->Show();
        main->Raise();
    }
}

void CExcelView::SetSelection(CContainerItem* item)
{
    if (item == m_pSelection)
        return;
    CExcelDoc* doc = GetDocument();
    if (doc && m_pSelection)
        doc->UpdateAllViews(this, 1, m_pSelection);
    m_pSelection = item;
    if (doc && item)
        doc->UpdateAllViews(this, 1, item);
    Invalidate();
}

void CExcelView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    if (!m_grid) {
        m_grid = new wxGrid(this, wxID_ANY, wxPoint(kItemOffset, kItemOffset), wxDefaultSize);
        m_grid->CreateGrid(0, 0);
        m_grid->EnableEditing(false);
        m_grid->DisableDragGridSize();
        // What the user saves in the spreadsheet program comes back into the grid.
        m_watch.SetOwner(this);
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CheckWorkbookFile(); });
        m_grid->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            const UINT key = virtualKey(event.GetKeyCode());
            if (key == VK_PRIOR || key == VK_NEXT || key == VK_HOME || key == VK_END || key == VK_LEFT ||
                key == VK_UP || key == VK_RIGHT || key == VK_DOWN)
                OnKeyDown(key, 1, 0);
        });
        // The report taking the focus hides the Inspector, as the object's view did.
        m_grid->GetGridWindow()->Bind(wxEVT_SET_FOCUS, [](wxFocusEvent& event) {
            hideInspector();
            event.Skip();
        });
        // The toolkit took the mouse away: the tracker lets go, the item stays where it was.
        Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent& event) {
            endTracking();
            event.Skip();
        });
        Bind(wxEVT_SET_FOCUS, [](wxFocusEvent& event) {
            hideInspector();
            event.Skip();
        });
        m_grid->GetGridWindow()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            const wxPoint inView =
                ScreenToClient(m_grid->GetGridWindow()->ClientToScreen(event.GetPosition()));
            OnLButtonDown(0, CPoint(inView.x, inView.y));
            event.Skip();
        });
        // The grid's own bars are the toolkit's overlay ones, shown only under the pointer: the
        // view's bars say that the report goes on past the window's edge.
        m_grid->GetGridWindow()->Bind(wxEVT_PAINT, [this](wxPaintEvent& event) {
            event.Skip();
            syncBars();
        });
        m_grid->GetGridWindow()->Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
            const wxPoint inView =
                ScreenToClient(m_grid->GetGridWindow()->ClientToScreen(event.GetPosition()));
            OnLButtonDblClk(0, CPoint(inView.x, inView.y));
        });
    }
    fillGrid(CPoint(kItemOffset, kItemOffset));
    const wxSize whole = m_grid->GetBestSize();
    if (ui::ViewFrame* frame = GetParentFrame()) {
        wxWindow* window = frame->GetFrameWindow();
        const wxSize present = window->GetSize();
        // The grid stands in from the view's edge and the frame has borders: the width they take
        // comes on top of the report's, or its last column would be cut.
        const int margin = kItemOffset * 2 + std::max(0, present.x - GetClientSize().x);
        const CSize fitted = reports::fitReportFrame(CSize(whole.x + 2 * kBand + margin, whole.y + 2 * kBand),
                                                     CSize(present.x, present.y));
        window->SetSize(fitted.cx, fitted.cy);
    }
    placeGrid();
    m_pSelection = nullptr;
    Invalidate();
    if (!m_watch.IsRunning())
        m_watch.Start(kWatchMilliseconds);
}

void CExcelView::fillGrid(CPoint at)
{
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    const sheet::Worksheet empty("Sheet1");
    const sheet::Worksheet& sheet = item ? item->GetSheet() : empty;
    std::uint32_t rows = 0, columns = 0;
    for (const auto& [place, value] : sheet.cells()) {
        rows = std::max(rows, place.first);
        columns = std::max(columns, place.second);
    }
    m_grid->BeginBatch();
    if (m_grid->GetNumberRows() > 0)
        m_grid->DeleteRows(0, m_grid->GetNumberRows());
    if (m_grid->GetNumberCols() > 0)
        m_grid->DeleteCols(0, m_grid->GetNumberCols());
    m_grid->AppendRows(static_cast<int>(rows));
    m_grid->AppendCols(static_cast<int>(columns));
    for (const auto& [place, value] : sheet.cells()) {
        const int r = static_cast<int>(place.first - 1), c = static_cast<int>(place.second - 1);
        m_grid->SetCellValue(r, c, wxString::FromUTF8(cellText(value)));
        if (std::holds_alternative<double>(value))
            m_grid->SetCellAlignment(r, c, wxALIGN_RIGHT, wxALIGN_CENTRE);
    }
    m_grid->AutoSizeColumns(false);
    m_grid->EndBatch();

    // The item's extent is the grid's whole size inside the tracker's frame; the frame shrinks to it.
    const wxSize whole = m_grid->GetBestSize();
    if (item)
        item->SetPosition(CRect(at.x, at.y, at.x + whole.x + 2 * kBand, at.y + whole.y + 2 * kBand), false);
    m_shownVersion = item ? item->GetCellsVersion() : 0;
}

void CExcelView::OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject)
{
    CView::OnUpdate(sender, hint, hintObject);
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    if (m_grid && item && item->GetCellsVersion() != m_shownVersion) {
        // New cells resize the item from its top left corner.
        fillGrid(item->GetPosition().TopLeft());
        placeGrid();
    }
}

void CExcelView::CheckWorkbookFile()
{
    CExcelDoc* doc = GetDocument();
    if (CContainerItem* item = doc ? doc->GetItem() : nullptr)
        item->ReadBackEdits();
}

void CExcelView::placeGrid()
{
    if (!m_grid)
        return;
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    // The grid fills the tracker's frame inside its band.
    CRect inner;
    if (item) {
        inner = item->GetPosition();
    } else {
        const wxSize whole = m_grid->GetBestSize();
        inner = CRect(kItemOffset, kItemOffset, kItemOffset + whole.x + 2 * kBand,
                      kItemOffset + whole.y + 2 * kBand);
    }
    inner.DeflateRect(kBand, kBand);
    const wxSize client = GetClientSize();
    // A bar along one edge takes room from the other direction, which may then need its own.
    const int across = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    const int down = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    bool horizontal = false, vertical = false;
    for (int round = 0; round < 2; ++round) {
        horizontal = inner.right > client.x - (vertical ? down : 0);
        vertical = inner.bottom > client.y - (horizontal ? across : 0);
    }
    ShowScrollBar(SB_HORZ, horizontal);
    ShowScrollBar(SB_VERT, vertical);
    CRect room;
    GetClientRect(&room);
    m_grid->SetSize(inner.left, inner.top, std::max(1, std::min(inner.Width(), room.Width() - inner.left)),
                    std::max(1, std::min(inner.Height(), room.Height() - inner.top)));
    syncBars();
}

void CExcelView::syncBars()
{
    if (!m_grid)
        return;
    int x = 0, y = 0;
    m_grid->GetViewStart(&x, &y);
    int unitX = 1, unitY = 1;
    m_grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize virtualSize = m_grid->GetVirtualSize();
    const wxSize shown = m_grid->GetGridWindow()->GetClientSize();
    const auto last = [](int whole, int seen, int unit) {
        return unit > 0 ? std::max(0, (whole - seen + unit - 1) / unit) : 0;
    };
    if (IsScrollBarShown(SB_HORZ)) {
        SetScrollRange(SB_HORZ, 0, last(virtualSize.x, shown.x, unitX), FALSE);
        SetScrollPos(SB_HORZ, x);
    }
    if (IsScrollBarShown(SB_VERT)) {
        SetScrollRange(SB_VERT, 0, last(virtualSize.y, shown.y, unitY), FALSE);
        SetScrollPos(SB_VERT, y);
    }
}

void CExcelView::scrollGrid(int bar, UINT code, int position)
{
    if (!m_grid)
        return;
    int x = 0, y = 0;
    m_grid->GetViewStart(&x, &y);
    int unitX = 1, unitY = 1;
    m_grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    const wxSize shown = m_grid->GetGridWindow()->GetClientSize();
    int min = 0, max = 0;
    GetScrollRange(bar, &min, &max);
    int& at = bar == SB_HORZ ? x : y;
    const int page =
        std::max(1, (bar == SB_HORZ ? shown.x / std::max(1, unitX) : shown.y / std::max(1, unitY)));
    switch (code) {
    case SB_LINELEFT:
        at -= 1;
        break;
    case SB_LINERIGHT:
        at += 1;
        break;
    case SB_PAGELEFT:
        at -= page;
        break;
    case SB_PAGERIGHT:
        at += page;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        at = position;
        break;
    case SB_LEFT:
        at = min;
        break;
    case SB_RIGHT:
        at = max;
        break;
    default:
        return;
    }
    at = std::clamp(at, min, max);
    m_grid->Scroll(x, y);
    syncBars();
}

void CExcelView::OnHScroll(UINT code, UINT pos, wxScrollBar*)
{
    scrollGrid(SB_HORZ, code, static_cast<int>(pos));
}

void CExcelView::OnVScroll(UINT code, UINT pos, wxScrollBar*)
{
    scrollGrid(SB_VERT, code, static_cast<int>(pos));
}

void CExcelView::OnSize(UINT, int, int)
{
    placeGrid();
}

void CExcelView::OnKeyDown(UINT key, UINT, UINT)
{
    if (!m_grid)
        return;
    int x = 0, y = 0;
    m_grid->GetViewStart(&x, &y);
    int unitX = 1, unitY = 1;
    m_grid->GetScrollPixelsPerUnit(&unitX, &unitY);
    const int page = std::max(1, m_grid->GetGridWindow()->GetClientSize().y / std::max(1, unitY));
    const int bottom = m_grid->GetVirtualSize().y / std::max(1, unitY);
    const int right = m_grid->GetVirtualSize().x / std::max(1, unitX);
    switch (key) {
    case VK_PRIOR:
        y -= page;
        break;
    case VK_NEXT:
        y += page;
        break;
    case VK_END:
        x = right;
        y = bottom;
        break;
    case VK_HOME:
        x = 0;
        y = 0;
        break;
    case VK_LEFT:
    case VK_UP:
        y -= 1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        y += 1;
        break;
    default:
        return;
    }
    m_grid->Scroll(std::max(0, x), std::max(0, y));
    syncBars();
}

CContainerItem* CExcelView::hitTest(CPoint point) const
{
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    return item && item->GetPosition().PtInRect(point) ? item : nullptr;
}

int CExcelView::TrackerHit(CPoint point) const
{
    if (!m_pSelection)
        return kTrackerNone;
    const CRect frame = m_pSelection->GetPosition();
    for (int i = 0; i < 8; ++i)
        if (handleRect(frame, i).PtInRect(point))
            return i;
    CRect inner = frame;
    inner.DeflateRect(kBand, kBand);
    return frame.PtInRect(point) && !inner.PtInRect(point) ? kTrackerMove : kTrackerNone;
}

void CExcelView::OnLButtonDown(UINT, CPoint point)
{
    SetSelection(hitTest(point));
    const int hit = TrackerHit(point);
    // Tracking follows the held button: a press already let go has nothing to follow.
    if (hit == kTrackerNone || !wxGetMouseState().LeftIsDown())
        return;
    m_trackHit = hit;
    m_trackFrom = point;
    m_trackStart = m_pSelection->GetPosition();
    m_trackNow = m_trackStart;
    if (!HasCapture())
        CaptureMouse();
}

void CExcelView::OnMouseMove(UINT, CPoint point)
{
    if (m_trackHit == kTrackerNone) {
        trackerCursor(point);
        return;
    }
    const CRect now =
        trackedFrame(m_trackStart, m_trackHit, CPoint(point.x - m_trackFrom.x, point.y - m_trackFrom.y));
    if (now == m_trackNow)
        return;
    m_trackNow = now;
    Refresh();
}

void CExcelView::OnLButtonUp(UINT, CPoint)
{
    if (m_trackHit == kTrackerNone)
        return;
    const CRect moved = m_trackNow;
    const CRect start = m_trackStart;
    endTracking();
    CContainerItem* item = m_pSelection;
    if (item && moved != start) {
        item->SetPosition(moved); // the views are told, the report is modified
        placeGrid();
    }
    Refresh();
}

void CExcelView::endTracking()
{
    if (m_trackHit == kTrackerNone)
        return;
    m_trackHit = kTrackerNone;
    if (HasCapture())
        ReleaseMouse();
    Refresh();
}

void CExcelView::trackerCursor(CPoint point)
{
    switch (TrackerHit(point)) {
    case 0:
    case 2:
        SetCursor(wxCursor(wxCURSOR_SIZENWSE));
        break;
    case 1:
    case 3:
        SetCursor(wxCursor(wxCURSOR_SIZENESW));
        break;
    case 4:
    case 6:
        SetCursor(wxCursor(wxCURSOR_SIZENS));
        break;
    case 5:
    case 7:
        SetCursor(wxCursor(wxCURSOR_SIZEWE));
        break;
    case kTrackerMove:
        SetCursor(wxCursor(wxCURSOR_SIZING));
        break;
    default:
        SetCursor(wxNullCursor);
        break;
    }
}

void CExcelView::OnLButtonDblClk(UINT flags, CPoint point)
{
    const ui::CWaitCursor wait;
    OnLButtonDown(flags, point);
    if (!m_pSelection)
        return;
    std::string error;
    if (!m_pSelection->OpenInServer(&error))
        AfxMessageBox(reports::notShownMessage(m_pSelection->GetWorkbookFile()).c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
}

void CExcelView::OnDraw(CDC* dc)
{
    // The tracker of the object: a solid border (a report is never a link), with handles inside
    // it when the object is the selection, and the frame following the mouse while it is tracked.
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    if (!item)
        return;
    const CRect frame = item->GetPosition();
    CPen solid(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&solid);
    CGdiObject* oldBrush = dc->SelectStockObject(HOLLOW_BRUSH);
    dc->Rectangle(&frame);
    if (IsSelected(item))
        for (int i = 0; i < 8; ++i) {
            const CRect handle = handleRect(frame, i);
            dc->FillSolidRect(&handle, RGB(0, 0, 0));
        }
    if (m_trackHit != kTrackerNone) {
        CPen dotted(PS_DOT, 0, RGB(0, 0, 0));
        dc->SelectObject(&dotted);
        dc->Rectangle(&m_trackNow);
        dc->SelectObject(&solid);
    }
    dc->SelectObject(oldPen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
}
