// LineGraph.cpp -- drawing series as curves and markers, filling peaks, and the line profile's
// peak numbers and baseline with its hit test.
#include "plotkit/LineGraph.h"

#include "plotkit/GraphVect.h"

#include <ui/DC.h>
#include <ui/Display.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

// Draws line series into a device context and finds which baseline node was clicked. Values are
// multiplied by the two scales into logical points, which then become curves, markers, filled
// peaks, drop lines and the baseline. The profile adds its annotations on top of the plain line
// graph and remembers whether the baseline, and which of its nodes, is selected; the hit test
// changes that state and repaints to match. Markers come from one shared table and must be mapped
// for the current context before they are drawn.
IMPLEMENT_DYNCREATE(CLineGraph, C2DGraph)
IMPLEMENT_DYNCREATE(CNLineGraph, CLineGraph)
IMPLEMENT_DYNCREATE(CLineProfile, CLineGraph)

namespace {

constexpr COLORREF kSelectedPeak = RGB(128, 0, 0);
constexpr COLORREF kSelectedBaseline = RGB(255, 0, 0);
// Node boxes and the hit tolerance: one thirty-sixth of an inch.
constexpr int kNodeTwips = 40;

constexpr POINT kSquare[] = {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}};
// Returning to the centre after each stroke makes the closing edge of the polygon run back along
// an arm, so no extra line shows. kCross works the same way.
constexpr POINT kPlus[] = {{-5, 0}, {5, 0}, {0, 0}, {0, 5}, {0, -5}, {0, 0}};
constexpr POINT kDiamond[] = {{-5, 0}, {0, 5}, {5, 0}, {0, -5}};
constexpr POINT kCross[] = {{-5, -5}, {5, 5}, {0, 0}, {-5, 5}, {5, -5}, {0, 0}};

std::array<CPtType, 12>& pointTypes()
{
    // The table is built on first use and lives until the program ends, so pointers into it stay
    // valid and must not be deleted. Its entries are shared and changeable: mapping a marker for
    // one context replaces what was mapped for another.
    static std::array<CPtType, 12> types = {
        CPtType(kSquare, 4, 20, 0), CPtType(kPlus, 6, 20, 0),   CPtType(kDiamond, 4, 20, 0),
        CPtType(kCross, 6, 20, 0),  CPtType(kSquare, 4, 20, 1), CPtType(kDiamond, 4, 20, 1),
        CPtType(kSquare, 4, 30, 0), CPtType(kPlus, 6, 30, 0),   CPtType(kDiamond, 4, 30, 0),
        CPtType(kCross, 6, 30, 0),  CPtType(kSquare, 4, 30, 1), CPtType(kDiamond, 4, 30, 1)};
    return types;
}

int roundToInt(double v)
{
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return static_cast<int>(std::lround(v));
}

// A twip offset in the logical units of `dc`, with the signs of its extents dropped.
CPoint twipsToLogical(CDC& dc, int twips)
{
    CPoint p(twips, twips);
    const int mode = dc.GetMapMode();
    const CPoint wOrg = dc.GetWindowOrg();
    const CPoint vOrg = dc.GetViewportOrg();
    const CSize wExt = dc.GetWindowExt();
    const CSize vExt = dc.GetViewportExt();
    // The mode is set first because fixed mapping modes ignore changes of the extents. With 1440
    // units to the inch, 40 twips at 96 pixels per inch come to 40 * 96 / 1440, about 2.67 pixels
    // before rounding. Both origins are 0 since this is a distance and not a position.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(1440, 1440);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.LPtoDP(&p);
    dc.SetMapMode(mode);
    // The pixels go back through the caller's scale with positive extents, so an axis that points
    // upwards does not turn the offset negative.
    dc.SetWindowExt(std::abs(wExt.cx), std::abs(wExt.cy));
    dc.SetViewportExt(std::abs(vExt.cx), std::abs(vExt.cy));
    dc.DPtoLP(&p);
    // The real extents return, the window before the viewport, the order that an isotropic mode
    // needs.
    dc.SetWindowExt(wExt);
    dc.SetViewportExt(vExt);
    dc.SetWindowOrg(wOrg);
    dc.SetViewportOrg(vOrg);
    return p;
}

