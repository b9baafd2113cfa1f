// BrickListCtrl.cpp -- the brick display's columns, brick layout, painting and selection.
#include <tavikui/BrickListCtrl.h>

#include <cellform/SampleFormView.h>
#include <sampleio/Sampleio.h>
#include <ui/WxDC.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include <wx/timer.h>

namespace {

// Draws a run with one brick per capillary: marks of unused capillaries on top, brick faces with
// row letters below them, then the image rows coloured by winning channel. The scan data lives in
// m_state; the code here handles layout, painting and selection. OnDraw goes through DrawBricks to
// the layout, marks, faces and image, and the lens uses the same DrawBricks for five bricks of its
// own. repaint() requests a full paint through a one-shot flag. CreateColumns(TRUE) has to run
// before anything is drawn.
constexpr const char* kLetterFace = "DejaVu Sans Condensed";
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kUnusedFromStart = RGB(187, 0, 0);
constexpr COLORREF kMarkedDuringRun = RGB(217, 217, 0);
constexpr COLORREF kHeaderFace = RGB(240, 240, 240);
constexpr int kHeaderHeight = 22;

} // namespace

// Shared by all controls and writable through the reference. The constructor sizes m_n and the row
// letters from it, so set it before building a control; layout code reads it again later and
// expects the same value.
int& CBrickListCtrl::CapillaryRows()
{
    static int rows = 8;
    return rows;
}

// Width of one lens brick, shared by all controls; 0 means not yet worked out. LayoutBricks sets
// it only while it is 0, so it keeps the scale of the first layout when columns shrink later.
int& CBrickListCtrl::MagnifiedWidth()
{
    static int width = 0;
    return width;
}

CBrickListCtrl::CBrickListCtrl(int columns, int rowStep, BOOL runMode, int historyRows, int windowRows)
    : m_nRowStep(std::max(rowStep, 1)), m_nColumns(std::max(columns, 1)),
      m_n(m_nColumns * std::max(CapillaryRows(), 1)),
      m_nMarkBand(std::max(rowStep, 1)), m_colors{RGB(255, 255, 255), RGB(0, 255, 0), RGB(0, 0, 255),
                                                  RGB(0, 0, 0),       RGB(255, 0, 0), kGrey},
      m_minColors{RGB(0, 138, 0), RGB(0, 0, 147), RGB(0, 0, 0), RGB(157, 0, 0)}
{
    m_bRunMode = runMode;
    if (m_n > CBrickScanState::kMaxBricks)
        throw std::invalid_argument("the brick display holds at most 384 capillaries");
    m_state = std::make_unique<CBrickScanState>(m_n, historyRows, windowRows);
    m_state->brick0Capillary = Sampleio::GetCapIndex(0, 0, true, true);
    m_state->InitUnusedMarks(TRUE);
    m_titles.assign(std::size_t(m_nColumns), std::string());
    for (int c = 0; c < m_nColumns; ++c)
        m_titles[std::size_t(c)] = std::to_string(c + 1);
    m_rowLetters.assign(std::size_t(std::max(CapillaryRows(), 1)), ' ');
    // A copy, because SetColors writes into m_minColors and std::copy_n must not get its own
    // destination as source. The null argument keeps the colours set above; the call builds the
    // gradients.
    const std::array<COLORREF, 4> minimum = m_minColors;
    SetColors(nullptr, minimum.data());
}

CBrickListCtrl::~CBrickListCtrl()
{
    if (m_timer)
        m_timer->Stop();
}

// Puts the control in the place of a placeholder window with the same id. The rectangle is read
// first, because the placeholder is destroyed before the control is created; if creation then
// fails, the placeholder is already gone.
BOOL CBrickListCtrl::SubclassControl(int id, wxWindow* parent)
{
    wxWindow* placeholder = parent ? parent->FindWindow(id) : nullptr;
    if (!placeholder)
        return FALSE;
    const wxRect r = placeholder->GetRect();
    placeholder->Destroy();
    m_nCtrlId = id;
    if (!Create(parent, id, CRect(r.x, r.y, r.x + r.width, r.y + r.height)))
        return FALSE;
    SetBuffered(true);
    m_timer = std::make_unique<wxTimer>(this, kMagnifierTimer);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        const wxPoint p = ScreenToClient(wxGetMousePosition());
        m_magnifier.OnTimer(CPoint(p.x, p.y));
    });
    return TRUE;
}

// Takes row letters and column titles from the capillaries' file suffixes. Several capillaries
// share a row or a column, so the last one visited sets the text; offsets outside the arrays are
// skipped.
void CBrickListCtrl::SetColumnTitles()
{
    int capillaries = 0;
    Sampleio::GetInstrumentType(&capillaries);
    const int sparvex = CSampleFormView::m_static_nNumSparvexCapillaries;
    const int rows = std::max(CapillaryRows(), 1);
    for (int c = sparvex == -1 ? 0 : std::max(96 - sparvex, 0); c < capillaries; ++c) {
        const std::string suffix = Sampleio::GetCapFileSuffix(c, true);
        char letter = ' ';
        int number = 0;
        Sampleio::GetCapSuffixParts(suffix.c_str(), &letter, &number);
        int row = 0, column = 0;
        Sampleio::GetCapOffsets(c, &row, &column, true, true);
        if (row >= 0 && row < rows)
            m_rowLetters[std::size_t(row)] = letter;
        if (column >= 0 && column < m_nColumns)
            m_titles[std::size_t(column)] = std::to_string(number);
    }
    if (GetHandle())
        repaint();
}

