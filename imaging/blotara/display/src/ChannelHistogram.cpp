// ChannelHistogram.cpp -- counting a channel's values over a region and drawing the histogram.
#include "display/ChannelHistogram.h"

#include <imag/DiscardImage.h>
#include <imag/ZQStatus.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace blotara {
namespace {

// Any width other than 1 is read as unsigned 16-bit, so results lie in 0 to 65535. x counts from
// the start of the line, not from the region, and is not checked here; Compute keeps it inside the
// line.
std::int32_t sampleAt(const void* line, int x, int bytes)
{
    if (bytes == 1)
        return static_cast<const std::uint8_t*>(line)[x];
    return static_cast<const std::uint16_t*>(line)[x];
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
long roundHalfAway(double v)
{
    return std::lround(v);
}

constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A view over the caller's pixels, which it does not own. set and invert check coordinates against
// w and h but not the length of px, so px must hold at least w * h entries; DrawHistogram checks
// that before building one.
struct Canvas {
    std::span<std::uint32_t> px;
    int w, h;
    // Liang-Barsky clipping of a segment to one pixel around the picture; false when nothing is left.
    bool clip(long& x0, long& y0, long& x1, long& y1) const
    {
        // Points on the segment are x0 + t * dx, y0 + t * dy with t from 0 to 1; each border
        // narrows the interval t0 to t1.
        const double dx = static_cast<double>(x1 - x0), dy = static_cast<double>(y1 - y0);
        double t0 = 0.0, t1 = 1.0;
        // The borders in order are x = -1, x = w, y = -1 and y = h. A point is inside border k
        // when t * p[k] <= q[k].
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {static_cast<double>(x0 + 1), static_cast<double>(w - x0),
                             static_cast<double>(y0 + 1), static_cast<double>(h - y0)};
        for (int k = 0; k < 4; ++k) {
            // The segment runs parallel to this border, so it is either wholly outside or not
            // limited by it. Handling it here also keeps the division below away from zero.
            if (p[k] == 0.0) {
                if (q[k] < 0.0)
                    return false;
                continue;
            }
            // With p negative the segment enters through this border and t0 rises; otherwise it
            // leaves and t1 falls.
            const double t = q[k] / p[k];
            if (p[k] < 0.0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
        if (t0 > t1)
            return false;
        // All four results are formed before x0 and y0 are overwritten, since each depends on the
        // old start. With w = 100, a level line from x = -50 to 150 gets t0 = 0.245 and t1 = 0.75,
        // and becomes -1 to 100.
        const long nx0 = x0 + std::lround(t0 * dx), ny0 = y0 + std::lround(t0 * dy);
        const long nx1 = x0 + std::lround(t1 * dx), ny1 = y0 + std::lround(t1 * dy);
        x0 = nx0;
        y0 = ny0;
        x1 = nx1;
        y1 = ny1;
        return true;
    }
    void set(long x, long y, std::uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] = c;
    }
    void invert(long x, long y)
    {
        if (x >= 0 && y >= 0 && x < w && y < h) {
            auto& p =
                px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
            // The mask keeps the top byte zero. Inverting a pixel twice brings its colour back,
            // which is why joints must not be visited twice.
            p = ~p & 0xFFFFFF;
        }
    }
    // A line from a to b without its end point, as the drawing model draws them, so the joints of
    // a polyline are inverted once.
    void invertLine(long x0, long y0, long x1, long y1)
    {
        // Far outside points (a display range far wider than the shown one) are clipped first.
        if (!clip(x0, y0, x1, y1))
            return;
        // Integer line stepping: dx is kept positive and dy negative, and err tells which axis is
        // due for a step.
        const long dx = std::labs(x1 - x0), dy = -std::labs(y1 - y0);
        const long sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        long err = dx + dy;
        // The end point is never drawn, so a line of no length draws nothing. A clipped end lies
        // on the ring just outside the picture, so leaving it out loses no visible pixel.
        while (x0 != x1 || y0 != y1) {
            invert(x0, y0);
            // Taken once before err changes, so both tests judge the same state and a diagonal
            // step can move both axes.
            const long e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
};

} // namespace

// Scales by binCount - 1, so the maximum alone reaches the last bin: with 100 to 300 and 5 bins,
// 250 gives 150 * 4 / 200 = 3 and 300 gives 4. Values outside the range go to the end bins. Equal
// bounds use a span of 1 instead of dividing by zero. binCount must be at least 1.
int HistogramBin(std::int32_t value, std::int32_t minimum, std::int32_t maximum, int binCount)
{
    const std::int64_t span = std::max<std::int64_t>(static_cast<std::int64_t>(maximum) - minimum, 1);
    const std::int64_t bin = (static_cast<std::int64_t>(value) - minimum) * (binCount - 1) / span;
    return static_cast<int>(std::clamp<std::int64_t>(bin, 0, binCount - 1));
}

// Reads the region twice, first for the extremes and then for the counts, because the bin limits
// depend on both extremes. Results are stored only at the end, so a failed call leaves no bins and
// zero extremes; only binWidth keeps the requested width.
bool ChannelHistogram::Compute(DiscardImage& source, const CRect& region, double width)
{
    bins.clear();
    binCount = 0;
    dataMin = dataMax = smallest = largest = 0;
    binWidth = width;
    // Written as a negated range test so that a NaN width is refused too.
    if (!(width > 0.0 && width <= 1.0))
        return false;
    // The region is cut to the image's own area. The right edge comes from the original width, not
    // from data.right.
    const CRect data = source.GetDataRect();
    const int dataRight = data.left + source.iGetOriginalWidth();
    const CRect r(std::max(region.left, data.left), std::max(region.top, data.top),
                  std::min(region.right, dataRight), std::min(region.bottom, data.bottom));
    if (r.right <= r.left || r.bottom <= r.top)
        return false;
    const int bytes = source.sGetDataLength() == 1 ? 1 : 2;
    ZQStatus::NoCancel();
    // Two passes that each report every 100 rows make about one report per 50 rows: 1000 rows give
    // 21 steps and 20 reports.
    ZQStatus status((region.bottom - region.top) / 50 + 1, "Calculating histogram... Please Wait", 0);
    // Region rows are in the image's coordinates, while lines are fetched relative to data.top;
    // columns get the same shift in the sampleAt calls.
    const auto line = [&](int y) { return source.pvGetLinePtr(y - data.top, 0); };

    // The starting values are replaced by the first sample, and the region is known to hold at
    // least one.
    std::int32_t lo = std::numeric_limits<std::int32_t>::max();
    std::int32_t hi = std::numeric_limits<std::int32_t>::min();
    int reported = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const void* row = line(y);
        if (row == nullptr)
            return false;
        for (int x = r.left; x < r.right; ++x) {
            const std::int32_t v = sampleAt(row, x - data.left, bytes);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (y % 100 == 0)
            status.bReport(++reported);
    }
    // Rounds to the nearest whole number of bins: a width of 0.3 gives 3.83, cut to 3.
    const int n = static_cast<int>(1.0 / width + 0.5);
    if (n < 1)
        return false;
    std::vector<std::int32_t> counts(static_cast<std::size_t>(n), 0);
    for (int y = r.top; y < r.bottom; ++y) {
        const void* row = line(y);
        if (row == nullptr)
            return false;
        for (int x = r.left; x < r.right; ++x)
            ++counts[static_cast<std::size_t>(HistogramBin(sampleAt(row, x - data.left, bytes), lo, hi, n))];
        if (y % 100 == 0)
            status.bReport(++reported);
    }
    dataMin = lo;
    dataMax = hi;
    smallest = std::numeric_limits<std::int32_t>::max();
    largest = 0;
    // Counts become rounded square roots, so tall bins do not flatten the rest: 10000 becomes 100
    // and 4 becomes 2. Bin 0 keeps its raw count and stays out of smallest and largest;
    // DrawHistogram skips it as well.
    for (int i = 1; i < n; ++i) {
        auto& c = counts[static_cast<std::size_t>(i)];
        c = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(c))));
        smallest = std::min(smallest, c);
        largest = std::max(largest, c);
    }
    // With a single bin the loop above never ran, and smallest would still hold its huge starting
    // value.
    if (n < 2)
        smallest = 0;
    bins = std::move(counts);
    binCount = n;
    return true;
}

// Fails only when the size is not positive or the buffer is too small. With nothing to plot it
// still succeeds and leaves the white, framed picture.
bool DrawHistogram(std::span<std::uint32_t> pixels, int width, int height, const ChannelHistogram& h,
                   const HistogramLook& look)
{
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    Canvas cv{pixels, width, height};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            cv.set(x, y, x == 0 || y == 0 || x == width - 1 || y == height - 1 ? kBlack : kWhite);
    // The plot area: the client with left + 1, right − 1, bottom − 2.
    const int left = 1, right = width - 1, top = 0, bottom = height - 2;
    const double plotW = right - left, plotH = bottom - top;
    const int n = h.binCount;
    // Nothing to scale by: no counts, a one-value display range, an empty displayed range.
    if (n < 2 || h.bins.size() < static_cast<std::size_t>(n) || h.largest <= 0 || look.high == look.low ||
        look.rangeEnd <= look.rangeStart || look.palette == nullptr || plotW <= 0 || plotH <= 0)
        return true;
    const double valueStep = static_cast<double>(h.dataMax - h.dataMin) / n;
    const double xScale = plotW / (static_cast<double>(look.rangeEnd) - look.rangeStart);
    const double yScale = plotH / h.largest;
    // low may be above high for a reversed display, but std::clamp needs ordered limits.
    const int lo = std::min(look.low, look.high), hi = std::max(look.low, look.high);
    double v = h.dataMin;
    for (int i = 1; i < n && v <= h.dataMax; ++i, v += valueStep) {
        const int c = std::clamp(static_cast<int>(v + 0.5), lo, hi);
        // The span keeps its sign, so a reversed range works without a special case: low 1000,
        // high 200 and c = 400 give -600 / -800 * 255 = 191.
        const double span = static_cast<double>(look.high) - look.low;
        int index = static_cast<int>((static_cast<double>(c) - look.low) / span * 255.0);
        index = std::clamp(index, 0, 255);
        // The curve maps one palette index to another, so it has to act before the palette is
        // read.
        if (look.curveOn && look.curve != nullptr)
            index = (*look.curve)[static_cast<std::size_t>(index)];
        const std::uint32_t colour = (*look.palette)[static_cast<std::size_t>(index)] & 0xFFFFFF;
        // v is not clamped here. Bars outside the displayed range land outside the picture, where
        // set drops them. For a width of 202 and a range of 0 to 1000, v = 500 gives x = 1 + 100.
        const long x = left + roundHalfAway((v - look.rangeStart) * xScale);
        const long y = roundHalfAway(h.bins[static_cast<std::size_t>(i)] * yScale);
        // The bar grows upward from the bottom and gets a black cap. The largest count is plotH
        // pixels high and puts its cap on row 0; an empty bin shows only the cap.
        for (long k = 0; k < y; ++k)
            cv.set(x, bottom - k, colour);
        cv.set(x, bottom - y, kBlack);
    }
    // The curve, inverting what lies under it.
    if (look.curve != nullptr) {
        // Both steps are 1/256 of their extent, so the 256 segments cover low to high exactly. At
        // height 258 an entry of 255 ends on row 1, just below the top.
        const double yStep = plotH / 256.0;
        const double xStep = (static_cast<double>(look.high) - look.low) / 256.0;
        double x = look.low;
        long px = left + roundHalfAway((x - look.rangeStart) * xScale), py = bottom;
        for (int i = 0; i < 256; ++i) {
            x += xStep;
            const long nx = left + roundHalfAway((x - look.rangeStart) * xScale);
            const long ny = bottom - roundHalfAway((*look.curve)[static_cast<std::size_t>(i)] * yStep);
            // The start of each segment is the end that the previous one left out, so each joint
            // is handled by one segment.
            cv.invertLine(px, py, nx, ny);
            px = nx;
            py = ny;
        }
    }
    return true;
}

} // namespace blotara
