// QntSpotSearch.cpp -- the spot finder's search in a work area: a 16-bit copy of the widened search
// rectangle, box smoothing, the foreground map by threshold or edge operator, and the labelling
// whose larger foreground regions become blobs.
#include "quant/Allocate2D.h"
#include "quant/QntBackground.h"
#include "quant/QntWorker.h"

#include <imag/Img.h>
#include <imag/ZQStatus.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace {

constexpr std::uint16_t kForeground = 4095;
constexpr const char* kInvalid8BitImage = "Invalid 8 bit image";
// The label the labelling gives regions of the labelled value (enclosed gaps carry its complement).
constexpr std::int32_t kInsideLabel = 255;

std::int32_t clampInt(std::int64_t v, std::int32_t low, std::int32_t high)
{
    return static_cast<std::int32_t>(v < low ? low : v > high ? high : v);
}

std::int32_t oddSize(std::int32_t k)
{
    k = std::max(k, 1); // a kernel has at least its centre
    return k % 2 == 0 ? k + 1 : k;
}

std::uint16_t* samples16(Img* image)
{
    return static_cast<std::uint16_t*>(image->MemData());
}

} // namespace

void QntWorker::setEdgeKernels(std::int32_t outer, std::int32_t inner, std::int32_t threshold)
{
    m_outerKernel = oddSize(outer);
    m_innerKernel = oddSize(inner);
    m_edgeThreshold = threshold;
}

std::unique_ptr<Img> QntWorker::makeWorkImage(Img* image)
{
    if (!image)
        return {};
    const _irect r{m_rect2.left, m_rect2.top, m_rect2.right - m_rect2.left + 1,
                   m_rect2.bottom - m_rect2.top + 1};
    ImgInfo source;
    image->getImgInfo(source);
    if (!source.bitsPerSample.empty() && source.bitsPerSample[0] == 8) {
        // An 8-bit image is widened from its own samples: one it cannot read is named as such
        // before the caller reports the missing work image.
        std::vector<std::uint8_t> probe(static_cast<std::size_t>(std::max(source.samplesPerPixel, 1)));
        if (image->getData(_irect{r.x, r.y, 1, 1}, probe.data()) == 0) {
            ui::messageBox(kInvalid8BitImage, "Blotara", MB_OK | MB_ICONSTOP);
            return {};
        }
    }
    std::unique_ptr<Img> copy(image->copyData(r));
    if (!copy)
        return {};
    const QntPixels part(copy.get());
    if (!part.valid() || part.width() != r.w || part.height() != r.h)
        return {};
    if (part.bits() == 16)
        return copy;
    // 8-bit values are widened unchanged; the copy keeps the source's descriptive fields.
    const std::uint16_t bits = 16;
    auto wide = std::make_unique<MemImg>(r.w, r.h, &bits, 1, 1);
    if (!wide->MemData())
        return {};
    ImgInfo info;
    copy->getImgInfo(info);
    info.bitsPerSample.assign(1, 16);
    info.bitsPerSampleCount = 1;
    wide->setImgInfo(info);
    std::uint16_t* out = samples16(wide.get());
    for (std::int32_t y = 0; y < r.h; ++y)
        for (std::int32_t x = 0; x < r.w; ++x)
            out[static_cast<std::size_t>(y) * r.w + x] = static_cast<std::uint16_t>(part.at(x, y));
    return wide;
}

