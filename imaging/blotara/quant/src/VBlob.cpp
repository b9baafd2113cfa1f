// VBlob.cpp -- a blob's statistics, background, volume, outline and reactions to its object.
#include "quant/VBlob.h"

#include "quant/BgSettings.h"
#include "quant/QntBackground.h"

#include <drawobj/MDrawObject.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

VBlob::VBlob(const QntRegion* region) : m_region(region)
{
    if (!region)
        return;
    left = region->xMin;
    top = region->yMin;
    right = region->xMax;
    bottom = region->yMax;
    area = static_cast<std::int32_t>(region->pixelCount);
    perimeter = region->perimeter;
    region->centroid(centroidX, centroidY);
    imageCentroidX = centroidX;
    imageCentroidY = centroidY;
}

int VBlob::countRegionsAtLeast(const QntRegion* first, double n)
{
    int count = 0;
    for (const QntRegion* r = first; r && r->id > 0; r = r->next.get())
        if (r->pixelCount >= n)
            ++count;
    return count;
}

int VBlob::readImageScale(Img* image)
{
    if (!image)
        return squareRoot;
    ImgInfo info;
    image->getImgInfo(info);
    const Rational& r = info.scalePixel;
    if (r.present() && r.denominator != 0)
        scale = static_cast<double>(r.numerator) / r.denominator;
    else if (!r.present())
        scale = 1.0; // a file without the tag stores intensities as they are
    squareRoot = info.dataType == 2 ? 1 : 0;
    return squareRoot;
}

void VBlob::shiftBounds(std::int32_t dx, std::int32_t dy)
{
    left += dx;
    right += dx;
    top += dy;
    bottom += dy;
}

namespace {
// The counting table of this thread's object counts, all zero between uses.
std::uint32_t* countsTable()
{
    thread_local std::vector<std::uint32_t> bins(65536, 0u);
    return bins.data();
}

// Counts one run; extremes are found per run first (a loop the compiler vectorises) and their
// first positions looked up only when they can replace the ones kept. Runs come in row order, and
// the positions kept are those the walk back from the last run meets first: a run whose least
// value ties the least so far comes earlier in that walk, so it replaces the one kept (likewise
// the greatest); a value equal to the starting extreme is only taken once an extreme was met.
template <class T, std::uint32_t Top>
void countRun(const T* p, std::int32_t n, std::int32_t x0, std::int32_t row, std::uint32_t* bins,
              std::uint32_t& mn, std::uint32_t& mx, QntPoint& minAt, QntPoint& maxAt, bool& minMet,
              bool& maxMet)
{
    std::uint32_t lo = Top, hi = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t v = p[i];
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    for (std::int32_t i = 0; i < n; ++i)
        ++bins[p[i]];
    if (lo < mn || (lo == mn && minMet)) {
        mn = lo;
        minMet = true;
        std::int32_t i = 0;
        while (p[i] != lo)
            ++i;
        minAt = {x0 + i, row};
    }
    if (hi > mx || (hi == mx && maxMet)) {
        mx = hi;
        maxMet = true;
        std::int32_t i = 0;
        while (p[i] != hi)
            ++i;
        maxAt = {x0 + i, row};
    }
}
// The part of a run inside the image, [xs, xe); false when none of it is.
bool clipRun(const QntPixels& image, const QntRun& run, std::int32_t& xs, std::int32_t& xe)
{
    if (run.row < 0 || run.row >= image.height())
        return false;
    xs = std::max(run.xs, 0);
    xe = std::min(run.xe, image.width());
    return xs < xe;
}

} // namespace

QntValueCounts::QntValueCounts() : m_bins(countsTable()) { }

QntValueCounts::~QntValueCounts()
{
    if (m_greatest >= m_least)
        std::fill(m_bins + m_least, m_bins + m_greatest + 1, 0u);
}

void QntValueCounts::add(const QntPixels& image, const QntRun& run)
{
    std::int32_t xs = 0, xe = 0;
    if (!clipRun(image, run, xs, xe))
        return;
    if (image.bits() == 16)
        countRun<std::uint16_t, 65535u>(static_cast<const std::uint16_t*>(image.row(run.row)) + xs, xe - xs,
                                        xs, run.row, m_bins, m_least, m_greatest, m_leastAt, m_greatestAt,
                                        m_leastMet, m_greatestMet);
    else
        countRun<std::uint8_t, 255u>(static_cast<const std::uint8_t*>(image.row(run.row)) + xs, xe - xs, xs,
                                     run.row, m_bins, m_least, m_greatest, m_leastAt, m_greatestAt,
                                     m_leastMet, m_greatestMet);
}

