// QntBackground.cpp -- histogram peak, local backgrounds and the peak cache.
#include "quant/QntBackground.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {
// One process-wide record of lane peaks: each entry pairs a lane centre with its peak, and only
// the first count entries are valid. It starts stale, so the first lookup empties it.
struct PeakCache {
    bool stale = true;
    // About 500 lanes: more than any gel holds. A full cache still hands out computed values.
    std::array<std::pair<std::int32_t, std::int32_t>, 500> entries{};
    std::size_t count = 0;
    std::int32_t current = 0;
};
PeakCache& cache()
{
    static PeakCache c;
    return c;
}
} // namespace

std::int32_t currentHistPeak()
{
    return cache().current;
}
void setCurrentHistPeak(std::int32_t value)
{
    cache().current = value;
}
void resetHistPeakCache()
{
    cache().count = 0;
    cache().current = 0;
    cache().stale = false;
}
void setHistPeakCacheStale()
{
    cache().stale = true;
}

// Returns true when the caller must compute the peak itself, and false on a hit, which has already
// made the cached peak the current one.
bool findHistPeakInCache(std::int32_t xMin, std::int32_t xMax)
{
    PeakCache& c = cache();
    if (c.stale) {
        resetHistPeakCache();
        return true;
    }
    // The range is widened by a sixteenth of its width on both sides: for 100 to 420, t is 20 and
    // a stored centre from 80 to 440 matches. The earliest stored match wins.
    const std::int64_t t = std::llabs(static_cast<std::int64_t>(xMax) - xMin) >> 4;
    for (std::size_t i = 0; i < c.count; ++i) {
        const std::int64_t centre = c.entries[i].first;
        if (xMin - t <= centre && centre <= xMax + t) {
            c.current = c.entries[i].second;
            return false;
        }
    }
    return true;
}

// Stores whatever peak is current, so the peak of this lane has to be set before the call.
void appendHistPeak(std::int32_t centre)
{
    PeakCache& c = cache();
    if (c.count < c.entries.size())
        c.entries[c.count++] = {centre, c.current};
}

int QntBackground::histogramPeak(const QntPixels& image)
{
    const std::size_t n = image.bits() == 8 ? 256 : 65536;
    std::vector<std::uint32_t> table(n, 0u);
    QntLabeler counter(image.width(), image.height());
    counter.setSource(&image);
    counter.setRect(rect.left, rect.top, rect.right, rect.bottom);
    counter.histogram16(table);
    // The two highest values are saturation and never the background.
    std::int64_t top = static_cast<std::int64_t>(n) - 3;
    while (top > 0 && table[static_cast<std::size_t>(top)] == 0)
        --top;
    int peak = -2;
    std::uint32_t best = 0;
    // The highest occupied value is itself left out, and on equal counts the lowest value wins.
    // With nothing occupied below top, peak stays -2.
    for (std::int64_t v = 0; v < top; ++v) {
        if (table[static_cast<std::size_t>(v)] > best) {
            best = table[static_cast<std::size_t>(v)];
            peak = static_cast<int>(v);
        }
    }
    setCurrentHistPeak(peak);
    return peak;
}

int QntBackground::localBackground(const QntPixels& image, const std::vector<QntPoint>& points, int mode)
{
    std::vector<std::uint32_t> values;
    values.reserve(points.size());
    for (const QntPoint& p : points)
        if (p.x >= 0 && p.y >= 0 && p.x < image.width() && p.y < image.height())
            values.push_back(image.at(p.x, p.y));
    if (values.size() < 3) {
        std::fputs("Local Background correction error\n", stdout);
        localValue = 0;
        return 1;
    }
    if (mode == 0) {
        // For an even count this is the upper median: of four values, the third smallest. Squaring
        // afterwards is enough, since it keeps the order of unsigned values.
        const std::size_t mid = values.size() / 2;
        std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(mid), values.end());
        std::int64_t v = values[mid];
        if (squareRoot)
            v *= v;
        localValue = v;
    } else {
        // Square-root samples are squared before averaging: 2, 4 and 6 give 56 / 3, cut to 18, not
        // the 16 of a squared mean.
        double total = 0;
        for (std::uint32_t v : values)
            total += squareRoot ? static_cast<double>(v) * v : static_cast<double>(v);
        localValue = static_cast<std::int64_t>(total / static_cast<double>(values.size()));
    }
    return 1;
}
