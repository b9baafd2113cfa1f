// Axis.cpp -- zoom stacks, scales, label spacing and the drawing of the axes.
#include "plotkit/Axis.h"

#include "plotkit/GraphHint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// Keeps each axis's zoom levels as a stack of ranges, the full one at the bottom and the shown one
// on top, and draws the axis for the shown values. A change to the stack recomputes the scale and
// then tells the views. Drawing starts in plain pixels to measure text, plans increment and labels
// from the room available, then sets a mapping in which a value times the scale is a logical
// coordinate. The shared tic loop runs under that mapping and calls the tic and label methods that
// the x, y and right-hand y axes override.
IMPLEMENT_DYNAMIC(C2DAxis, CDocument)
IMPLEMENT_DYNAMIC(C2DXAxis, C2DAxis)
IMPLEMENT_DYNAMIC(C2DYAxis, C2DAxis)
IMPLEMENT_DYNAMIC(C2DRYAxis, C2DYAxis)

namespace {

// The largest shown value lands near 2^25 logical units: far inside 32 bits for every coordinate.
constexpr double kScaleSpan = 33554431.984375;
// No real range needs more decades than a double has; the cap only makes hostile input stop.
constexpr int kMaxDecades = 700;

// The decimals are held to 0..20, and snprintf cuts the text at the buffer's end, so a huge value
// loses digits rather than overrun it.
std::string fixed(double value, int decimals)
{
    char text[128];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 20), value);
    return text;
}

int roundToInt(double v)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(v));
}

// Selects a pen and a font for the life of a drawing and puts the old ones back.
class Selection {
public:
    Selection(CDC& dc, CLogFont& font) : m_dc(dc)
    {
        m_pen.CreatePen(PS_SOLID, 0, font.m_color);
        m_oldPen = dc.SelectObject(&m_pen);
        vSelectFont(font);
    }
    // Maps the font for the context's current mapping, so it must be called again after the
    // mapping changes. The new font is selected before the move destroys the previous one, because
    // a font must not be deleted while it is selected.
    void vSelectFont(CLogFont& font)
    {
        font.vMap(m_dc);
        auto next = std::make_unique<CFont>();
        next->CreateFontIndirect(&font);
        CFont* old = m_dc.SelectObject(next.get());
        // Remembers the font found at the first call; later calls would see one of this object's
        // own fonts.
        if (!m_oldFont)
            m_oldFont = old;
        m_font = std::move(next);
    }
    ~Selection()
    {
        // Runs before the members are destroyed, so the pen and font are out of the context by the
        // time they are deleted.
        m_dc.SelectObject(m_oldPen);
        m_dc.SelectObject(m_oldFont);
    }

private:
    CDC& m_dc;
    CPen m_pen;
    CPen* m_oldPen = nullptr;
    CFont* m_oldFont = nullptr;
    std::unique_ptr<CFont> m_font;
};

} // namespace

C2DAxis::C2DAxis(C2DGraphVect* owner) : m_owner(owner) { }

C2DAxis::~C2DAxis() = default;

// Copies the look, the units and the scale. The owner and the stack of ranges stay as they are,
// and no view is told.
C2DAxis& C2DAxis::operator=(const C2DAxis& other)
{
    m_units = other.m_units;
    m_font = other.m_font;
    m_scale = other.m_scale;
    m_precision = other.m_precision;
    m_majorTic = other.m_majorTic;
    m_midTic = other.m_midTic;
    m_spare = other.m_spare;
    m_minorTic = other.m_minorTic;
    return *this;
}

CDblRange C2DAxis::GetRange() const
{
    // The top of the stack is the range now shown; with no range at all the answer is 0 to 0.
    return m_ranges.empty() ? CDblRange() : *m_ranges.back();
}
CDblRange C2DAxis::getFullRange() const
{
    return m_ranges.empty() ? CDblRange() : *m_ranges.front();
}

void C2DAxis::vSetTicSizes(int major, int mid, int minor)
{
    m_majorTic = major;
    m_midTic = mid;
    m_minorTic = minor;
}

// Fits the end of the shown range that lies farther from zero to kScaleSpan: for -50 to 200 the
// scale is about 167772, which puts 200 near 2^25 and -50 at a quarter of that below zero.
void C2DAxis::vComputeScale()
{
    if (m_ranges.empty())
        return;
    const double m = std::max(std::fabs(m_ranges.back()->dGetMin()), std::fabs(m_ranges.back()->dGetMax()));
    // A range of two zeros has no scale; the previous one stays rather than an infinity.
    if (m > 0 && std::isfinite(m))
        m_scale = kScaleSpan / m;
}

