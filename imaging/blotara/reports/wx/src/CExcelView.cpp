// CExcelView.cpp -- the grid stands for the embedded object: it sits where the object would, takes
// the object's size and scrolls as the view did.
#include <reportswx/CExcelView.h>

#include <reports/ReportFrameFit.h>
#include <reports/SpreadsheetReport.h>

#include <ui/MessageBox.h>
#include <ui/ViewFrame.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>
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
    fillGrid();
    const wxSize whole = m_grid->GetBestSize();
    if (ui::ViewFrame* frame = GetParentFrame()) {
        wxWindow* window = frame->GetFrameWindow();
        const wxSize present = window->GetSize();
        // The grid stands in from the view's edge and the frame has borders: the width they take
        // comes on top of the report's, or its last column would be cut.
        const int margin = kItemOffset * 2 + std::max(0, present.x - GetClientSize().x);
        const CSize fitted =
            reports::fitReportFrame(CSize(whole.x + margin, whole.y), CSize(present.x, present.y));
        window->SetSize(fitted.cx, fitted.cy);
    }
    placeGrid();
    m_pSelection = nullptr;
    Invalidate();
    if (!m_watch.IsRunning())
        m_watch.Start(kWatchMilliseconds);
}

void CExcelView::fillGrid()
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

    // The item's extent is the grid's whole size; the frame shrinks to it.
    const wxSize whole = m_grid->GetBestSize();
    if (item)
        item->SetPosition(CRect(kItemOffset, kItemOffset, kItemOffset + whole.x, kItemOffset + whole.y),
                          false);
    m_shownVersion = item ? item->GetCellsVersion() : 0;
}

void CExcelView::OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject)
{
    CView::OnUpdate(sender, hint, hintObject);
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    if (m_grid && item && item->GetCellsVersion() != m_shownVersion) {
        fillGrid();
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
    const wxSize client = GetClientSize();
    const wxSize whole = m_grid->GetBestSize();
    // A bar along one edge takes room from the other direction, which may then need its own.
    const int across = wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    const int down = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    bool horizontal = false, vertical = false;
    for (int round = 0; round < 2; ++round) {
        horizontal = whole.x > client.x - kItemOffset - (vertical ? down : 0);
        vertical = whole.y > client.y - kItemOffset - (horizontal ? across : 0);
    }
    ShowScrollBar(SB_HORZ, horizontal);
    ShowScrollBar(SB_VERT, vertical);
    CRect room;
    GetClientRect(&room);
    m_grid->SetSize(kItemOffset, kItemOffset, std::max(1, std::min(whole.x, room.Width() - kItemOffset)),
                    std::max(1, std::min(whole.y, room.Height() - kItemOffset)));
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

void CExcelView::OnLButtonDown(UINT, CPoint point)
{
    SetSelection(hitTest(point));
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
    // The frame of the object: a solid border, the tracker's handles when it is selected.
    CExcelDoc* doc = GetDocument();
    CContainerItem* item = doc ? doc->GetItem() : nullptr;
    if (!item)
        return;
    CRect border = item->GetPosition();
    border.InflateRect(1, 1);
    dc->MoveTo(border.left, border.top);
    dc->LineTo(border.right, border.top);
    dc->LineTo(border.right, border.bottom);
    dc->LineTo(border.left, border.bottom);
    dc->LineTo(border.left, border.top);
}