// Restores the pen and brush a drawing step selected.
class Tools {
public:
    explicit Tools(CDC& dc) : m_dc(dc) { }
    ~Tools()
    {
        // This runs before the members are destroyed, so the context has let go of the pens and
        // brushes by the time they are deleted.
        if (m_oldPen)
            m_dc.SelectObject(m_oldPen);
        if (m_oldBrush)
            m_dc.SelectObject(m_oldBrush);
    }
    void pen(int style, COLORREF colour)
    {
        // Width 0 gives a line one pixel wide whatever the mapping is.
        m_pens.push_back(std::make_unique<CPen>(style, 0, colour));
        CPen* old = m_dc.SelectObject(m_pens.back().get());
        // Only the first replaced pen is remembered, so several calls still restore the one the
        // caller had.
        if (!m_oldPen)
            m_oldPen = old;
    }
    void brush(COLORREF colour)
    {
        m_brushes.push_back(std::make_unique<CBrush>(colour));
        select(m_brushes.back().get());
    }
    void hollow()
    {
        m_brushes.push_back(std::make_unique<CBrush>());
        m_brushes.back()->CreateHollowBrush();
        select(m_brushes.back().get());
    }

private:
    void select(CBrush* b)
    {
        CBrush* old = m_dc.SelectObject(b);
        if (!m_oldBrush)
            m_oldBrush = old;
    }
    CDC& m_dc;
    std::vector<std::unique_ptr<CPen>> m_pens;
    std::vector<std::unique_ptr<CBrush>> m_brushes;
    CPen* m_oldPen = nullptr;
    CBrush* m_oldBrush = nullptr;
};

} // namespace

// ---- markers ------------------------------------------------------------------------------------

CPtType::CPtType(const POINT* shape, int count, int size, int filled) : m_filled(filled)
{
    // The shapes reach 5 units from the centre, so `size` is the half width in twips: 5 * 20 * 0.2
    // = 20.
    for (int i = 0; i < count; ++i)
        m_base.emplace_back(roundToInt(shape[i].x * size * 0.2), roundToInt(shape[i].y * size * 0.2));
    m_mapped = m_base;
    m_work = m_base;
}

void CPtType::vMapPts(CDC& dc)
{
    // Each mapping starts from the twip shape again, so repeated calls do not scale an already
    // scaled one.
    m_mapped = m_base;
    const int mode = dc.GetMapMode();
    const CPoint wOrg = dc.GetWindowOrg();
    const CPoint vOrg = dc.GetViewportOrg();
    const CSize wExt = dc.GetWindowExt();
    const CSize vExt = dc.GetViewportExt();
    // This is the conversion of twipsToLogical, applied to all corners at once. Dropping the signs
    // does not alter the look, as the shapes in the table are symmetrical about both axes.
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    dc.SetWindowExt(1440, 1440);
    dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));
    dc.LPtoDP(m_mapped.data(), static_cast<int>(m_mapped.size()));
    dc.SetMapMode(mode);
    dc.SetWindowExt(std::abs(wExt.cx), std::abs(wExt.cy));
    dc.SetViewportExt(std::abs(vExt.cx), std::abs(vExt.cy));
    dc.DPtoLP(m_mapped.data(), static_cast<int>(m_mapped.size()));
    dc.SetWindowExt(wExt);
    dc.SetViewportExt(vExt);
    dc.SetWindowOrg(wOrg);
    dc.SetViewportOrg(vOrg);
}

void CPtType::vMapPts()
{
    // Without a context the marker is mapped at the display's resolution and left in pixels; there
    // is no step back into logical units.
    CRecordingDC display(ui::displayPixelsPerInch());
    display.SetMapMode(MM_ANISOTROPIC);
    display.SetWindowExt(1440, 1440);
    display.SetViewportExt(display.GetDeviceCaps(LOGPIXELSX), display.GetDeviceCaps(LOGPIXELSY));
    m_mapped = m_base;
    display.LPtoDP(m_mapped.data(), static_cast<int>(m_mapped.size()));
}