// The arrays must be sized before FitColumns, which returns at once while the widths are empty.
// Font heights 8 to 19 go into slots 0 to 11, the same height - 8 that drawBrickFaces uses. With
// full FALSE nothing happens.
void CBrickListCtrl::CreateColumns(BOOL full)
{
    if (full) {
        for (int h = 8; h <= 19; ++h) {
            LOGFONT lf;
            lf.lfHeight = -h;
            lf.lfWeight = FW_NORMAL;
            // Text is never drawn below the window font's size, at which the wide row letters
            // (C, D, G, H) of a normal face overfill a brick of a 96-capillary array: a
            // condensed face keeps all eight inside their bricks.
            std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", kLetterFace);
            m_fonts[std::size_t(h - 8)].CreateFontIndirect(&lf);
        }
        m_brickRects.assign(std::size_t(m_n), CRect());
        m_narrow.assign(std::size_t(m_nColumns), false);
        m_wide.assign(std::size_t(m_nColumns), false);
        m_columnWidths.assign(std::size_t(m_nColumns), 0);
        m_columnsCreated = true;
        FitColumns();
        const CRect client = [this] {
            CRect r;
            GetClientRect(&r);
            return r;
        }();
        m_magnifier.SetVerticalExtent(GetItemTop(), client.bottom);
    }
}

// Reads six colours and four minimum colours; a null pointer keeps that set. m_colors[0] is the
// background, 1 to 4 are the channels and 5 the column dividers. Gradients are rebuilt when
// minimum colours are passed, so pass both sets to change a channel.
void CBrickListCtrl::SetColors(const COLORREF* colors, const COLORREF* minimumColors)
{
    if (colors)
        std::copy_n(colors, 6, m_colors.begin());
    if (minimumColors) {
        std::copy_n(minimumColors, 4, m_minColors.begin());
        for (int ch = 0; ch < 4; ++ch) {
            const COLORREF lo = m_minColors[std::size_t(ch)], hi = m_colors[std::size_t(ch + 1)];
            const int l[3] = {GetRValue(lo), GetGValue(lo), GetBValue(lo)};
            const int h[3] = {GetRValue(hi), GetGValue(hi), GetBValue(hi)};
            // The component with the largest change moves by one per entry, so none of its values
            // is skipped. From RGB(0, 138, 0) to RGB(0, 255, 0) green changes by 117, which gives
            // 118 entries. Equal ends give one entry, never an empty table.
            int dominant = 0;
            for (int k = 1; k < 3; ++k)
                if (std::abs(h[k] - l[k]) > std::abs(h[dominant] - l[dominant]))
                    dominant = k;
            const int n = std::abs(h[dominant] - l[dominant]) + 1;
            auto& gradient = m_gradients[std::size_t(ch)];
            gradient.assign(std::size_t(n), 0);
            for (int i = 0; i < n; ++i) {
                int c[3];
                for (int k = 0; k < 3; ++k)
                    c[k] = k == dominant ? (h[k] < l[k] ? l[k] - i : l[k] + i)
                                         : l[k] + int(std::trunc(double(h[k] - l[k]) * i / n + 0.4));
                gradient[std::size_t(i)] = RGB(c[0], c[1], c[2]);
            }
        }
    }
    if (GetHandle())
        repaint();
}

// The flag makes the next OnDraw repaint header, marks and faces besides the image; OnDraw clears
// it. Unless m_bFullPaint is set, a paint without the flag refreshes just the image and changed
// marks.
void CBrickListCtrl::repaint()
{
    m_bOneShotFullPaint = TRUE;
    Invalidate(FALSE);
    Refresh(false);
}

int CBrickListCtrl::GetItemTop() const
{
    return kHeaderHeight;
}

BOOL CBrickListCtrl::SetImageParameters(int windowRows, float rawMultiplier, float separatedMultiplier,
                                        BOOL hideBelowNoise, BOOL spectralSeparation, BOOL recompute)
{
    return m_state->SetImageParameters(windowRows, rawMultiplier, separatedMultiplier, hideBelowNoise,
                                       spectralSeparation, recompute);
}

void CBrickListCtrl::AddScanData(std::span<const std::uint32_t> values,
                                 std::span<const std::uint32_t> currents)
{
    m_state->AddScanData(values, currents);
}

void CBrickListCtrl::ResetData(BOOL redraw, BOOL resetMarks)
{
    m_state->ResetData(resetMarks);
    m_nFirstVisibleRow = 0;
    m_nSelected = -1;
    if (redraw && GetHandle()) {
        repaint();
        Update();
    }
}

// True on odd scan counts in run mode when rows are one or two pixels high; skipping those paints
// moves the picture once for two scans.
BOOL CBrickListCtrl::IsRepaintDeferred() const
{
    return m_bRunMode && m_nRowStep <= 2 && m_state->GetAddCount() % 2 == 1;
}

