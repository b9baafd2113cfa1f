// Decimation.cpp -- working the band filter on fewer scans: the peak width of normalised data, decimating
// and restoring the resolution, and the spacing passes run as one.
#include <callkernel/PeakWidth.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <math/ZQXY.h>

#include <algorithm>
#include <cmath>

namespace seqfit {

// The result lands in approxPeakWidth, in scans; the callback lets each channel's trace measure
// its own count and width over the range and level it is handed.
void ZQCapSequen::determinePeakWidthForNormalizedData()
{
    approxPeakWidth = callkernel::typicalPeakWidth(
        signalStartPnt, signalEndPnt, numTraces, normalizedHeight, 0.5,
        [this](int c, int from, int to, double level, int& count, double& width) {
            traces[c].determinePeakWidthForNormalizedData(from, to, level, count, width);
        });
}

short ZQCapSequen::decimateData()
{
    // Returning 1 means nothing was changed, and undecimateData ignores a factor of 1.
    if (normalizedHeight <= 0.0)
        return 1;
    determinePeakWidthForNormalizedData();
    // A width of 40 scans gives factor 5; widths below 16 give 1 and leave the data at full
    // resolution.
    const int factor = approxPeakWidth < 1 ? 1 : std::max(approxPeakWidth / 8, 1);
    if (factor <= 1)
        return 1;
    for (int c = 0; c < numTraces; ++c) {
        traceanl::ZQTrace& x = traces[c];
        // Averaging in place works because block j starts at j * factor, never before j, so a
        // write cannot destroy samples a later block still needs. Blocks are aligned to scan 0, so
        // the first may take in samples before the signal start.
        for (int j = signalStartPnt / factor; j <= signalEndPnt / factor; ++j) {
            // A last block that reaches past the trace averages the samples it has.
            double sum = 0.0;
            int n = 0;
            for (int i = j * factor; i < j * factor + factor && i < numData; ++i, ++n)
                sum += x[i];
            if (n > 0 && j < numData)
                x[j] = sum / n;
        }
    }
    samplingRate /= factor;
    for (int c = 0; c < numTraces; ++c)
        traces[c].setSampleRate(traces[c].getSampleRate() / factor);
    ZQCap::setSignalStartPnt(signalStartPnt / factor);
    setSignalEndPnt(signalEndPnt / factor);
    approxPeakWidth /= factor;
    seqEndPnt /= factor;
    return static_cast<short>(factor);
}

void ZQCapSequen::undecimateData(short factor)
{
    const int start = signalStartPnt;
    const int n = signalEndPnt + 1 - start;
    if (factor <= 1 || n <= 5)
        return;
    // A decimated value is put back at the middle of its block: offset 2 for factor 5, offset 1
    // for factor 4.
    const int half = (factor - 1) / 2;
    for (int c = 0; c < numTraces; ++c) {
        traceanl::ZQTrace& x = traces[c];
        ZQXY table(n);
        for (int i = 0; i < n; ++i) {
            table.x(i) = i;
            table.y(i) = start + i < numData ? x[start + i] : 0.0;
        }
        // Written from the end: every decimated sample is read from the table, never from the
        // trace being rewritten.
        for (int i = n - 1; i >= 0; --i) {
            // With start 20, factor 5 and i = 3, the block covers scans 115 to 119.
            const long base = static_cast<long>(i + start) * factor;
            auto write = [&](long s, double v) {
                if (s >= 0 && s < numData)
                    x[static_cast<int>(s)] = v;
            };
            // Zero samples stay a flat zero block, so interpolation cannot fill the gaps between
            // events.
            if (table.y(i) <= 0.0) {
                for (int k = 0; k < factor; ++k)
                    write(base + k, 0.0);
                continue;
            }
            // Five table points centred on i, shifted inward at the ends: for n = 10, i = 0 starts
            // at 0, i = 5 at 3 and i = 9 at 5.
            const int from = i <= n - 3 ? std::max(i - 2, 0) : n - 5;
            for (int k = 0; k < factor; ++k) {
                if (k == half) {
                    write(base + k, table.y(i));
                    continue;
                }
                double y = 0.0, dy = 0.0;
                table.polynomInterpolat(i + static_cast<double>(k - half) / factor, y, dy, from, 5);
                // The polynomial can swing below zero beside a steep flank, hence the clamp.
                write(base + k, y > 0.0 ? y : 0.0);
            }
        }
    }
    approxPeakWidth *= factor;
    ZQCap::setSignalStartPnt(start * factor);
    // The end becomes the last scan of its block. With factor 5, an original range of 103 to 497
    // was decimated to 20 to 99 and returns as 100 to 499, slightly wider.
    const int end = std::min((signalEndPnt + 1) * factor - 1, numData - 1);
    ZQCap::setSignalEndPnt(end);
    seqEndPnt = std::min((seqEndPnt + 1) * factor - 1, end);
    samplingRate *= factor;
    for (int c = 0; c < numTraces; ++c)
        traces[c].setSampleRate(traces[c].getSampleRate() * factor);
}

// The order of the passes matters, since each works on what the earlier ones left; the result is
// the sum of their return values.
int ZQCapSequen::spacingFilter()
{
    int changed = undoOverdoOfsplitMultiPeakEvents();
    changed += splitCamel();
    changed += deLowOverlappingBands(0.40000001 * normalizedHeight, 1);
    changed += removeNoisePeaks();
    changed += removeSidelobes();
    changed += healSplitSingleBand();
    changed += mergeTwoPeaks();
    changed += splitMultiPeakEventsUsingSpacing();
    changed += splitShoulder();
    changed += removeMiddleOfTripplet();
    return changed;
}

} // namespace seqfit
