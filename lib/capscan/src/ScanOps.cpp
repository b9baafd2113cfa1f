// ScanOps.cpp -- line operations on 16-bit stroke profiles.
#include "ScanOps.h"

#include <algorithm>
#include <cmath>

#include <math/ZQdbAry.h>

namespace capscan::ops {

namespace {
// Callers return early when n is 0, because the index 0 given for an empty line is not a valid
// one.
int clampIndex(int i, int n)
{
    return std::clamp(i, 0, std::max(0, n - 1));
}
} // namespace

// The line operations of the numerics library work on wrapped buffers; ranges are clipped to the
// line here because those operations do not check them.
namespace {
ZQunAry wrap(std::span<const std::uint16_t> x)
{
    // Wrapping only: the operations used here read the buffer and never free it.
    return ZQunAry(static_cast<int>(x.size()), const_cast<unsigned short*>(x.data()));
}
} // namespace

// The ends may come in either order and may lie outside the line. A range wholly outside shrinks
// to the nearest border pixel.
int centroid(std::span<const std::uint16_t> x, int from, int to)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return from;
    const int a = clampIndex(std::min(from, to), n), b = clampIndex(std::max(from, to), n);
    return wrap(x).centroid(a, b);
}

int centroidClipped(std::span<const std::uint16_t> x, int from, int to, int clip)
{
    const int n = static_cast<int>(x.size());
    if (n == 0)
        return from;
    // The limits are clamped here as well because the loop below indexes the copy directly. Only
    // this range is clipped, since the centroid weighs nothing outside it.
    const int a = clampIndex(std::min(from, to), n), b = clampIndex(std::max(from, to), n);
    // The clipped weights go through the same centroid as the plain ones.
    std::vector<std::uint16_t> clipped(x.begin(), x.end());
    const auto top = static_cast<std::uint16_t>(std::clamp(clip, 0, 65535));
    for (int k = a; k <= b; ++k)
        clipped[k] = std::min(clipped[k], top);
    return centroid(clipped, a, b);
}

void stackChannels(const std::uint16_t* samples, int count, int channels, std::span<std::uint16_t> out)
{
    channels = std::max(channels, 1);
    // An incomplete last pixel is dropped: 9 samples of 2 channels give 4 pixels.
    const int P = std::min(std::max(count, 0) / channels, static_cast<int>(out.size()));
    // Every stroke of every direction passes here: the samples and the line are read in place.
    std::uint16_t* line = out.data();
    for (int i = 0; i < P; ++i) {
        const std::uint16_t* at = samples + static_cast<std::ptrdiff_t>(i) * channels;
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
            const double back = static_cast<double>(c) / channels;
            const double x = at[c];
            double term;
            if (i == 0) {
                // Pixel 0 has no pixel before it, so the slope towards pixel 1 is extended
                // backwards: with 2 channels, values 100 then 120 in channel 1 give 100 - 20 * 0.5
                // = 90. A line of one pixel keeps its value.
                term = P > 1 ? x - (static_cast<double>(at[channels + c]) - x) * back : x;
                if (term <= 0)
                    continue;
            } else {
                // Linear interpolation between this pixel and the one before in the same channel:
                // 100 then 120 at half a pixel back gives 110.
                term = x - (x - static_cast<double>(at[c - channels])) * back;
            }
            sum += term;
        }
        line[i] = static_cast<std::uint16_t>(sum < 0.0 ? 0.0 : (sum > 65535.0 ? 65535.0 : sum));
    }
    std::fill(out.begin() + P, out.end(), std::uint16_t{0});
}

void smoothing(std::vector<std::uint16_t>& x, int w)
{
    if (x.empty())
        return;
    // The wrapper works on the vector's own buffer, so x changes in place.
    ZQunAry line(static_cast<int>(x.size()), x.data());
    line.smoothing(w);
}

std::vector<int> gatherNoisePeaks(std::span<const std::uint16_t> line, int m, int d, int ceiling)
{
    const int n = static_cast<int>(line.size());
    std::vector<int> peaks;
    // The bounds keep both neighbours inside the line even when m is 0.
    for (int x = std::max(m, 1); x <= n - m - 1 && x + 1 < n; ++x) {
        const int v = line[x];
        // Both comparisons are strict, so a plateau of equal values gives no peak.
        if (v >= ceiling || v <= line[x - 1] || v <= line[x + 1])
            continue;
        bool clear = true;
        for (int y = std::max(0, x - d); y <= std::min(n - 1, x + d) && clear; ++y)
            if (line[y] > ceiling)
                clear = false;
        if (clear)
            peaks.push_back(v);
    }
    return peaks;
}