// Leaves *out untouched when no brick is selected, so set it beforehand. Otherwise it receives the
// state's pointer for the selected brick, or null while spectral separation is off.
void CBrickListCtrl::GetSelectedCapillaryData(const float** out) const
{
    if (m_nSelected < 0 || !out)
        return;
    *out = m_state->IsSpectralSeparation() ? m_state->Baseline(m_nSelected) : nullptr;
}

// Bricks are numbered from 0 down one column, then down the next: with 8 rows, brick 19 is row 3
// of column 2. CapillaryToBrick goes the other way: 8 * 2 + 3 = 19.
int CBrickListCtrl::BrickToCapillary(int brick)
{
    const int rows = std::max(CapillaryRows(), 1);
    return Sampleio::GetCapIndex(brick % rows, brick / rows, true, true);
}

int CBrickListCtrl::CapillaryToBrick(int capillary)
{
    int row = 0, column = 0;
    Sampleio::GetCapOffsets(capillary, &row, &column, true, true);
    return CapillaryRows() * column + row;
}

// ---- columns and layout -----------------------------------------------------------------------

void CBrickListCtrl::DivideColumns()
{
    if (m_columnWidths.empty())
        return;
    CRect client;
    GetClientRect(&client);
    // Edges are rounded, not widths, so errors do not add up, and the last edge is the client
    // width itself. For 100 pixels and 12 columns the first edges are 8, 17 and 25, giving widths
    // 8, 9 and 8.
    const double share = double(client.Width()) / m_nColumns;
    int previous = 0;
    for (int k = 1; k <= m_nColumns; ++k) {
        const int position = k == m_nColumns ? client.Width() : int(std::trunc(k * share + 0.4));
        m_columnWidths[std::size_t(k - 1)] = position - previous;
        previous = position;
    }
}

void CBrickListCtrl::FitColumns()
{
    if (m_columnWidths.empty())
        return;
    CRect client;
    GetClientRect(&client);
    int total = 0;
    for (int w : m_columnWidths)
        total += w;
    // A narrower client re-divides too, unless the columns were widened on purpose (a header
    // click or a column's own width): those scroll sideways.
    if (!m_fitted || client.Width() > total || (client.Width() < total && !m_overflow)) {
        DivideColumns();
        m_fitted = client.Width() > 0;
        m_overflow = false;
    }
    updateScrollBar();
}

int CBrickListCtrl::totalColumnWidth() const
{
    int total = 0;
    for (int w : m_columnWidths)
        total += w;
    return total;
}

// Call this after changing widths. The clamp pulls the offset back when the columns have shrunk;
// otherwise the view could stay beyond the last column.
void CBrickListCtrl::updateScrollBar()
{
    if (!GetHandle() || m_columnWidths.empty())
        return;
    CRect client;
    GetClientRect(&client);
    const int beyond = totalColumnWidth() - client.Width();
    if (beyond > 0) {
        if (!IsScrollBarShown(SB_HORZ))
            ShowScrollBar(SB_HORZ, TRUE);
        SetScrollRange(SB_HORZ, 0, beyond);
        m_nScrollX = std::clamp(m_nScrollX, 0, beyond);
        SetScrollPos(SB_HORZ, m_nScrollX);
    } else {
        if (IsScrollBarShown(SB_HORZ))
            ShowScrollBar(SB_HORZ, FALSE);
        m_nScrollX = 0;
    }
    // The bar takes its height from the client area, and the lens reaches its bottom.
    GetClientRect(&client);
    m_magnifier.SetVerticalExtent(GetItemTop(), client.bottom);
}

// m_overflow records that the columns pass the client area on purpose, which stops FitColumns from
// dividing them evenly while the client stays narrower than they are.
void CBrickListCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= int(m_columnWidths.size()))
        return;
    m_columnWidths[std::size_t(column)] = std::max(width, 0);
    CRect client;
    GetClientRect(&client);
    m_overflow = totalColumnWidth() > client.Width();
    updateScrollBar();
    repaint();
}

// Each code just proposes an offset, and one clamp afterwards limits them all, which is why
// SB_RIGHT can ask for the full column width. The lens is hidden because its rectangles belong to
// the old offset.
void CBrickListCtrl::OnHScroll(UINT code, UINT pos, wxScrollBar*)
{
    CRect client;
    GetClientRect(&client);
    const int line = std::max(MagnifiedWidth(), 8);
    int x = m_nScrollX;
    switch (code) {
    case SB_LINELEFT:
        x -= line;
        break;
    case SB_LINERIGHT:
        x += line;
        break;
    case SB_PAGELEFT:
        x -= client.Width();
        break;
    case SB_PAGERIGHT:
        x += client.Width();
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        x = int(pos);
        break;
    case SB_LEFT:
        x = 0;
        break;
    case SB_RIGHT:
        x = totalColumnWidth();
        break;
    default:
        return;
    }
    x = std::clamp(x, 0, std::max(totalColumnWidth() - client.Width(), 0));
    if (x == m_nScrollX)
        return;
    m_nScrollX = x;
    SetScrollPos(SB_HORZ, x);
    m_magnifier.Hide();
    repaint();
}