namespace {
// The values of a run summed in 32-bit lanes (a block of 65,537 16-bit values cannot overflow
// them), which the compiler vectorises, and the blocks in 64 bits.
template <class T>
std::uint64_t sumRunPlain(const T* p, std::int32_t n)
{
    constexpr std::int32_t kBlock = 65537;
    std::uint64_t total = 0;
    for (std::int32_t b = 0; b < n; b += kBlock) {
        const std::int32_t m = std::min(kBlock, n - b);
        std::uint32_t s = 0;
        for (std::int32_t i = 0; i < m; ++i)
            s += p[b + i];
        total += s;
    }
    return total;
}

template <class T>
std::uint64_t sumRun(const T* p, std::int32_t n)
{
    return sumRunPlain(p, n);
}

#if defined(__SSE2__)
// 16-bit values moved into the signed range (v - 32768) and added in pairs by one multiply-add
// with ones: a third of the widening instructions of 32-bit lanes. A lane gains at most 65,536 in
// magnitude a step, so 16,384 steps of one accumulator stay inside 32 bits; the offsets are added
// back at the end. The sum is the same integer.
template <>
std::uint64_t sumRun(const std::uint16_t* p, std::int32_t n)
{
    constexpr std::int32_t kSteps = 16384;
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i ones = _mm_set1_epi16(1);
    std::int64_t total = 0;
    std::int32_t i = 0;
    while (n - i >= 16) {
        __m128i a = _mm_setzero_si128(), b = _mm_setzero_si128();
        const std::int32_t end = i + std::min((n - i) / 16, kSteps / 2) * 16;
        for (; i < end; i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            a = _mm_add_epi32(a, _mm_madd_epi16(_mm_xor_si128(x, flip), ones));
            b = _mm_add_epi32(b, _mm_madd_epi16(_mm_xor_si128(y, flip), ones));
        }
        alignas(16) std::int32_t lanes[8];
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes + 4), b);
        for (std::int32_t lane : lanes)
            total += lane;
    }
    total += static_cast<std::int64_t>(i) * 32768;
    return static_cast<std::uint64_t>(total) + sumRunPlain(p + i, n - i);
}
#endif

template <class T>
std::uint64_t sumSquaresRun(const T* p, std::int32_t n)
{
    std::uint64_t total = 0;
    for (std::int32_t i = 0; i < n; ++i)
        total += static_cast<std::uint64_t>(p[i]) * p[i];
    return total;
}
} // namespace

void QntValueSum::add(const QntPixels& image, const QntRun& run)
{
    std::int32_t xs = 0, xe = 0;
    if (!clipRun(image, run, xs, xe))
        return;
    const bool squares = image.squareRoot();
    // Runs come row after row, each a short piece of a long image row: the hardware sees no stream
    // in them, so the same piece two rows on is asked for while this one is summed.
    if (const std::int32_t ahead = run.row + 2; ahead < image.height()) {
        const auto* next = static_cast<const char*>(image.row(ahead)) + xs * (image.bits() / 8);
        const std::int32_t bytes = (xe - xs) * (image.bits() / 8);
        for (std::int32_t b = 0; b < bytes; b += 64)
            __builtin_prefetch(next + b);
    }
    if (image.bits() == 16) {
        const auto* p = static_cast<const std::uint16_t*>(image.row(run.row)) + xs;
        m_total += squares ? sumSquaresRun(p, xe - xs) : sumRun(p, xe - xs);
    } else {
        const auto* p = static_cast<const std::uint8_t*>(image.row(run.row)) + xs;
        m_total += squares ? sumSquaresRun(p, xe - xs) : sumRun(p, xe - xs);
    }
}

template <int Bits>
void VBlob::countPixels(const QntPixels& image, std::uint32_t* bins, std::uint32_t& lo, std::uint32_t& hi)
{
    constexpr std::uint32_t kTop = Bits == 8 ? 255u : 65535u;
    std::uint32_t mn = 65535, mx = 0;
    bool minMet = false, maxMet = false;
    if (!m_region)
        return;
    m_region->forEachRun([&](const QntRun& run) {
        const std::int32_t sy = run.row + originY;
        if (sy < 0 || sy >= image.height())
            return;
        const std::int32_t xs = std::max(run.xs, -originX);
        const std::int32_t xe = std::min(run.xe, image.width() - originX);
        if (xe <= xs)
            return;
        if (image.bits() == 16)
            countRun<std::uint16_t, kTop>(static_cast<const std::uint16_t*>(image.row(sy)) + xs + originX,
                                          xe - xs, xs, run.row, bins, mn, mx, minPosition, maxPosition,
                                          minMet, maxMet);
        else
            countRun<std::uint8_t, kTop>(static_cast<const std::uint8_t*>(image.row(sy)) + xs + originX,
                                         xe - xs, xs, run.row, bins, mn, mx, minPosition, maxPosition, minMet,
                                         maxMet);
    });
    lo = mn;
    hi = mx;
}