std::vector<int> noisePeakBins(const std::vector<int>& peaks, int V)
{
    const int B = std::min(10, static_cast<int>(peaks.size()));
    std::vector<int> bins(std::max(B, 0), 0);
    if (B == 0 || V <= 0)
        return bins;
    // With B = 10 and V = 100, value 100 falls in bin 0 and value 35 in bin 6 (10 - 3.5,
    // truncated). The clamp brings a result of 10 back into the last bin.
    for (int v : peaks)
        bins[std::clamp(itrunc(B - static_cast<double>(v) * B / V), 0, B - 1)]++;
    return bins;
}

int noiseBin(const std::vector<int>& bins, int total)
{
    const int need = itrunc(total * 0.15);
    int running = 0;
    for (int j = 0; j < static_cast<int>(bins.size()); ++j) {
        running += bins[j];
        // For 30 peaks need is 4, so the bin that brings the count to 5 is taken. With 6 peaks or
        // fewer need is 0, which gives the first bin that is not empty.
        if (running > need)
            return j;
    }
    return std::max(0, static_cast<int>(bins.size()) - 1);
}

int baselineFromMinima(const std::vector<int>& minima, int k)
{
    const int K = std::min(static_cast<int>(minima.size()) / 2, k);
    if (K <= 0)
        return 0;
    std::vector<int> kept(minima.begin(), minima.begin() + K);
    // The kept values end as the K smallest, so their maximum is the K-th smallest. For 9, 4, 7,
    // 2, 5, 8 and k = 3, 2 replaces 9, 5 replaces 7, 8 changes nothing, and the result is 5.
    for (std::size_t i = K; i < minima.size(); ++i) {
        auto largest = std::max_element(kept.begin(), kept.end());
        if (minima[i] < *largest)
            *largest = minima[i];
    }
    return *std::max_element(kept.begin(), kept.end());
}

int detectSignal(std::span<const std::uint16_t> line, int start, int span, int thr, int dir, int pitch,
                 int noise)
{
    const int n = static_cast<int>(line.size());
    const int maxRun = itrunc(pitch * 0.5);
    auto inside = [n](int q) { return q >= 0 && q < n; };
    // i is the distance from start in either direction, and it carries on across passed-over
    // spikes, so span limits the whole search.
    int i = 0;
    while (i < span) {
        int x = -1;
        for (; i < span; ++i) {
            const int q = start + i * dir;
            if (!inside(q))
                return -1;
            if (line[q] > thr) {
                x = q;
                break;
            }
        }
        if (x < 0)
            return -1;
        int stay = 0;
        while (stay < maxRun && inside(x + stay * dir) && line[x + stay * dir] >= thr)
            ++stay;
        // A run this long is accepted as an edge at once: for pitch 10 that takes 2 pixels, and
        // counting stops at 5.
        if (stay >= pitch * 0.15)
            return x;
        int dark = 0;
        double sum = 0;
        int q = x + stay * dir;
        while (dark < maxRun && inside(q) && line[q] < thr) {
            sum += line[q];
            ++dark;
            q += dir;
        }
        // The length test comes first and keeps the division from seeing dark = 0. A short run
        // whose dark stretch is too short or too bright still counts as the edge.
        if (dark > pitch * 0.15 && sum / dark < 2.5 * noise) {
            // The search resumes at the first pixel after the dark run. As dark is above 0 here, i
            // grows each time and the loop ends.
            i = std::abs(q - start);
            continue;
        }
        return x;
    }
    return -1;
}

int findNthDeepestMin(std::span<const std::uint16_t> x, int from, int to, int nth)
{
    const int n = static_cast<int>(x.size());
    from = std::max(from, 0);
    to = std::min(to, n - 1);
    // A strict minimum needs a pixel on both sides, so the clipped range must span at least three.
    if (nth < 1 || to - from < 2)
        return 0;
    return wrap(x).findNthDeepestMin(from, to, nth);
}

double correlatnCoef(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int s,
                     int otherBase, int base)
{
    // The library call gets other as a bare pointer without its length, so the sizes must match
    // beforehand.
    if (x.size() != other.size() || x.empty())
        return 0.0;
    return wrap(x).correlatnCoef(other.data(), s, otherBase, base);
}

int optimalSmallShifting(std::span<const std::uint16_t> x, std::span<const std::uint16_t> other, int m,
                         double leastCorrelation, int otherBase, int base)
{
    if (x.size() != other.size() || x.empty())
        return m + 1;
    return wrap(x).optimalSmallShifting(other.data(), m, leastCorrelation, otherBase, base);
}

int maxPnt2ndDeriv(std::span<const double> x, int c)
{
    if (x.empty())
        return 1;
    return ZQdbAry(static_cast<int>(x.size()), const_cast<double*>(x.data())).maxPnt2ndDeriv(c);
}

} // namespace capscan::ops