// Gives all columns the clicked column's width if that exceeds an even share, otherwise divides
// evenly. With 12 columns in 1200 pixels the share is 100; clicking a column of 150 makes all of
// them 150, 1800 in total, and the display scrolls.
void CBrickListCtrl::OnColumnClick(int column)
{
    if (column < 0 || column >= m_nColumns)
        return;
    CRect client;
    GetClientRect(&client);
    const int share = client.Width() / m_nColumns;
    const int width = std::max(m_columnWidths[std::size_t(column)], share);
    std::fill(m_columnWidths.begin(), m_columnWidths.end(), width);
    DivideColumns();
    if (width > share)
        std::fill(m_columnWidths.begin(), m_columnWidths.end(), width);
    // The display repaints whenever the columns start or stop running past the client area.
    m_overflow = width * m_nColumns > client.Width();
    updateScrollBar();
    repaint();
}

// Fills rects, indexed from brick `first`, in client coordinates; x0 is the left end of the first
// column with the scroll offset already taken off. It also sets m_narrow and m_wide, on which the
// lens and the dividers depend.
void CBrickListCtrl::LayoutBricks(int x0, std::span<CRect> rects, int first, int count)
{
    const int rows = std::max(CapillaryRows(), 1);
    if (m_columnWidths.empty())
        return;
    // In the general case a 100-pixel column of 8 rows gives 12.5 + 0.5 = 13. For kInstrument384,
    // 48 columns of 25 pixels give 48 * 24 / 6 = 192, and 192 / 8 = 24.
    if (MagnifiedWidth() == 0 && m_columnWidths[0] > 0) {
        int capillaries = 0;
        const int type = Sampleio::GetInstrumentType(&capillaries);
        const int w =
            type == kInstrument384
                ? int(std::trunc(int(std::trunc(m_nColumns * (m_columnWidths[0] - 1) / 6.0)) / 8.0 + 0.5))
                : int(std::trunc(double(m_columnWidths[0]) / rows + 0.5));
        MagnifiedWidth() = std::max(w, 1);
    }
    const int magnified = std::max(MagnifiedWidth(), 1);
    const int bandTop = GetItemTop() + m_nMarkBand;
    double x = x0;
    for (int c = 0; c < m_nColumns; ++c) {
        const int w = m_columnWidths[std::size_t(c)];
        // Compares the column with one made of lens-sized bricks. With 8 rows and a lens width of
        // 13 that is 104 pixels: a column of 80 is wide alone (0.77), 60 is both narrow and wide
        // (0.58), 40 is narrow alone (0.38). Narrow columns get the lens, wide ones gaps and
        // dividers.
        const double ratio = double(w) / (rows * magnified);
        m_narrow[std::size_t(c)] = ratio < 0.66;
        m_wide[std::size_t(c)] = ratio > 0.4;
        for (int j = 0; j < rows; ++j) {
            const int i = c * rows + j;
            if (i < first || i >= first + count)
                continue;
            CRect& r = rects[std::size_t(i - first)];
            // Both edges are rounded from the same running position, so bricks meet without holes
            // apart from the gap pixel. With x = -1 and a wide 100-pixel column of 8 rows, the
            // first two run from 1 to 11 and from 12 to 24.
            r.left = int(std::trunc(x + double(j) * w / rows + 0.4)) + (m_wide[std::size_t(c)] ? 1 : 0);
            r.right = int(std::trunc(x + double(j + 1) * w / rows + 0.4));
            r.top = bandTop + 1;
            r.bottom = bandTop + kBrickBand;
        }
        x += w;
    }
}

// Keeps the newest row in view with one row's place free below it. If 100 rows fit and 250 are
// stored, the first shown is 250 - 99 = 151. While few rows are stored the image starts at row 0.
void CBrickListCtrl::computeFirstVisibleRow(int clientHeight)
{
    const int visible =
        (clientHeight - GetItemTop() - (m_nMarkBand + kBrickBand) - 1) / std::max(m_nRowStep, 1);
    m_nFirstVisibleRow = std::max(0, m_state->GetRowCount() - (visible - 1));
}

// The range begins one pixel early so that the gap pixel of a wide column belongs to the brick on
// its right. Without a gap, neighbours overlap by that pixel and the lower index wins.
int CBrickListCtrl::brickAt(int x) const
{
    for (int i = 0; i < int(m_brickRects.size()); ++i)
        if (x >= m_brickRects[std::size_t(i)].left - 1 && x < m_brickRects[std::size_t(i)].right)
            return i;
    return -1;
}

// ---- painting ---------------------------------------------------------------------------------

BOOL CBrickListCtrl::OnEraseBkgnd(CDC*)
{
    // Cells repaint over the last picture; a full paint covers everything itself.
    return TRUE;
}