void C2DAxis::vSetRange(const CDblRange& range)
{
    // Emptying the stack first means that bPushRange cannot reject the range as a repeat, so the
    // scale and the views are brought up to date in any case.
    m_ranges.clear();
    bPushRange(range);
}

int C2DAxis::bPushRange(const CDblRange& range)
{
    // A repeat of the shown range is refused with 0; otherwise a later bPopRange would use up a
    // step without changing the picture.
    if (!m_ranges.empty() && range == *m_ranges.back())
        return 0;
    m_ranges.push_back(std::make_unique<CDblRange>(range));
    vComputeScale();
    // Comes after the new scale, since a view may redraw from this call.
    UpdateAllViews(nullptr, kHintAxes);
    return 1;
}

int C2DAxis::bPopRange()
{
    // The bottom range is the full one and cannot be popped.
    if (m_ranges.size() < 2)
        return 0;
    m_ranges.pop_back();
    vComputeScale();
    UpdateAllViews(nullptr, kHintAxes);
    return 1;
}

// Keeps the ranges up to and including `position`: of 4 ranges, position 1 leaves 2, and 0 or less
// goes back to the full range. The views are told even if nothing was popped.
int C2DAxis::bPopStartRange(int position)
{
    position = std::max(position, 0);
    while (static_cast<int>(m_ranges.size()) > position + 1)
        m_ranges.pop_back();
    vComputeScale();
    UpdateAllViews(nullptr, kHintAxes);
    return 1;
}

// Grants each label twice its own size, so neighbours keep a gap: 600 pixels and labels of 40 give
// 7. No label size gives 0.
int C2DAxis::iCalcMaxLabs(const CRange& pixels, int labelSize) const
{
    if (labelSize <= 0)
        return 0;
    return (pixels.iGetMax() - pixels.iGetMin()) / (2 * labelSize);
}

// Returns the power of ten that divides the range into at most about maxLabels steps. For 0 to 1
// and 12 labels, the first loop widens 1 to 100 with an increment of 0.01, then the second goes
// back to 10 steps of 0.1. For 0 to 100 and 10 labels, one division gives 10.
double C2DAxis::dCalcLabInc(const CDblRange& range, int maxLabels) const
{
    const double n = std::max(maxLabels, 0);
    double smaller = std::min(range.dGetMin(), range.dGetMax());
    double larger = std::max(range.dGetMin(), range.dGetMax());
    if (larger <= 0) {
        // A range with nothing above zero is mirrored, so -80 to -20 is treated as 20 to 80; the
        // increment depends on the span alone.
        const double mirrored = -smaller;
        smaller = -larger;
        larger = mirrored;
    }
    // Whole numbers held in doubles: exact up to 2^53, and never an integer overflow.
    double lo = std::floor(smaller);
    double hi = std::ceil(larger);
    // An endless or NaN bound would defeat the loops below, so the increment falls back to 1.
    if (!std::isfinite(lo) || !std::isfinite(hi))
        return 1.0;
    if (hi == lo)
        hi = lo + 1; // equal integer bounds would never widen by tens
    double inc = 1.0;
    for (int k = 0; hi - lo < n && k < kMaxDecades; ++k) {
        hi *= 10;
        lo *= 10;
        inc *= 0.1;
    }
    // Undoes an overshoot of the loop above and handles ranges that were too wide from the start.
    // Truncating drives both bounds to 0 in the end, so it stops even for 0 labels.
    for (int k = 0; hi - lo > n && k < kMaxDecades; ++k) {
        hi = std::trunc(hi / 10);
        lo = std::trunc(lo / 10);
        inc *= 10;
    }
    return inc;
}

// Counts the decimals needed to write the increment: 0.01 takes two tenfold steps to reach 1, so
// 2. Rounding in the test absorbs the small errors left by repeated multiplying by 0.1. Zero,
// negative and non-finite increments give 0.
int C2DAxis::iGetLabPrec(double increment) const
{
    if (!(increment > 0) || !std::isfinite(increment))
        return 0;
    int k = 0;
    for (double v = increment; std::round(v) < 1 && k < kMaxDecades; v *= 10)
        ++k;
    return k;
}