void CPtType::vDraw(CDC& dc, const POINT& position)
{
    // The mapped corners are offsets from the position, so vMapPts must have run for this context.
    // m_work has the same length from the constructor on and is overwritten for each marker. The
    // context's current pen and brush are used.
    for (std::size_t i = 0; i < m_mapped.size(); ++i)
        m_work[i] = CPoint(position.x + m_mapped[i].x, position.y + m_mapped[i].y);
    dc.Polygon(m_work.data(), static_cast<int>(m_work.size()));
}

void CPtType::vDraw(CDC& dc, const POINT& position, unsigned long colour)
{
    // This overload maps the marker and selects its own tools, so it needs no preparation by the
    // caller.
    vMapPts(dc);
    Tools tools(dc);
    tools.pen(PS_SOLID, static_cast<COLORREF>(colour));
    if (m_filled)
        tools.brush(static_cast<COLORREF>(colour));
    else
        tools.hollow();
    vDraw(dc, position);
}

namespace plotkit::graph {

std::string drawModeName(int index)
{
    static const char* const names[] = {"lines", "points", "lines & points"};
    return index >= 0 && index < 3 ? names[index] : "";
}

int lineStyle(int index)
{
    return index >= 0 && index < 5 ? index : 0;
}

CPtType* pointType(int index)
{
    // An index outside the table gives null, and vDrawCurve then leaves the markers out.
    return index >= 0 && index < 12 ? &pointTypes()[index] : nullptr;
}

} // namespace plotkit::graph

// ---- line graph ---------------------------------------------------------------------------------

int CLineGraph::iSetDrawModeIndex(int index)
{
    // An index out of range leaves the mode alone. Either way the former mode is returned, so a
    // caller can put it back; the two setters below follow the same rule.
    const int previous = m_drawMode;
    if (index >= 0 && index < 3)
        m_drawMode = index;
    return previous;
}

int CLineGraph::iSetLineStyleIndex(int index)
{
    const int previous = m_lineStyle;
    if (index >= 0 && index < 5)
        m_lineStyle = index;
    return previous;
}

int CLineGraph::iSetPointTypeIndex(int index)
{
    const int previous = m_pointType;
    if (index >= 0 && index < 12)
        m_pointType = index;
    return previous;
}

COLORREF CLineGraph::lineColor(const CDC& dc) const
{
    if (dc.IsPrinting())
        return static_cast<COLORREF>(GetColor(m_color));
    return screenColour();
}

CPoint CLineGraph::mapPoint(const CDblPt& p, double xScale, double yScale)
{
    // There is no offset here: 12.5 at a scale of 4 is 50, and the context's origins place it.
    // Drawing and hit testing both use this rounding, so the nodes tested are the nodes drawn.
    return CPoint(roundToInt(p.dGetX() * xScale), roundToInt(p.dGetY() * yScale));
}

void CLineGraph::vDrawCurve(CDC& dc, double xScale, double yScale)
{
    if (!m_data || m_data->iGetNumPts() <= 0)
        return;
    const CDblPtVect values = m_data->GetValues(0, -1);
    std::vector<CPoint> points;
    points.reserve(static_cast<std::size_t>(values.iGetNumPts()));
    for (int i = 0; i < values.iGetNumPts(); ++i)
        points.push_back(mapPoint(values[i], xScale, yScale));
    Tools tools(dc);
    tools.pen(iGetLineStyle(m_lineStyle), lineColor(dc));
    if (m_drawMode == 0 || m_drawMode == 2)
        dc.Polyline(points.data(), static_cast<int>(points.size()));
    if (m_drawMode == 1 || m_drawMode == 2) {
        if (CPtType* marker = pGetPointType(m_pointType)) {
            // Mapping once before the loop is enough, because the context does not change between
            // points.
            marker->vMapPts(dc);
            // A second Tools object handles just the brush; the curve's pen stays selected and
            // outlines the markers. It is destroyed first, so the brush is back before the pen.
            Tools fill(dc);
            if (marker->bIsFilled())
                fill.brush(static_cast<COLORREF>(GetColor(m_color)));
            else
                fill.hollow();
            for (const CPoint& p : points)
                marker->vDraw(dc, p);
        }
    }
}