void CBrickListCtrl::drawHeader(CDC* dc, int width)
{
    CRect band(0, 0, width, kHeaderHeight);
    dc->FillSolidRect(&band, kHeaderFace);
    CFont font;
    LOGFONT lf;
    lf.lfHeight = -12;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CPen shadow(PS_SOLID, 1, RGB(160, 160, 160));
    CPen* oldPen = dc->SelectObject(&shadow);
    int x = -m_nScrollX;
    for (int c = 0; c < m_nColumns; ++c) {
        const int w = m_columnWidths[std::size_t(c)];
        CRect cell(x + 3, 0, x + w - 2, kHeaderHeight);
        // Titles of columns scrolled out of the client area are not drawn.
        if (cell.left >= 0 && cell.left < width)
            dc->DrawText(m_titles[std::size_t(c)], &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        dc->MoveTo(x + w - 1, 2);
        dc->LineTo(x + w - 1, kHeaderHeight - 2);
        x += w;
    }
    dc->MoveTo(0, kHeaderHeight - 1);
    dc->LineTo(width, kHeaderHeight - 1);
    dc->SelectObject(oldPen);
    dc->SelectObject(old);
}

// The lens comes last because it covers real bricks. The flag is cleared at the end: DrawBricks
// reads it too, and clearing it earlier would drop the faces from a full paint.
void CBrickListCtrl::OnDraw(CDC* dc)
{
    if (!m_columnsCreated)
        return;
    CRect client;
    GetClientRect(&client);
    const bool full = m_bFullPaint || m_bOneShotFullPaint;
    if (full)
        drawHeader(dc, client.Width());
    DrawBricks(dc, 0, m_n, m_brickRects, true);
    if (m_magnifier.IsShown())
        m_magnifier.Draw(dc);
    m_bOneShotFullPaint = FALSE;
}

// One paint of the bricks first .. first + count - 1, laid out in `rects`, and what its steps share.
struct CBrickListCtrl::BrickPaint {
    CDC* dc;
    int first;
    int count;
    std::span<CRect> rects;
    CRect client;
    int itemTop;
    int bandTop;
    int leftmost;
    int rightmost;
    bool full;
    bool allBricks;
    int capillaries;

    // k counts within the painted group. With brick 0 in the middle of the lens, first is -2, so
    // places 0 and 1 have no brick and stay empty.
    bool valid(int k) const { return first + k >= 0 && first + k < capillaries; }
};

// Marks of the capillaries that are not used.
void CBrickListCtrl::drawUnusedMarks(const BrickPaint& p)
{
    CDC* dc = p.dc;
    const int first = p.first, count = p.count;
    const std::span<CRect> rects = p.rects;
    const CBrickScanState& s = *m_state;
    const int itemTop = p.itemTop, bandTop = p.bandTop;
    // Without a full paint, the marks are redrawn when a brick's class differs from the one last
    // painted. The lens is painted after the display has updated paintedClass, so it relies on the
    // full flag that CBrickMagnifier::Draw sets.
    bool classChanged = false;
    for (int i = 0; i < m_n; ++i)
        classChanged |= s.currentClass[std::size_t(i)] != s.paintedClass[std::size_t(i)];
    if (!p.full && !classChanged)
        return;
    CRect band(p.leftmost, itemTop, p.rightmost, bandTop);
    dc->FillSolidRect(&band, kGrey);
    CPen none(PS_NULL, 1, 0);
    CPen* oldPen = dc->SelectObject(&none);
    for (int k = 0; k < count; ++k) {
        const int i = first + k;
        if (!p.valid(k) || !s.IsUnusedNow(i))
            continue;
        const CRect& r = rects[std::size_t(k)];
        CBrush brush(s.IsUnusedFromStart(i) ? kUnusedFromStart : kMarkedDuringRun);
        CBrush* oldBrush = dc->SelectObject(&brush);
        const POINT triangle[3] = {{r.left, itemTop}, {(r.left + r.right) / 2, bandTop}, {r.right, itemTop}};
        dc->Polygon(triangle, 3);
        dc->SelectObject(oldBrush);
    }
    dc->SelectObject(oldPen);
    m_state->paintedClass = s.currentClass;
}

// The bricks with their row letters; the selected one is sunken.
void CBrickListCtrl::drawBrickFaces(const BrickPaint& p)
{
    CDC* dc = p.dc;
    const int first = p.first, count = p.count;
    const std::span<CRect> rects = p.rects;
    const CRect& client = p.client;
    const int bandTop = p.bandTop;
    CRect band(p.leftmost, bandTop, p.rightmost, bandTop + kBrickBand);
    dc->FillSolidRect(&band, RGB(255, 255, 255));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(RGB(0, 0, 0));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0)), white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen* oldPen = dc->SelectObject(&black);
    std::map<std::pair<int, char>, CSize> extents;
    for (int k = 0; k < count; ++k) {
        if (!p.valid(k))
            continue;
        const int i = first + k;
        const CRect& r = rects[std::size_t(k)];
        CRect face(r.left + 1, r.top, r.right, r.bottom);
        dc->FillSolidRect(&face, kGrey);
        const int width = r.Width();
        // Keeps the height within the fonts made by CreateColumns: a brick 10 wide gives 15, one
        // of 6 or less gives 8, and one of 12 or more gives 19.
        const int height = std::clamp(2 * width - 5, 8, 19);
        CFont* oldFont = dc->SelectObject(&m_fonts[std::size_t(height - 8)]);
        const int rows = std::max(CapillaryRows(), 1);
        const std::string letter(1, m_rowLetters[std::size_t(i % rows)]);
        // Bricks of one width share a font: each letter is measured once per font.
        auto [measured, fresh] = extents.try_emplace({height, letter[0]});
        if (fresh)
            measured->second = dc->GetTextExtent(letter);
        const CSize extent = measured->second;
        // The letter is centred on its measured width between the brick's left edge and the
        // border line of its last column, which is drawn over it afterwards: a width guessed
        // from the font's height puts wide letters across that line.
        const int inner = width - 1;
        const int x = r.left + std::max(0, (inner - int(extent.cx)) / 2);
        // Fonts are never drawn below the window font's size, so a letter wider than its
        // brick would run into its neighbours: it is left to the magnifier. Letters of
        // bricks scrolled out of the client area are not drawn.
        if (extent.cx <= inner && x >= client.left && x + extent.cx <= client.right)
            dc->TextOut(x, bandTop + (kBrickBand - extent.cy) / 2, letter);
        dc->SelectObject(oldFont);
        // LineTo leaves out its end pixel, so the stroke order decides the colour of the corners.
        // Black left and top with white right and bottom look sunken; other bricks get a black
        // right and bottom edge.
        if (i == m_nSelected) {
            dc->SelectObject(&black);
            dc->MoveTo(r.left, r.bottom - 1);
            dc->LineTo(r.left, r.top);
            dc->LineTo(r.right - 1, r.top);
            dc->SelectObject(&white);
            dc->LineTo(r.right - 1, r.bottom - 1);
            dc->LineTo(r.left, r.bottom - 1);
        } else {
            dc->SelectObject(&black);
            dc->MoveTo(r.right - 1, r.top);
            dc->LineTo(r.right - 1, r.bottom - 1);
            dc->LineTo(r.left, r.bottom - 1);
        }
    }
    dc->SelectObject(oldPen);
}

