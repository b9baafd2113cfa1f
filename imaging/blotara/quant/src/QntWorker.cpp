// QntWorker.cpp -- one object's quantitation and its region histogram, in seven reported steps.
#include "quant/QntWorker.h"

#include "quant/QntBackground.h"

#include <imag/ZQStatus.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
struct Bounds {
    std::int32_t xMin = INT32_MAX, xMax = 0, yMin = INT32_MAX, yMax = 0;
};
Bounds boundsOf(const std::vector<QntPoint>& points)
{
    Bounds b;
    for (const QntPoint& p : points) {
        b.xMin = std::min(b.xMin, p.x);
        b.xMax = std::max(b.xMax, p.x);
        b.yMin = std::min(b.yMin, p.y);
        b.yMax = std::max(b.yMax, p.y);
    }
    b.xMin = std::max(b.xMin, 0);
    b.yMin = std::max(b.yMin, 0);
    return b;
}

// Whether the values of the polygon's pixels sum within 2^53 for certain, where the full row's
// sum of x * count in doubles is exact: an exact integer sum is then that sum to the bit.
bool sumIsExact(const std::vector<QntRect>& polygon, const QntPixels& pixels)
{
    std::uint64_t cells = 0;
    for (const QntRect& r : polygon)
        cells += static_cast<std::uint64_t>(std::max(r.right - r.left, 0));
    const std::uint64_t top = pixels.bits() == 16 ? 65535u : 255u;
    const std::uint64_t largest = pixels.squareRoot() ? top * top : top;
    return cells <= (std::uint64_t{1} << 53) / largest;
}
} // namespace

void QntWorker::setRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    m_rect = m_rect2 = {x0, y0, x1, y1};
    m_width = x1 - x0 + 1;
    m_height = y1 - y0 + 1;
}

QntRef<VBlob> QntWorker::quantify(Img* window, const CBgCorrectionSettings& settings,
                                  const std::vector<QntPoint>& outline, Img* strip)
{
    return quantify(QntPixels(window), window, settings, outline, strip);
}