bool QntWorker::smooth(Img* image, std::int32_t kw, std::int32_t kh)
{
    const QntPixels pixels(image);
    if (!pixels.valid() || pixels.bits() != 16)
        return false;
    // A kernel has at least its centre pixel (a negative size would give a negative divisor).
    const std::int64_t hw = std::max(kw, 1) / 2, hh = std::max(kh, 1) / 2;
    const std::int64_t n = (2 * hh + 1) * (2 * hw + 1);
    const std::int64_t W = pixels.width(), H = pixels.height();
    // The new values wait in a table of the image's size, so that every box reads old values.
    Table2D<std::uint16_t> next =
        allocate2D<std::uint16_t>(static_cast<std::size_t>(H), static_cast<std::size_t>(W), m_tableLimit);
    if (!next)
        return false;
    Table2D<std::uint64_t> columns = allocate2D<std::uint64_t>(1, static_cast<std::size_t>(W), m_tableLimit);
    if (!columns)
        return false;
    // Rows hh to H - 2 - hh and columns hw to W - 2 - hw take the mean: the last row and column
    // never do.
    const std::int64_t r0 = hh, r1 = H - 1 - hh, c0 = hw, c1 = W - 1 - hw;
    if (r1 <= r0 || c1 <= c0)
        return true;
    std::uint16_t* data = samples16(image);
    const auto at = [&](std::int64_t x, std::int64_t y) { return data[y * W + x]; };
    // Running column sums over the rows of the box, then a running sum along the row.
    for (std::int64_t y = 0; y < 2 * hh + 1; ++y)
        for (std::int64_t x = 0; x < W; ++x)
            columns[0][x] += at(x, y);
    for (std::int64_t r = r0; r < r1; ++r) {
        if (r > r0)
            for (std::int64_t x = 0; x < W; ++x)
                columns[0][x] += at(x, r + hh) - static_cast<std::uint64_t>(at(x, r - hh - 1));
        std::uint64_t sum = 0;
        for (std::int64_t x = 0; x < 2 * hw + 1; ++x)
            sum += columns[0][x];
        std::uint16_t* out = next[static_cast<std::size_t>(r)];
        for (std::int64_t c = c0; c < c1; ++c) {
            if (c > c0)
                sum += columns[0][c + hw] - columns[0][c - hw - 1];
            out[c] = static_cast<std::uint16_t>(sum / static_cast<std::uint64_t>(n));
        }
    }
    for (std::int64_t r = r0; r < r1; ++r)
        std::copy_n(next[static_cast<std::size_t>(r)] + c0, c1 - c0, data + r * W + c0);
    return true;
}