// Returns the context to pixels with its origin at 0, 0 and maps the font for that, so the font
// height and text sizes read next are in pixels. A mapping left by an earlier drawing would spoil
// them.
void C2DAxis::vPrepare(CDC& dc)
{
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    m_font.vMap(dc);
}

// Chooses the increment, the decimals and which tics and labels appear. For 0 to 100 with n = 25
// and m_precision 1, the increment is 10 and all tics are on. The 10 steps are within 25 / 2, so
// the fives get labels too, but 10 exceeds 25 / 10, so the other tics stay bare.
C2DAxis::TicPlan C2DAxis::plan(const CDblRange& range, int n) const
{
    TicPlan p;
    p.increment = dCalcLabInc(range, n);
    const double finest = std::pow(10.0, -m_precision);
    // Steps finer than m_precision decimals would repeat the same label, so the increment is
    // raised: with 1 decimal, 0.01 becomes 0.1.
    if (p.increment < finest)
        p.increment = finest;
    p.precision = iGetLabPrec(p.increment);
    if (p.precision < m_precision)
        p.minorTics = p.midTics = true;
    const double lo = std::min(range.dGetMin(), range.dGetMax());
    const double hi = std::max(range.dGetMin(), range.dGetMax());
    const int count = static_cast<int>((hi - lo) / p.increment);
    if (count <= n / 2) {
        if (p.increment > 1) {
            p.minorTics = p.midTics = p.midLabels = true;
            p.minorLabels = count <= n / 10;
        } else if (p.precision < m_precision) {
            // Labels halfway between two steps need one more digit: an increment of 1 has
            // midpoints such as 0.5.
            ++p.precision;
            p.minorTics = p.midTics = p.midLabels = true;
            p.minorLabels = count <= n / 10;
        }
    }
    return p;
}

void C2DAxis::vDrawTics(CDC& dc, const CDblRange& range, const TicPlan& p)
{
    const double lo = std::min(range.dGetMin(), range.dGetMax());
    const double hi = std::max(range.dGetMin(), range.dGetMax());
    auto tic = [&](double v, int size, bool label, int precision) {
        // Uses the same scale as the window origin and extent set in draw; the two must agree or
        // tics drift from their values.
        const int position = roundToInt(v * m_scale);
        vDrawTic(dc, position, size);
        if (label)
            vLabelTic(dc, position, fixed(v, precision).c_str(), 0);
    };
    const double sub = p.increment * 0.1;
    // The loop walks whole increments; the count bounds it whatever the range.
    const double first = std::floor(lo / p.increment) * p.increment;
    // The extra step covers the stretch from `first`, which may lie below lo, and the cap of a
    // million keeps the cast and the loop bounded.
    const long steps = static_cast<long>(std::min((hi - first) / p.increment + 1, 1e6));
    for (long step = 0; step <= steps; ++step) {
        // Computed afresh from the step number, so errors from adding `sub` do not build up along
        // the axis.
        double v = first + step * p.increment;
        if (v > hi)
            break;
        // For 3 to 27 by 10, `first` is 0: it gets no tic itself, but its subdivisions from 3 on
        // do, followed by major tics at 10 and 20.
        if (v >= lo)
            tic(v, m_majorTic, true, p.precision);
        for (int k = 1; k <= 9; ++k) {
            v += sub;
            if (v < lo || v > hi)
                continue;
            if (k == 5 && p.midTics)
                tic(v, m_midTic, p.midLabels, p.precision);
            else if (k != 5 && p.minorTics)
                tic(v, m_minorTic, p.minorLabels, p.precision);
        }
    }
}

// ---- y axes -------------------------------------------------------------------------------------

int C2DYAxis::iGetWndWidth(CDC& dc, const CRange& pixels)
{
    vPrepare(dc);
    const int n = iCalcMaxLabs(pixels, std::abs(m_font.lfHeight));
    // No room for even one label: the axis asks for no width.
    if (n <= 0)
        return 0;
    const CDblRange range = GetRange();
    const double inc = dCalcLabInc(range, n);
    int p = iGetLabPrec(inc);
    if (static_cast<long long>(range.dGetMax() * inc) - static_cast<long long>(range.dGetMin() * inc) < n)
        ++p;
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* old = dc.SelectObject(&font);
    // The widest of both range ends, with two decimals to spare, and the units with one extra
    // character.
    const int width =
        std::max({dc.GetTextExtent(fixed(range.dGetMin(), p + 2)).cx,
                  dc.GetTextExtent(fixed(range.dGetMax(), p + 2)).cx, dc.GetTextExtent(m_units + "0").cx});
    // The old font goes back before the local one is destroyed.
    dc.SelectObject(old);
    return width;
}