void VBlob::fillHistogram(const QntPixels& image, std::uint32_t* bins)
{
    std::fill(bins, bins + 65536, 0u);
    std::uint32_t lo = 0, hi = 0;
    if (image.bits() == 8)
        countPixels<8>(image, bins, lo, hi);
    else
        countPixels<16>(image, bins, lo, hi);
}

void VBlob::fillHistogram8(const QntPixels& image, std::uint32_t* bins)
{
    std::fill(bins, bins + 256, 0u);
    std::uint32_t lo = 0, hi = 0;
    countPixels<8>(image, bins, lo, hi);
}

int VBlob::computeStatistics(const QntValueCounts& counts)
{
    if (right - left < 1 || bottom - top < 1)
        return 0;
    if (counts.m_leastMet)
        minPosition = counts.m_leastAt;
    if (counts.m_greatestMet)
        maxPosition = counts.m_greatestAt;
    statisticsFromCounts(counts.bins(), counts.least(), counts.greatest());
    return 1;
}

int VBlob::computeSum(const QntValueSum& values)
{
    measures = QntMeasures::volumes;
    if (right - left < 1 || bottom - top < 1)
        return 0;
    // computeMoments adds x * count value by value in doubles: exact integers while the total is
    // within 2^53, so the one conversion here gives the same double.
    rawSum = static_cast<double>(values.total());
    sum = rawSum * scale;
    return 1;
}

void VBlob::statisticsFromCounts(const std::uint32_t* bins, std::uint32_t mn, std::uint32_t mx)
{
    std::uint32_t index = 0;
    if (mx >= mn) {
        const std::uint64_t half = (static_cast<std::uint64_t>(area) + 1) / 2;
        std::uint64_t running = 0;
        for (index = mn; index <= mx; ++index) {
            running += bins[index];
            if (running >= half)
                break;
        }
        index = std::min(index, mx);
    }
    const auto intensity = [&](double v) { return squareRoot ? v * v * scale : v * scale; };
    median = intensity(index);
    maxValue = intensity(mx);
    minValue = intensity(mn);
    minPosition.x += originX;
    minPosition.y += originY;
    maxPosition.x += originX;
    maxPosition.y += originY;
    imageCentroidX += originX;
    imageCentroidY += originY;
    if (mx >= mn)
        computeMoments(bins, mn, mx);
    else
        computeMoments(bins, 1, 0);
}

void VBlob::computeMoments(const std::uint32_t* bins, std::uint32_t lo, std::uint32_t hi)
{
    sumAboveBackground = 0;
    pixelsAboveBackground = 0;
    double n = 0;
    // Values above the background are compared signed and in the background's own unit: the
    // object-average value is an intensity, every other background a stored-value figure.
    const double threshold = std::trunc(background);
    const bool scaledUnit = backgroundMethod == CBgCorrectionSettings::kObjectAverage;
    for (std::uint32_t v = lo; v <= hi && hi >= lo; ++v) {
        const std::uint32_t c = bins[v];
        if (c == 0)
            continue;
        n += c;
        const double x =
            squareRoot ? static_cast<double>(static_cast<std::uint64_t>(v) * v) : static_cast<double>(v);
        rawSum += x * c;
        if ((scaledUnit ? x * scale : x) > threshold) {
            pixelsAboveBackground += c;
            sumAboveBackground += x * c;
        }
    }
    sum = rawSum * scale;
    if (n == 0)
        n = 1;
    average = rawSum / n;
    double squares = 0;
    for (std::uint32_t v = lo; v <= hi && hi >= lo; ++v) {
        const std::uint32_t c = bins[v];
        if (c == 0)
            continue;
        const double x =
            squareRoot ? static_cast<double>(static_cast<std::uint64_t>(v) * v) : static_cast<double>(v);
        squares += c * (x - average) * (x - average);
    }
    stdDev = std::sqrt(squares / n) * scale;
    average *= scale;
    sumAboveBackground *= scale;
}

void VBlob::setBackgroundName(int method)
{
    if (const char* text = bgMethodName(method))
        backgroundType = text;
}