void CLineGraph::vDraw(CDC& dc, double xScale, double yScale, int)
{
    vDrawCurve(dc, xScale, yScale);
    // A negative m_selPeak means no selection. The peak is filled after the curve and so lies over
    // it.
    if (m_selPeak >= 0)
        vDrawPeak(dc, xScale, yScale, m_selPeak, 1);
}

void CLineGraph::vDrawPeak(CDC& dc, double xScale, double yScale, int index, int bSelected)
{
    if (!m_data)
        return;
    const CPeakList peaks = m_data->GetPeaks();
    if (index < 0 || index >= peaks.GetSize() || peaks[index]->iGetEnd() <= 0)
        return;
    const CPeak& peak = *peaks[index];
    const CDblPtVect values = m_data->GetValues(peak.iGetStart(), peak.iGetEnd());
    const CDblPtVect nodes = m_data->GetBaselineValues();
    if (values.iGetNumPts() == 0)
        return;
    // The outline starts on the baseline at the peak's start, follows the curve to its end and
    // drops to the baseline there.
    std::vector<CPoint> polygon;
    polygon.push_back(mapPoint(CDblPt(values[0].dGetX(), peak.dGetBaseAtStart()), xScale, yScale));
    for (int i = 0; i < values.iGetNumPts(); ++i)
        polygon.push_back(mapPoint(values[i], xScale, yScale));
    polygon.push_back(
        mapPoint(CDblPt(values[values.iGetNumPts() - 1].dGetX(), peak.dGetBaseAtEnd()), xScale, yScale));
    // The way back follows the base points strictly inside the peak from right to left, so the
    // edges do not cross. With last base 1 and next base 4 it adds nodes 3 and 2, and Polygon
    // closes the shape.
    for (int k = peak.iGetNextBase() - 1; k > peak.iGetLastBase() && k >= 0; --k)
        if (k < nodes.iGetNumPts())
            polygon.push_back(mapPoint(nodes[k], xScale, yScale));
    Tools tools(dc);
    if (bSelected) {
        tools.pen(iGetLineStyle(m_lineStyle), kSelectedPeak);
        tools.brush(kSelectedPeak);
    } else {
        tools.pen(PS_SOLID, RGB(0, 0, 0));
        tools.brush(RGB(0, 0, 0));
    }
    dc.Polygon(polygon.data(), static_cast<int>(polygon.size()));
}

void CNLineGraph::vDraw(CDC& dc, double xScale, double yScale, int)
{
    // Unlike the base class, this one does not show a selected peak.
    vDrawCurve(dc, xScale, yScale);
}

// ---- line profile -------------------------------------------------------------------------------

CLineProfile& CLineProfile::operator=(const CLineProfile& other)
{
    CLineGraph::operator=(other);
    m_baselineSelected = other.m_baselineSelected;
    m_selectedNode = other.m_selectedNode;
    return *this;
}

std::vector<CPoint> CLineProfile::baselinePoints(double xScale, double yScale) const
{
    std::vector<CPoint> points;
    if (!m_data)
        return points;
    const CDblPtVect nodes = m_data->GetBaselineValues();
    for (int i = 0; i < nodes.iGetNumPts(); ++i)
        points.push_back(mapPoint(nodes[i], xScale, yScale));
    return points;
}