void C2DYAxis::draw(CDC& dc, const CRect& rect, const CRange& pixels)
{
    vPrepare(dc);
    dc.SetTextColor(m_font.m_color);
    dc.SetBkMode(TRANSPARENT);
    Selection selection(dc, m_font);
    dc.MoveTo(iLineX(rect), pixels.iGetMin());
    // LineTo leaves out its end point, hence the extra pixel. The line is drawn while coordinates
    // are still pixels.
    dc.LineTo(iLineX(rect), pixels.iGetMax() + 1);
    const CDblRange range = GetRange();
    const int n = iCalcMaxLabs(pixels, std::abs(m_font.lfHeight));
    const TicPlan p = plan(range, n);
    const int top = roundToInt(range.dGetMax() * m_scale);
    const int bottom = roundToInt(range.dGetMin() * m_scale);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, top);
    // The extent is negative for a rising range, so larger values lie higher on the screen. A
    // range without height gets 1, as an extent of 0 is not allowed. Across, 1440 units make one
    // logical inch, which is the unit of the tic sizes.
    dc.SetWindowExt(1440, bottom - top != 0 ? bottom - top : 1);
    dc.SetViewportOrg(iOriginX(rect), pixels.iGetMin());
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), pixels.iGetMax() - pixels.iGetMin());
    // The font was mapped for pixels; the new mapping needs it mapped and selected again.
    selection.vSelectFont(m_font);
    vDrawTics(dc, range, p);
    if (!m_units.empty()) {
        const CSize size = dc.GetTextExtent(m_units);
        // Logical y grows upward here, so this box sits a quarter of the text height above the top
        // end of the axis.
        CRect box(-size.cx, top + 5 * size.cy / 4, 0, top + size.cy / 4);
        dc.DrawText(m_units, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    }
}

void C2DYAxis::vDrawTic(CDC& dc, int position, int size)
{
    dc.MoveTo(0, position);
    dc.LineTo(-size, position);
}