void VBlob::setBackground(const QntBackground& b)
{
    setBackgroundName(b.method);
    backgroundMethod = b.method;
    if (b.method == CBgCorrectionSettings::kObjectAverage) {
        background = b.objectValue;
        return;
    }
    double v;
    if (b.method == CBgCorrectionSettings::kHistogramPeak) {
        // A strip without a peak answers -2: no background rather than a negative one.
        const std::int64_t peak = std::max<std::int32_t>(currentHistPeak(), 0);
        v = static_cast<double>(squareRoot ? peak * peak : peak);
    } else {
        v = b.localValue;
    }
    background = v;
    if ((b.method == CBgCorrectionSettings::kHistogramPeak ||
         b.method == CBgCorrectionSettings::kLocalMedian) &&
        v == 0 && squareRoot)
        background = 0.0005;
}

void VBlob::computeVolume(const QntBackground& b)
{
    if (b.method == CBgCorrectionSettings::kNone) {
        background = 0;
        volume = sum;
        sumAboveBackground = sum;
        pixelsAboveBackground = area;
        return;
    }
    const double bg = area * background;
    if (b.method == CBgCorrectionSettings::kObjectAverage) {
        volume = sum - bg;
        return;
    }
    volume = (rawSum - bg) * scale;
    background *= scale;
}

void VBlob::buildOutline(const QntRegion* region, std::int32_t ox, std::int32_t oy,
                         const QntPixels* labelImage)
{
    setOrigin(ox, oy);
    outline.clear();
    if (labelImage) {
        outline = traceOutline(*labelImage, 4095);
        for (QntPoint& p : outline) {
            p.x += ox;
            p.y += oy;
        }
        return;
    }
    if (!region)
        return;
    region->forEachRun([&](const QntRun& run) {
        outline.push_back({run.xs + ox, run.row + oy});
        outline.push_back({run.xe - 1 + ox, run.row + oy});
    });
}

std::uint32_t VBlob::labelAt(const QntPixels& labelImage, std::int32_t x, std::int32_t y)
{
    if (x < 1 || y < 1 || x >= labelImage.width() || y >= labelImage.height())
        return 0;
    return labelImage.at(x, y);
}

std::vector<QntPoint> VBlob::traceOutline(const QntPixels& labelImage, std::uint32_t label) const
{
    std::vector<QntPoint> corners;
    if (!labelImage.valid())
        return corners;
    std::int32_t x = static_cast<std::int32_t>(centroidX);
    const std::int32_t y = static_cast<std::int32_t>(centroidY);
    if (labelAt(labelImage, x, y) != label) {
        bool found = false;
        for (x = right - 2; x > left; --x)
            if (labelAt(labelImage, x, y) == label) {
                found = true;
                break;
            }
        if (!found)
            return corners;
    }
    while (x + 1 < labelImage.width() && labelAt(labelImage, x + 1, y) == label)
        ++x;
    const QntPoint start{x, y};
    corners.push_back(start);
    static constexpr std::int32_t kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static constexpr std::int32_t kDy[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    int d = 6;
    QntPoint p = start;
    // Every boundary step is taken at most once per direction; more means a broken label image.
    const std::int64_t limit = 4 * static_cast<std::int64_t>(labelImage.width()) * labelImage.height() + 8;
    for (std::int64_t steps = 0; steps < limit; ++steps) {
        if (p.x < 0 || p.y < 0 || p.x >= labelImage.width() || p.y >= labelImage.height())
            break;
        int chosen = (d + 4) % 8;
        for (int turn : {2, 0, 6}) {
            const int c = (d + turn) % 8;
            if (labelAt(labelImage, p.x + kDx[c], p.y + kDy[c]) == label) {
                chosen = c;
                break;
            }
        }
        if (chosen != d && !(p == start))
            corners.push_back(p);
        p = {p.x + kDx[chosen], p.y + kDy[chosen]};
        d = chosen;
        if (p == start)
            break;
    }
    return corners;
}

void VBlob::markChanged()
{
    if (name.empty() || name.back() != '*')
        name += " *";
}

int VBlob::onSize(TXSTATE, long cx, long cy)
{
    if (cx > 0 || cy > 0)
        markChanged();
    return 1;
}

int VBlob::onMove(TXSTATE, long x, long y)
{
    if (x > 0 || y > 0)
        markChanged();
    return 1;
}

int VBlob::onRename(TXSTATE state, Notifier* renamed)
{
    auto* object = dynamic_cast<MDrawObject*>(renamed);
    if (static_cast<int>(state) != 1 || !object)
        return 1;
    std::string key = MDrawObject::makeObjectKey(object);
    if (object->getType() == 1008)
        key += name.size() > 5 ? name.substr(name.size() - 5) : name;
    name = key;
    comment = object->getText();
    return 1;
}