QntRef<VBlob> QntWorker::quantify(const QntPixels& pixels, Img* window, const CBgCorrectionSettings& settings,
                                  const std::vector<QntPoint>& outline, Img* strip, QntMeasures measures)
{
    ZQStatus report(7, "Quantitation...", 0);
    if (!pixels.valid() || report.bReport(0) || outline.empty())
        return {};
    const Bounds b = boundsOf(outline);
    if (b.xMax - b.xMin < 0 || b.yMax - b.yMin < 0)
        return {};
    setRect(0, 0, b.xMax - b.xMin, b.yMax - b.yMin);
    if (report.bReport(1))
        return {};
    QntLabeler labeler(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    const std::vector<QntRect> polygon = makePolygonRegion(outline);
    if (report.bReport(2))
        return {};
    labeler.setSource(&pixels);
    labeler.setRect(0, 0, b.xMax - b.xMin, b.yMax - b.yMin);
    // The values are counted as each run is summed, while its samples are in the cache: a second
    // walk over a large object reads it from memory again. The labelling rectangle starts at the
    // window's origin, so its runs are the window's own pixels. Volumes alone need neither the
    // table nor the value-weighted sums of the centroid: the runs' values are only summed.
    const bool volumesOnly = measures == QntMeasures::volumes && sumIsExact(polygon, pixels);
    QntValueCounts counts;
    QntValueSum values;
    std::unique_ptr<QntRegion> region =
        volumesOnly ? labeler.coverOf(polygon, [&](const QntRun& run) { values.add(pixels, run); })
                    : labeler.fromRegion(polygon, [&](const QntRun& run) { counts.add(pixels, run); });
    // The labelling rectangle starts at 0, but an object in a window moved back from the image's
    // right or bottom edge starts further in: its bounds start where its outline does.
    region->xMin = std::max(region->xMin, b.xMin);
    region->yMin = std::max(region->yMin, b.yMin);
    if (report.bReport(3))
        return {};

    // A chain steps to a neighbouring pixel but for the closing step: the lengths of the unit
    // steps are std::hypot's own, taken from a table.
    static const double kStep[2] = {std::hypot(1.0, 0.0), std::hypot(1.0, 1.0)};
    double length = 0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const QntPoint& p = outline[i];
        const QntPoint& q = outline[i + 1 < outline.size() ? i + 1 : 0];
        const std::int64_t dx = std::llabs(static_cast<std::int64_t>(q.x) - p.x);
        const std::int64_t dy = std::llabs(static_cast<std::int64_t>(q.y) - p.y);
        if (dx <= 1 && dy <= 1 && dx + dy > 0)
            length += kStep[dx + dy - 1];
        else
            length += std::hypot(static_cast<double>(q.x - p.x), static_cast<double>(q.y - p.y));
    }
    region->perimeter = static_cast<std::int32_t>(length + 0.5);

    QntBackground background(m_rect2.left, m_rect2.top, m_rect2.right, m_rect2.bottom);
    background.reset();
    background.method = settings.method;
    background.objectValue = settings.value;
    background.squareRoot = pixels.squareRoot() ? 1 : 0;
    switch (settings.method) {
    case CBgCorrectionSettings::kHistogramPeak: {
        const QntPixels lane(strip);
        if (lane.valid()) {
            resetHistPeakCache();
            background.setRect(0, 0, lane.width(), lane.height());
            setCurrentHistPeak(0);
            background.histogramPeak(lane);
            appendHistPeak((b.xMin + b.xMax) >> 1);
        } else if (findHistPeakInCache(b.xMin, b.xMax)) {
            const std::int32_t h = pixels.height() - 2;
            if (h <= 2) {
                setCurrentHistPeak(0);
            } else {
                background.setRect(b.xMin, 2, b.xMax, h);
                background.histogramPeak(pixels);
                appendHistPeak((b.xMin + b.xMax) >> 1);
            }
        }
        break;
    }
    case CBgCorrectionSettings::kLocalMedian:
        background.localBackground(pixels, outline, 0);
        break;
    case CBgCorrectionSettings::kLocalAverage:
        background.localBackground(pixels, outline, 1);
        break;
    default:
        background.localValue = 0;
        break;
    }
    if (report.bReport(4))
        return {};

    QntRef<VBlob> blob(new VBlob(region.get()));
    blob->readImageScale(window);
    blob->setOrigin(m_rect2.left, m_rect2.top);
    blob->setBackground(background);
    if (volumesOnly)
        blob->computeSum(values);
    else
        blob->computeStatistics(counts);
    if (report.bReport(5))
        return {};
    if (pixels.bits() == 8)
        blob->computeVolume8(background);
    else
        blob->computeVolume(background);
    if (report.bReport(6))
        return {};
    blob->shiftBounds(m_rect2.left, m_rect2.top);
    blob->freeRegions();
    return blob;
}

const std::vector<std::uint32_t>* QntWorker::buildHistogram(Img* window,
                                                            const CBgCorrectionSettings& settings,
                                                            const std::vector<QntPoint>& vertices)
{
    return buildHistogram(QntPixels(window), window, settings, vertices);
}

const std::vector<std::uint32_t>* QntWorker::buildHistogram(const QntPixels& pixels, Img* window,
                                                            const CBgCorrectionSettings&,
                                                            const std::vector<QntPoint>& vertices)
{
    ZQStatus report(7, "Building of histogram...", 0);
    if (!pixels.valid() || report.bReport(0) || vertices.empty())
        return nullptr;
    const Bounds b = boundsOf(vertices);
    if (b.xMax - b.xMin <= 1 || b.yMax - b.yMin <= 1)
        return nullptr;
    setRect(0, 0, b.xMax - b.xMin, b.yMax - b.yMin);
    if (report.bReport(1))
        return nullptr;
    QntLabeler labeler(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
    const std::vector<QntRect> polygon = makePolygonRegion(vertices);
    if (report.bReport(2))
        return nullptr;
    labeler.setSource(&pixels);
    labeler.setRect(0, 0, b.xMax - b.xMin, b.yMax - b.yMin);
    const std::unique_ptr<QntRegion> region = labeler.fromRegion(polygon);
    QntRef<VBlob> blob(new VBlob(region.get()));
    blob->readImageScale(window);
    blob->setOrigin(m_rect.left, m_rect.top);
    if (report.bReport(3))
        return nullptr;
    const std::size_t bins = pixels.bits() == 8 ? 256 : 65536;
    if (m_table.size() != bins)
        m_table.assign(bins, 0u);
    if (bins == 256)
        blob->fillHistogram8(pixels, m_table.data());
    else
        blob->fillHistogram(pixels, m_table.data());
    blob->freeRegions();
    if (report.bReport(4) || report.bReport(5))
        return nullptr;
    return &m_table;
}