// The pseudo image, the newest row at the bottom, filled as one picture, with the dividers between
// the columns of the bricks over it; `itemRight` is the right end of the columns.
void CBrickListCtrl::drawPseudoImage(const BrickPaint& p, int itemRight)
{
    CDC* dc = p.dc;
    const int first = p.first, count = p.count;
    const std::span<CRect> rects = p.rects;
    const CRect& client = p.client;
    const bool full = p.full, allBricks = p.allBricks;
    const CBrickScanState& s = *m_state;
    // A packet's paint fills only its cells over the picture last shown; a full paint starts from
    // the background.
    const int rowTop = p.bandTop + kBrickBand + 1;
    const CRect area(std::max(allBricks ? 0 : p.leftmost, 0), rowTop, std::min(itemRight, client.right),
                     client.bottom);
    if (area.left >= area.right || area.top >= area.bottom)
        return;
    // The display keeps its picture in m_gel between paints. The lens uses a local one, which
    // starts empty and so gets the background each time.
    CBrickGelPicture lens;
    CBrickGelPicture& picture = allBricks ? m_gel : lens;
    // Begin must stay the first operand: with the order swapped a full paint would skip the call,
    // and Fill would work on a buffer not sized for this area.
    const bool whole = !picture.Begin(area, !full) || full;
    if (whole)
        picture.Fill(area, m_colors[0]);
    const int step = std::max(m_nRowStep, 1);
    const int gap = m_bSpaceBetweenRows ? 1 : 0;
    const int lastRow = std::min(s.GetRowCount(), s.GetHistoryRows());
    // Visible rows are filled on each paint, cells without a winner in the background colour too,
    // so old cells are overwritten when the rows move up.
    for (int r = m_nFirstVisibleRow; r < lastRow; ++r) {
        const int y = rowTop + (r - m_nFirstVisibleRow) * step;
        if (y >= client.bottom)
            break;
        for (int k = 0; k < count; ++k) {
            if (!p.valid(k))
                continue;
            const int i = first + k;
            const int winner = s.Winner(r, i);
            COLORREF colour = m_colors[std::size_t(std::clamp(winner, 0, 4))];
            if (!m_bNoGradation && winner != 0 && !s.IsUnusedNow(i)) {
                const auto& gradient = m_gradients[std::size_t(winner - 1)];
                const int n = int(gradient.size());
                // A fraction of 0.5 in a table of 118 entries gives trunc(58.5 + 0.4) = 58. The
                // clamp keeps fractions outside 0 to 1 inside the table.
                const int index = std::clamp(int(std::trunc((n - 1) * s.Fraction(r, i) + 0.4)), 0, n - 1);
                colour = gradient[std::size_t(index)];
            }
            const CRect& b = rects[std::size_t(k)];
            picture.Fill(CRect(b.left, y + gap, b.right, y + step), colour);
        }
    }

    // Dividers between the columns of the bricks, on every paint: a packet's cells cover them.
    const int rows = std::max(CapillaryRows(), 1);
    // Finds the painted brick that opens each column: with 8 rows and a lens starting at brick 6,
    // column 1 gives k = 8 - 6 = 2, the middle brick. In the display a divider needs a wide column
    // on at least one side; the lens draws it regardless.
    for (int c = 0; c < m_nColumns; ++c) {
        const int k = c * rows - first;
        if (k < 0 || k >= count)
            continue;
        const bool leftWide = c > 0 && m_wide[std::size_t(c - 1)];
        if (allBricks && !m_wide[std::size_t(c)] && !leftWide)
            continue;
        // An inside-frame pen of two pixels: the line lies right of the edge.
        picture.Fill(CRect(rects[std::size_t(k)].left, rowTop, rects[std::size_t(k)].left + 2, client.bottom),
                     m_colors[5]);
    }
    picture.Show(dc);
}

