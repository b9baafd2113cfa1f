// CHistogramGraph.cpp -- the region histogram's draw modes and drawing.
#include "graphs/CHistogramGraph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

IMPLEMENT_DYNCREATE(CHistogramGraph, C2DGraph)

namespace {

constexpr std::array<const char*, 3> kDrawModeNames = {"Lines", "Bars", "Filled Bars"};

// Far beyond any pane, and far enough inside int that a bar's neighbour column and the device
// mapping cannot overflow.
constexpr double kCoordinateLimit = 1e9;

// Half away from zero; values from a file may be anything, so huge ones are held at the limit and
// those that are not numbers have no position.
std::optional<int> rounded(double value)
{
    if (std::isnan(value))
        return std::nullopt;
    const double r = value >= 0 ? value + 0.5 : value - 0.5;
    return static_cast<int>(std::trunc(std::clamp(r, -kCoordinateLimit, kCoordinateLimit)));
}

} // namespace

double CHistogramGraph::dGetXRoom(const CDblRange& x) const
{
    const double span = std::fabs(x.dGetMax() - x.dGetMin());
    return std::isfinite(span) ? std::max(1.0, 0.01 * span) : 1.0;
}

int CHistogramGraph::iSetDrawModeIndex(int index)
{
    const int previous = m_drawMode;
    if (index >= 0 && index < iGetNumDrawModes())
        m_drawMode = index;
    return previous;
}

std::string CHistogramGraph::GetDrawModeName(int index)
{
    if (index < 0 || index >= iGetNumDrawModes())
        return {};
    return kDrawModeNames[static_cast<std::size_t>(index)];
}

void CHistogramGraph::vDraw(CDC& dc, double xScale, double yScale, int)
{
    if (!m_data || m_data->iGetNumPts() <= 0)
        return;
    const CDblPtVect points = m_data->GetValues(0, -1);
    if (points.iGetNumPts() <= 0)
        return;
    const auto colour = static_cast<COLORREF>(GetColor(m_color));
    CPen pen(iGetLineStyle(m_lineStyle), 0, colour);
    CBrush brush(colour);
    CPen* oldPen = dc.SelectObject(&pen);
    for (int i = 0; i < points.iGetNumPts(); ++i) {
        const std::optional<int> px = rounded(points[i].dGetX() * xScale);
        const std::optional<int> py = rounded(points[i].dGetY() * yScale);
        if (!px || !py)
            continue;
        switch (m_drawMode) {
        case kLines:
            dc.MoveTo(*px, 0);
            dc.LineTo(*px, *py);
            break;
        case kBars: {
            const POINT outline[5] = {
                {*px - 1, *py}, {*px + 1, *py}, {*px + 1, 0}, {*px - 1, 0}, {*px - 1, *py}};
            dc.Polyline(outline, 5);
            break;
        }
        case kFilledBars: {
            CBrush* oldBrush = dc.SelectObject(&brush);
            dc.Rectangle(*px - 1, *py, *px + 1, 0);
            dc.SelectObject(oldBrush);
            break;
        }
        default:
            break;
        }
    }
    dc.SelectObject(oldPen);
}