bool QntWorker::edgeOperator(Img* source, Img* destination)
{
    const QntPixels src(source), dst(destination);
    if (!src.valid() || !dst.valid() || src.bits() != 16 || dst.bits() != 16 || src.width() != dst.width() ||
        src.height() != dst.height())
        return false;
    const std::int64_t K = m_outerKernel, k = m_innerKernel;
    const std::int64_t R = (K - 1) / 2, r = (k - 1) / 2;
    const std::int64_t W = src.width(), H = src.height();
    const float ratio = static_cast<float>(K * K) / static_cast<float>(k * k);
    // Each table that is had is released with the others when a later one is refused.
    Table2D<std::int16_t> edge =
        allocate2D<std::int16_t>(static_cast<std::size_t>(H), static_cast<std::size_t>(W), m_tableLimit);
    if (!edge)
        return false;
    Table2D<std::int64_t> outer = allocate2D<std::int64_t>(1, static_cast<std::size_t>(W), m_tableLimit);
    if (!outer)
        return false;
    Table2D<std::int64_t> inner = allocate2D<std::int64_t>(1, static_cast<std::size_t>(W), m_tableLimit);
    if (!inner)
        return false;
    const auto at = [&](std::int64_t x, std::int64_t y) -> std::int64_t {
        return src.at(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
    };
    // E is computed where the outer box, and the band of R around it, lie inside: rows and columns
    // 2R to the far side less 2R. Running column sums of both boxes follow the row.
    const std::int64_t y0 = 2 * R, y1 = H - 1 - 2 * R, x0 = 2 * R, x1 = W - 1 - 2 * R;
    if (y1 >= y0 && x1 >= x0) {
        for (std::int64_t y = y0 - R; y <= y0 + R; ++y)
            for (std::int64_t x = 0; x < W; ++x)
                outer[0][x] += at(x, y);
        for (std::int64_t y = y0 - r; y <= y0 + r; ++y)
            for (std::int64_t x = 0; x < W; ++x)
                inner[0][x] += at(x, y);
        for (std::int64_t y = y0; y <= y1; ++y) {
            if (y > y0)
                for (std::int64_t x = 0; x < W; ++x) {
                    outer[0][x] += at(x, y + R) - at(x, y - R - 1);
                    inner[0][x] += at(x, y + r) - at(x, y - r - 1);
                }
            std::int64_t so = 0, si = 0;
            for (std::int64_t x = x0 - R; x <= x0 + R; ++x)
                so += outer[0][x];
            for (std::int64_t x = x0 - r; x <= x0 + r; ++x)
                si += inner[0][x];
            for (std::int64_t x = x0; x <= x1; ++x) {
                if (x > x0) {
                    so += outer[0][x + R] - outer[0][x - R - 1];
                    si += inner[0][x + r] - inner[0][x - r - 1];
                }
                const double scaled = std::trunc(static_cast<double>(si) * ratio + 0.5);
                const double e = std::clamp(scaled - static_cast<double>(so), -32768.0, 32767.0);
                edge[static_cast<std::size_t>(y)][x] = static_cast<std::int16_t>(e);
            }
        }
    }
    std::uint16_t* out = samples16(destination);
    for (std::int64_t y = R; y <= std::min(H - 1, H - R); ++y)
        for (std::int64_t x = R; x <= std::min(W - 1, W - R); ++x)
            out[y * W + x] = edge[static_cast<std::size_t>(y)][x] < m_edgeThreshold ? 0 : kForeground;
    return true;
}

void QntWorker::sortSpots(VBlobList& list)
{
    const auto y = [](const QntResult* item) {
        const auto* blob = dynamic_cast<const VBlob*>(item);
        return blob ? blob->centroidY : 0.0;
    };
    list.sortItems([&](const QntResult* a, const QntResult* b) { return y(a) < y(b); });
}

namespace {

// The threshold in stored units, as the auto tracer converts it: Threshold x d / n of the
// ScalePixel n/d (an integer quotient would make 1/2 a threshold of 0), square root for
// square-root data; 0 when n is 0.
std::int64_t storedThreshold(const ImgInfo& info, const CVQParameters& p, bool root)
{
    const Rational& sp = info.scalePixel;
    const double n = sp.present() && sp.denominator != 0 ? sp.numerator : 1.0;
    const double d = sp.present() && sp.denominator != 0 ? sp.denominator : 1.0;
    std::int64_t t = 0;
    if (n != 0) {
        double stored = p.threshold * d / n;
        if (root)
            stored = std::sqrt(std::max(stored, 0.0));
        t = static_cast<std::int64_t>(std::clamp(std::trunc(stored), -1.0, 65536.0));
    }
    return t;
}

// The unsmoothed values copied one row and one column down into `sums`; false, after the message,
// when memory cannot hold them.
bool copyForSums(const QntPixels& original, std::int32_t workW, std::int32_t workH,
                 std::vector<std::uint16_t>& sums)
{
    try {
        sums.assign(static_cast<std::size_t>(workW + 1) * static_cast<std::size_t>(workH + 1), 0);
    } catch (const std::bad_alloc&) {
        AfxMessageBox("Not enough memory to do spot finder", MB_ICONEXCLAMATION);
        return false;
    } catch (const std::length_error&) {
        AfxMessageBox("Not enough memory to do spot finder", MB_ICONEXCLAMATION);
        return false;
    }
    for (std::int32_t y = 0; y < workH; ++y)
        for (std::int32_t x = 0; x < workW; ++x)
            sums[static_cast<std::size_t>(y + 1) * (workW + 1) + x + 1] =
                static_cast<std::uint16_t>(original.at(x, y));
    return true;
}

} // namespace

// The foreground map, in the work image itself; false when the edge operator failed (aborted).
bool QntWorker::markForeground(Img* work, bool edge, std::int64_t t, std::int32_t ww, std::int32_t wh)
{
    const std::int32_t workW = ww + 1, workH = wh + 1;
    // Pixels neither rule writes would keep their smoothed values; they are background, so a value
    // that happens to be 4095 is no spot.
    std::uint16_t* map = samples16(work);
    const std::int32_t dx = std::abs(m_rect2.left - m_rect.left), dy = std::abs(m_rect2.top - m_rect.top);
    if (edge) {
        const std::int32_t R = (m_outerKernel - 1) / 2;
        if (!edgeOperator(work, work)) {
            m_aborted = true;
            return false;
        }
        for (std::int32_t y = 0; y < workH; ++y)
            for (std::int32_t x = 0; x < workW; ++x)
                if (x < R || y < R || x > workW - R || y > workH - R)
                    map[static_cast<std::size_t>(y) * workW + x] = 0;
    } else {
        for (std::int32_t y = 0; y < workH; ++y)
            for (std::int32_t x = 0; x < workW; ++x) {
                std::uint16_t& v = map[static_cast<std::size_t>(y) * workW + x];
                const bool inside = x >= dx && x < ww - dx && y >= dy && y < wh - dy;
                v = inside && v > t ? kForeground : 0;
            }
    }
    // Outside the labelling rectangle nothing is labelled; the outline trace must not follow
    // foreground there either.
    for (std::int32_t y = 0; y < workH; ++y)
        for (std::int32_t x = 0; x < workW; ++x)
            if (x < 1 || y < 1 || x >= ww - 3 || y >= wh - 3)
                map[static_cast<std::size_t>(y) * workW + x] = 0;
    return true;
}

// One blob per labelled region of more than minArea pixels, in image pixels.
std::unique_ptr<VBlobList> QntWorker::collectSpots(Img* image, const QntRegion* regions,
                                                   const QntBackground& background,
                                                   const QntPixels& mapPixels, const CVQParameters& p,
                                                   const QntRect& rect)
{
    const std::int32_t x0 = rect.left, y0 = rect.top, x1 = rect.right, y1 = rect.bottom;
    auto list = std::make_unique<VBlobList>(x0, y0, x1, y1);
    double scale = 1;
    const int squareRoot = VBlobList::readImageScale(image, scale);
    for (const QntRegion* r = regions; r && r->id > 0; r = r->next.get()) {
        // Enclosed holes are background, however large.
        if (r->label != kInsideLabel || r->pixelCount <= p.minArea)
            continue;
        QntRef<VBlob> blob(new VBlob(r));
        blob->setScale(scale, squareRoot);
        blob->buildOutline(r, m_rect2.left, m_rect2.top, &mapPixels);
        blob->setBackground(background);
        blob->shiftBounds(m_rect2.left, m_rect2.top);
        // Centroids in image pixels, as the bounds and outline are.
        blob->centroidX += m_rect2.left;
        blob->centroidY += m_rect2.top;
        blob->imageCentroidX = blob->centroidX;
        blob->imageCentroidY = blob->centroidY;
        blob->freeRegions();
        list->add(blob.get());
    }
    return list;
}

std::unique_ptr<VBlobList> QntWorker::findSpots(Img* image, const CBgCorrectionSettings& settings,
                                                const CVQParameters& p)
{
    m_aborted = false;
    if (!image)
        return {};
    ui::CWaitCursor wait;
    ImgInfo info;
    image->getImgInfo(info);
    ZQStatus report(7, "Spot finder...", 0);
    const std::int32_t W = info.width, H = info.height;
    if (W < 2 || H < 2)
        return {};
    const auto stop = [&](int step) {
        if (report.bReport(step)) {
            m_aborted = true;
            return true;
        }
        return false;
    };

    const bool root = info.dataType == 2;
    const std::int64_t t = storedThreshold(info, p, root);
    // A rectangle given right to left or bottom to top is the same rectangle: its corners are put
    // in order first, or its width would be negative and the work image impossibly large.
    const std::int32_t x0 = clampInt(std::min(p.left, p.right), 0, W - 1);
    const std::int32_t x1 = clampInt(std::max(p.left, p.right), 1, W - 1);
    const std::int32_t y0 = clampInt(std::min(p.top, p.bottom), 0, H - 1);
    const std::int32_t y1 = clampInt(std::max(p.top, p.bottom), 1, H - 1);
    setRect(x0, y0, x1, y1);
    if (stop(0))
        return {};
    const bool edge = p.usesEdgeOperator();
    m_margin = edge ? p.edgeOutKernelSize : std::max(p.smoothWidth, p.smoothHeight);
    m_margin = std::max(m_margin, 0);
    m_rect2 = {clampInt(static_cast<std::int64_t>(x0) - m_margin, 0, W - 1),
               clampInt(static_cast<std::int64_t>(y0) - m_margin, 0, H - 1),
               clampInt(static_cast<std::int64_t>(x1) + m_margin, 1, W - 1),
               clampInt(static_cast<std::int64_t>(y1) + m_margin, 1, H - 1)};
    if (stop(1))
        return {};
    std::unique_ptr<Img> work = makeWorkImage(image);
    if (!work) {
        AfxMessageBox("Not enough memory to do spot finder", MB_ICONEXCLAMATION);
        return {};
    }
    if (stop(2))
        return {};
    const std::int32_t ww = m_rect2.right - m_rect2.left, wh = m_rect2.bottom - m_rect2.top; // w', h'
    const std::int32_t workW = ww + 1, workH = wh + 1;

    // The region sums read the unsmoothed values at the labelled pixels themselves: the labelling
    // rectangle starts at (1, 1) and the labeller reads its source there, so the copy of the
    // values is laid out one row and one column down.
    const QntPixels original(work.get());
    std::vector<std::uint16_t> sums;
    if (!copyForSums(original, workW, workH, sums))
        return {};
    const double scaleForSums = original.scale();
    const QntPixels sumSource = QntPixels::view(sums.data(), workW + 1, workH + 1, 16,
                                                static_cast<std::size_t>(workW + 1), scaleForSums, root);

    QntLabeler labeler(x1 - x0, y1 - y0);
    QntBackground background(0, 0, m_rect2.right - m_rect2.left, m_rect2.bottom - m_rect2.top);
    background.reset();
    background.method = settings.method;
    background.objectValue = settings.value;
    background.squareRoot = root ? 1 : 0;
    if (settings.method == CBgCorrectionSettings::kHistogramPeak)
        background.histogramPeak(original);
    if (stop(3))
        return {};

    if (edge)
        setEdgeKernels(p.edgeOutKernelSize, p.edgeInKernelSize, p.edgeThreshold);
    for (std::int32_t i = 0; i < p.smoothTimes; ++i) {
        if (!smooth(work.get(), p.smoothWidth, p.smoothHeight)) {
            AfxMessageBox("Not enough memory to do spot finder", MB_ICONEXCLAMATION);
            m_aborted = true;
            return {};
        }
        if (stop(4))
            return {};
    }

    if (!markForeground(work.get(), edge, t, ww, wh))
        return {};
    const QntPixels mapPixels(work.get());
    labeler.setMap(&mapPixels);
    labeler.setRect(1, 1, ww - 3, wh - 3);
    labeler.setSource(&sumSource);
    if (stop(5))
        return {};
    std::unique_ptr<QntRegion> regions = labeler.labelComponents(kForeground);
    if (!regions || VBlob::countRegionsAtLeast(regions.get(), p.minArea) == 0)
        return {};
    if (stop(6))
        return {};

    std::unique_ptr<VBlobList> list =
        collectSpots(image, regions.get(), background, mapPixels, p, {x0, y0, x1, y1});
    if (report.bReport(7)) {
        m_aborted = true;
        return {};
    }
    if (list->size() == 0)
        return {};
    return list;
}