void CLineProfile::vDraw(CDC& dc, double xScale, double yScale, int bMulti)
{
    CLineGraph::vDraw(dc, xScale, yScale, bMulti);
    if (bMulti)
        return;
    // An empty result also covers a graph without data, so m_data can be used freely below this
    // test.
    std::vector<CPoint> nodes = baselinePoints(xScale, yScale);
    if (nodes.empty())
        return;
    const COLORREF colour = static_cast<COLORREF>(GetColor(m_color));
    Tools tools(dc);
    tools.pen(PS_SOLID, colour);
    const COLORREF oldText = dc.SetTextColor(colour);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    m_font.vMap(dc);
    CFont font;
    font.CreateFontIndirect(&m_font);
    CFont* oldFont = dc.SelectObject(&font);
    const CPeakList peaks = m_data->GetPeaks();
    for (int h = 0; h < peaks.GetSize(); ++h) {
        const CPeak& peak = *peaks[h];
        const CPoint start = mapPoint(m_data->GetValue(peak.iGetStart()), xScale, yScale);
        const CPoint end = mapPoint(m_data->GetValue(peak.iGetEnd()), xScale, yScale);
        const CPoint apex = mapPoint(m_data->GetValue(peak.iGetApex()), xScale, yScale);
        // Each peak gets one line: from the curve at its start down to the baseline, along the
        // base points in between and up to the curve at its end.
        std::vector<CPoint> drop{start, CPoint(start.x, roundToInt(peak.dGetBaseAtStart() * yScale))};
        for (int k = peak.iGetLastBase() + 1; k <= peak.iGetNextBase() - 1; ++k)
            if (k >= 0 && k < static_cast<int>(nodes.size()))
                drop.push_back(nodes[static_cast<std::size_t>(k)]);
        drop.emplace_back(end.x, roundToInt(peak.dGetBaseAtEnd() * yScale));
        drop.push_back(end);
        dc.Polyline(drop.data(), static_cast<int>(drop.size()));
        const std::string number = std::to_string(h + 1);
        const CSize size = dc.GetTextExtent(number);
        // The top is larger than the bottom because y grows upwards here, which puts the number
        // above the apex. Text 12 wide and 16 high over an apex at (100, 500) gets left 93, top
        // 520, right 107, bottom 502.
        CRect box(apex.x - size.cx / 2 - 1, apex.y + size.cy + 4, apex.x + size.cx / 2 + 1, apex.y + 2);
        dc.DrawText(number, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    vDrawBaseline(dc, nodes.data(), static_cast<int>(nodes.size()));
    // The old font has to be selected again before the local one goes out of scope and is deleted.
    dc.SelectObject(oldFont);
    dc.SetTextColor(oldText);
    dc.SetBkMode(oldMode);
}

void CLineProfile::vDrawBaseline(CDC& dc, POINT* points, int count)
{
    if (count <= 0)
        return;
    // An unselected baseline is drawn with whatever pen the caller has selected.
    if (!m_baselineSelected) {
        dc.Polyline(points, count);
        return;
    }
    const CPoint half = twipsToLogical(dc, kNodeTwips);
    Tools tools(dc);
    tools.pen(PS_SOLID, kSelectedBaseline);
    tools.brush(kSelectedBaseline);
    dc.Polyline(points, count);
    for (int i = 0; i < count; ++i)
        dc.Rectangle(points[i].x - std::abs(half.x), points[i].y + std::abs(half.y),
                     points[i].x + std::abs(half.x), points[i].y - std::abs(half.y));
}

void CLineProfile::vUndrawBaseline(CDC& dc, POINT* points, int count, CPoint& half)
{
    if (count <= 0)
        return;
    // Erasing draws the same line and boxes in the window colour, so `half` must match the size
    // they were drawn with. It also wipes what lay beneath, which is why the hit test draws the
    // profile again afterwards.
    Tools tools(dc);
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    tools.pen(PS_SOLID, window);
    tools.brush(window);
    dc.Polyline(points, count);
    for (int i = 0; i < count; ++i)
        dc.Rectangle(points[i].x - half.x, points[i].y + half.y, points[i].x + half.x, points[i].y - half.y);
}

void CLineProfile::vSelectBaseline(CDC& dc, double xScale, double yScale)
{
    if (m_baselineSelected || !m_data || !m_data->bHasBaseline())
        return;
    m_baselineSelected = 1;
    // -1 selects the baseline as a whole, without any single node.
    m_selectedNode = -1;
    std::vector<CPoint> nodes = baselinePoints(xScale, yScale);
    vDrawBaseline(dc, nodes.data(), static_cast<int>(nodes.size()));
}

// The click is in device pixels. The result is 1 for a hit on a node, and then alone are prev,
// node and next filled. A hit on the line between nodes selects the baseline but still returns 0.
int CLineProfile::bHitTestBaseline(CDC& dc, double xScale, double yScale, CPoint& click, CDblPt& prev,
                                   CDblPt& node, CDblPt& next)
{
    const int wasSelected = m_baselineSelected;
    m_baselineSelected = 0;
    m_selectedNode = -1;
    int result = 0;
    std::vector<CPoint> nodes = baselinePoints(xScale, yScale);
    if (nodes.empty())
        return 0;
    const int count = static_cast<int>(nodes.size());
    // The nodes are kept in both units: pixels for comparing with the click, logical ones for
    // drawing.
    std::vector<CPoint> device = nodes;
    dc.LPtoDP(device.data(), count);
    // The tolerance in device pixels, and back in the caller's units for erasing.
    CPoint tolerance = twipsToLogical(dc, kNodeTwips);
    CPoint logicalTolerance(std::abs(tolerance.x), std::abs(tolerance.y));
    CSize deviceTolerance(logicalTolerance.x, logicalTolerance.y);
    dc.LPtoDP(&deviceTolerance);
    const int tx = std::abs(deviceTolerance.cx);
    const int ty = std::abs(deviceTolerance.cy);
    // Binary search by x, which relies on nodes running from left to right. For nodes at x 10, 50,
    // 90 and 130 and a click at 85, node 2 becomes high, node 1 becomes low, and node 2 is nearest
    // at 5 pixels against 35.
    int low = 0;
    int high = count - 1;
    int middle = count / 2;
    for (;;) {
        if (device[middle] == click) {
            m_baselineSelected = 1;
            m_selectedNode = middle;
            result = 1;
            break;
        }
        if (click.x < device[middle].x)
            high = middle;
        else
            low = middle;
        if (high - low < 2) {
            const int nearest =
                std::abs(device[high].x - click.x) < std::abs(device[low].x - click.x) ? high : low;
            // A node accepts clicks up to twice the tolerance away on each axis, so it wins over
            // the line beside it.
            if (std::abs(device[nearest].x - click.x) <= 2 * tx &&
                std::abs(device[nearest].y - click.y) <= 2 * ty) {
                m_baselineSelected = 1;
                m_selectedNode = nearest;
                result = 1;
                break;
            }
            // a and b bracket the click beside the nearest node. They stay -1 when the click lies
            // beyond either end of the baseline.
            int a = -1;
            int b = -1;
            if (device[nearest].x < click.x && nearest + 1 < count) {
                a = nearest;
                b = nearest + 1;
            } else if (device[nearest].x >= click.x && nearest > 0) {
                a = nearest - 1;
                b = nearest;
            }
            if (a >= 0 && device[b].x != device[a].x && click.x >= device[a].x && click.x <= device[b].x) {
                // The line's height at the click is interpolated, with the product in 64 bits so
                // that it cannot overflow. From (10, 200) to (50, 100), a click at x 30 gives 200
                // - 100 * 20 / 40 = 150, and the vertical distance to that decides.
                const int y =
                    device[a].y + static_cast<int>(static_cast<long long>(device[b].y - device[a].y) *
                                                   (click.x - device[a].x) / (device[b].x - device[a].x));
                if (std::abs(y - click.y) <= ty)
                    m_baselineSelected = 1;
            }
            break;
        }
        middle = low + (high - low + 1) / 2;
    }
    // Painting happens just when the selection changes. After a deselection, vDraw sees the
    // cleared flag and draws the baseline plain.
    if (m_baselineSelected && !wasSelected) {
        vDrawBaseline(dc, nodes.data(), count);
    } else if (!m_baselineSelected && wasSelected) {
        vUndrawBaseline(dc, nodes.data(), count, logicalTolerance);
        vDraw(dc, xScale, yScale, 0);
    }
    if (m_selectedNode >= 0) {
        // The three points are in data units, not scaled. At either end the missing neighbour is
        // the node itself.
        const CDblPtVect values = m_data->GetBaselineValues();
        node = values[m_selectedNode];
        prev = values[std::max(m_selectedNode - 1, 0)];
        next = values[std::min(m_selectedNode + 1, count - 1)];
    }
    return result;
}