// Serves both the display and the lens. The display is laid out here, before the ends of the group
// are read from rects; the lens must bring finished rectangles. It also reuses the display's
// m_nFirstVisibleRow, which keeps its rows level with those around it.
void CBrickListCtrl::DrawBricks(CDC* dc, int first, int count, std::span<CRect> rects, bool allBricks)
{
    if (count <= 0 || rects.size() < std::size_t(count))
        return;
    CRect client;
    GetClientRect(&client);
    if (allBricks) {
        LayoutBricks(-1 - m_nScrollX, rects, first, count);
        computeFirstVisibleRow(client.Height());
    }
    const int itemTop = GetItemTop();
    const BrickPaint paint{dc,
                           first,
                           count,
                           rects,
                           client,
                           itemTop,
                           itemTop + m_nMarkBand,
                           rects[0].left,
                           rects[std::size_t(count - 1)].right,
                           m_bFullPaint || m_bOneShotFullPaint,
                           allBricks,
                           m_n};
    int itemRight = 0;
    for (int w : m_columnWidths)
        itemRight += w;
    itemRight -= m_nScrollX;
    if (!allBricks)
        itemRight = paint.rightmost;
    drawUnusedMarks(paint);
    if (paint.full)
        drawBrickFaces(paint);
    drawPseudoImage(paint, itemRight);
}

// ---- size, mouse and selection ----------------------------------------------------------------

void CBrickListCtrl::SetPosition(const CRect& rect)
{
    Freeze();
    SetSize(rect.left, rect.top, rect.Width(), rect.Height());
    Thaw();
    FitColumns();
    repaint();
}

// The lens extent is set here too, because FitColumns returns before doing so while no columns
// exist. The flag takes effect at the next paint; none is requested here.
void CBrickListCtrl::OnSize(UINT, int, int)
{
    FitColumns();
    CRect client;
    GetClientRect(&client);
    m_magnifier.SetVerticalExtent(GetItemTop(), client.bottom);
    m_bOneShotFullPaint = TRUE;
}

void CBrickListCtrl::OnLButtonDown(UINT, CPoint point)
{
    if (point.y < GetItemTop()) {
        int x = -m_nScrollX;
        for (int c = 0; c < m_nColumns; ++c) {
            x += m_columnWidths[std::size_t(c)];
            if (point.x < x) {
                OnColumnClick(c);
                return;
            }
        }
        return;
    }
    const int bandTop = GetItemTop() + m_nMarkBand;
    if (!m_bSelectionAllowed || point.y < bandTop || point.y >= bandTop + kBrickBand)
        return;
    int brick = -1;
    // A shown lens covers real bricks, so it is asked first. Place 2 is its middle: with centre
    // 10, place 4 is brick 12. A negative result at the left end falls back to brickAt.
    if (m_magnifier.IsShown()) {
        const int k = m_magnifier.HitTest(point.x);
        if (k >= 0)
            brick = m_magnifier.GetCentre() - 2 + k;
    }
    if (brick < 0)
        brick = brickAt(point.x);
    if (brick >= 0 && brick < m_n)
        SelectBrick(brick, 0, -1);
}

// With step 0 an unused brick is simply refused; otherwise the search walks on past unused bricks
// and `skip`. onConfirmCapillary may turn the choice down, and onShowSampleName is called after it
// has been accepted.
void CBrickListCtrl::SelectBrick(int index, int step, int skip)
{
    if (index < 0 || index >= m_n)
        return;
    if (step != 0) {
        // Ends the walk even if no brick qualifies: 96 bricks and a step of 8 allow 11 moves. The
        // double remainder wraps negative steps: 3 - 8 = -5 becomes 91.
        const int limit = m_n / std::abs(step) - 1;
        for (int walked = 0; walked < limit && (m_state->IsUnusedNow(index) || index == skip); ++walked)
            index = ((index + step) % m_n + m_n) % m_n;
    }
    if (m_state->IsUnusedNow(index) || index == m_nSelected)
        return;
    const int old = m_nSelected;
    // Set and painted before the question is asked, so the callback meets the new selection; a
    // refusal puts the old one back.
    m_nSelected = index;
    repaint();
    const int capillary = BrickToCapillary(index);
    if (onConfirmCapillary && !onConfirmCapillary(capillary)) {
        m_nSelected = old;
        repaint();
        return;
    }
    if (onShowSampleName)
        onShowSampleName(capillary);
}

void CBrickListCtrl::OnMouseMove(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    const int dy = point.y - GetItemTop();
    if (point.x < 0 || point.x >= client.Width() || dy < 1 || dy > kBrickBand + 2 * m_nMarkBand) {
        return;
    }
    int brick = -1;
    if (m_magnifier.IsShown()) {
        // At x = 0 the pointer stands for the brick before the centre, so it can still move the
        // lens left at the edge. With brick 0 in the centre this gives -1, and brickAt decides.
        const int k = point.x < 1 ? 1 : m_magnifier.HitTest(point.x);
        if (k >= 0)
            brick = m_magnifier.GetCentre() - 2 + k;
    }
    if (brick < 0 || brick >= m_n)
        brick = brickAt(point.x);
    if (brick < 0) {
        m_magnifier.Hide();
        return;
    }
    const int column = brick / std::max(CapillaryRows(), 1);
    if (!m_narrow.empty() && m_narrow[std::size_t(column)]) {
        // Without this test, Show would repaint and warp the pointer on each move within the same
        // brick.
        if (brick != m_magnifier.GetCentre() || !m_magnifier.IsShown()) {
            const CRect& r = m_brickRects[std::size_t(brick)];
            m_magnifier.Layout(brick, (r.left + r.right) / 2);
            m_magnifier.Show();
        }
    } else {
        m_magnifier.Hide();
    }
}