void C2DYAxis::vLabelTic(CDC& dc, int position, const char* text, int)
{
    const CSize size = dc.GetTextExtent(text);
    // The top takes the larger y because y grows upward. Labels start beyond the major tic
    // whatever the tic's own size, so they line up in one column.
    CRect box(-1 - m_majorTic - size.cx, position + size.cy / 2 + 1, 1 - m_majorTic,
              position - size.cy / 2 - 1);
    dc.DrawText(text, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

void C2DRYAxis::vDrawTic(CDC& dc, int position, int size)
{
    // Mirrors the left axis: tics point right, away from the line, and labels follow beyond them.
    dc.MoveTo(0, position);
    dc.LineTo(size, position);
}

void C2DRYAxis::vLabelTic(CDC& dc, int position, const char* text, int)
{
    const CSize size = dc.GetTextExtent(text);
    CRect box(m_majorTic + 1, position + size.cy / 2 + 1, m_majorTic + 1 + size.cx,
              position - size.cy / 2 - 1);
    dc.DrawText(text, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
}

// ---- x axis -------------------------------------------------------------------------------------

namespace {

// The gap between the last label and the units, and between the units and the window's edge.
constexpr int kEndGap = 3;

} // namespace

// The pixels to keep free right of the plot: half a label, as the last one is centred on its tic,
// plus the units and their gaps. A label of 40 and units of 20 need 20 + 1 + 23 + 3 = 47; without
// units, 24.
int C2DXAxis::iGetEndRoom(CDC& dc, const CDblRange& values)
{
    vPrepare(dc);
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* old = dc.SelectObject(&font);
    const int label = std::max(dc.GetTextExtent(fixed(values.dGetMin(), m_precision)).cx,
                               dc.GetTextExtent(fixed(values.dGetMax(), m_precision)).cx);
    const int units = m_units.empty() ? 0 : dc.GetTextExtent(m_units).cx + kEndGap;
    dc.SelectObject(old);
    return label / 2 + 1 + units + kEndGap;
}

int C2DXAxis::iGetWndHeight(CDC& dc)
{
    vPrepare(dc);
    // Two and a half text heights: a font 12 pixels high gives 30.
    return std::abs(m_font.lfHeight) * 5 / 2;
}

void C2DXAxis::draw(CDC& dc, const CRect& rect, const CRange& pixels, const CDblRange& values)
{
    vPrepare(dc);
    dc.SetTextColor(m_font.m_color);
    dc.SetBkMode(TRANSPARENT);
    Selection selection(dc, m_font);
    dc.MoveTo(pixels.iGetMin() - 1, rect.top);
    dc.LineTo(pixels.iGetMax(), rect.top);
    // Measured before the mapping changes, because iCalcMaxLabs compares it with a width in
    // pixels.
    const int labelSize = std::max(dc.GetTextExtent(fixed(values.dGetMin(), m_precision)).cx,
                                   dc.GetTextExtent(fixed(values.dGetMax(), m_precision)).cx);
    const int n = iCalcMaxLabs(pixels, labelSize);
    const TicPlan p = plan(values, n);
    const int left = roundToInt(values.dGetMin() * m_scale);
    const int right = roundToInt(values.dGetMax() * m_scale);
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(left, 0);
    // Falling values give a negative extent, and logical x then grows to the left; the unit box
    // and vLabelTic allow for that.
    dc.SetWindowExt(right - left != 0 ? right - left : 1, 1440);
    dc.SetViewportOrg(pixels.iGetMin(), rect.top);
    dc.SetViewportExt(pixels.iGetMax() - pixels.iGetMin(), dc.GetDeviceCaps(LOGPIXELSY));
    selection.vSelectFont(m_font);
    // Limits in device pixels that vLabelTic reads, so they must be set before the tics are drawn.
    m_labelLeft = rect.left;
    m_labelRight = rect.right;
    if (!m_units.empty()) {
        CPoint edge(rect.right - kEndGap, 0);
        // Turns the pixel position near the window's right edge into logical units, as the text is
        // drawn under the new mapping.
        dc.DPtoLP(&edge);
        const CSize size = dc.GetTextExtent(m_units);
        CRect box(edge.x - size.cx, m_majorTic + 1, edge.x, m_majorTic + size.cy + 1);
        if (values.dGetMin() >= values.dGetMax())
            box = CRect(edge.x, m_majorTic + 1, edge.x + size.cx, m_majorTic + size.cy + 1);
        dc.DrawText(m_units, &box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
        CRect device = box;
        dc.LPtoDP(&device);
        // Labels must end a gap before the units. The conversion can swap left and right when x is
        // mirrored, so the smaller one is the near edge.
        m_labelRight = std::min(device.left, device.right) - kEndGap;
    }
    vDrawTics(dc, values, p);
}

void C2DXAxis::vDrawTic(CDC& dc, int position, int size)
{
    dc.MoveTo(position, 0);
    dc.LineTo(position, size);
}

void C2DXAxis::vLabelTic(CDC& dc, int position, const char* text, int row)
{
    const CSize size = dc.GetTextExtent(text);
    int left = position - size.cx / 2 - 1;
    int right = position + size.cx / 2 + 1;
    // Under a mirrored x the box is turned round, so its left side is also left on the screen.
    if (dc.GetWindowExt().cx < 0)
        std::swap(left, right);
    const int top = m_majorTic + 1 + row * size.cy;
    CRect box(left, top, right, top + size.cy);
    // A label at an end of the axis moves inward rather than lose its edge.
    CRect device = box;
    dc.LPtoDP(&device);
    const int deviceLeft = std::min(device.left, device.right);
    const int deviceRight = std::max(device.left, device.right);
    CSize shift(0, 0);
    // The left limit is tested first, so a label too wide for the room keeps its beginning. With a
    // left limit of 0, a label starting at -5 moves by 5 pixels. If the units leave no room at
    // all, the right limit is ignored.
    if (deviceLeft < m_labelLeft)
        shift.cx = m_labelLeft - deviceLeft;
    else if (m_labelRight > m_labelLeft && deviceRight > m_labelRight)
        shift.cx = m_labelRight - deviceRight;
    if (shift.cx != 0) {
        // The shift was found in pixels, while the box is in logical units.
        dc.DPtoLP(&shift);
        box.OffsetRect(shift.cx, 0);
    }
    dc.DrawText(text, &box, DT_CENTER | DT_SINGLELINE | DT_NOCLIP);
}