// ---- the magnifier ----------------------------------------------------------------------------

void CBrickMagnifier::Layout(int centre, int x)
{
    const int w = std::max(CBrickListCtrl::MagnifiedWidth(), 1);
    const auto& real = m_owner.GetBrickRects();
    // Puts the middle of five bricks on x. With w = 13 and x = 5, left is 5 - 6 - 26 = -27 and the
    // centre brick begins at -1; the limit of 3 then shifts the whole lens right by 4.
    int left = x - w / 2 - 2 * w;
    // Keep the centre brick on the control: at 3 or more from the left edge (0 for brick 0), and
    // ending 2 before the last brick's right edge (0 for the last brick).
    const int centreLeft = left + 2 * w;
    const int minLeft = centre == 0 ? 0 : 3;
    const int maxRight =
        real.empty() ? centreLeft + w : real.back().right - (centre == m_owner.GetBrickCount() - 1 ? 0 : 2);
    int shift = 0;
    if (centreLeft < minLeft)
        shift = minLeft - centreLeft;
    else if (centreLeft + w > maxRight)
        shift = maxRight - (centreLeft + w);
    left += shift;
    m_centre = centre;
    const int bandTop = m_owner.GetItemTop() + m_owner.m_nMarkBand;
    for (int k = 0; k < 5; ++k)
        m_bricks[std::size_t(k)] =
            CRect(left + k * w, bandTop + 1, left + (k + 1) * w, bandTop + CBrickListCtrl::kBrickBand);
    m_rect = CRect(left - 1, m_top, left + 5 * w + 1, m_bottom);
}

int CBrickMagnifier::HitTest(int x) const
{
    if (!m_shown)
        return -1;
    for (int k = 0; k < 5; ++k)
        if (x >= m_bricks[std::size_t(k)].left && x < m_bricks[std::size_t(k)].right)
            return k;
    return -1;
}

// Layout must have run, as it sets the middle rectangle to which the pointer moves. The timer
// looks at the pointer every 100 ms, because mouse moves stop arriving once it has left the
// control.
void CBrickMagnifier::Show()
{
    m_shown = true;
    if (m_owner.m_timer && !m_owner.m_timer->IsRunning())
        m_owner.m_timer->Start(100);
    m_owner.repaint();
    // The cursor moves onto the magnified centre brick, keeping its height.
    if (m_owner.GetHandle() && m_owner.IsShownOnScreen()) {
        const wxPoint p = m_owner.ScreenToClient(wxGetMousePosition());
        const CRect& c = m_bricks[2];
        m_owner.WarpPointer((c.left + c.right) / 2, p.y);
    }
}

// The early return spares a full repaint when OnMouseMove calls this over columns that need no
// lens.
void CBrickMagnifier::Hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_centre = -1;
    if (m_owner.m_timer)
        m_owner.m_timer->Stop();
    m_owner.repaint();
}

// Hides the lens when the pointer is off the middle brick sideways or outside the height range
// that OnMouseMove also uses. Moves onto a neighbouring brick are handled by OnMouseMove, which
// lays the lens out around it.
void CBrickMagnifier::OnTimer(CPoint cursor)
{
    const CRect& c = m_bricks[2];
    const int dy = cursor.y - m_owner.GetItemTop();
    if (cursor.x < c.left || cursor.x >= c.right || dy < 1 ||
        dy > CBrickListCtrl::kBrickBand + 2 * m_owner.m_nMarkBand)
        Hide();
}

void CBrickMagnifier::Draw(CDC* dc)
{
    if (!m_shown)
        return;
    // Keeps the painting of the five bricks inside the lens; RemoveClip undoes it after the frame
    // is drawn.
    dc->IntersectClipRect(m_rect);
    std::array<CRect, 5> bricks = m_bricks;
    // The lens always paints whole: the cells just painted under it are the real bricks'.
    const BOOL oneShot = m_owner.m_bOneShotFullPaint;
    m_owner.m_bOneShotFullPaint = TRUE;
    m_owner.DrawBricks(dc, m_centre - 2, 5, bricks, false);
    m_owner.m_bOneShotFullPaint = oneShot;
    CPen frame(PS_DASHDOT, 1, RGB(0, 255, 255));
    CPen* old = dc->SelectObject(&frame);
    dc->SetBkMode(TRANSPARENT);
    dc->MoveTo(m_rect.left, m_rect.top);
    dc->LineTo(m_rect.left, m_rect.bottom - 1);
    dc->LineTo(m_rect.right - 1, m_rect.bottom - 1);
    dc->LineTo(m_rect.right - 1, m_rect.top);
    dc->LineTo(m_rect.left, m_rect.top);
    dc->SelectObject(old);
    dc->RemoveClip();
}
