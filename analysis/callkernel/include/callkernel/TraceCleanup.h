// TraceCleanup.h -- one channel's clean-ups both generations run alike: shallow dips lifted, and
// the fall after an anomalously high peak near the start.
#pragma once

#include <algorithm>

namespace callkernel {

/// Lifts each local minimum of start + 1..end - 1 that lies below a tenth of top (the highest
/// sample of the signal range) to just under the mean of its neighbours, left to right, so a lifted
/// sample is the neighbour of the next. x[i] reads and writes sample i.
template <class Samples>
void smoothDips(Samples& x, int start, int end, double top)
{
    const double lim = 0.1 * top;
    for (int i = start + 1; i <= end - 1; ++i)
        if (x[i] < lim && x[i] < x[i + 1] && x[i] < x[i - 1])
            x[i] = (x[i - 1] + x[i + 1]) * 0.475;
}

/// Where the signal stops falling after an anomalously high peak in the first 30 seconds: the
/// latest scan of that window above 2.5 times the highest sample of the rest of the first half,
/// then on while the samples fall (to end at the most). start when there is no such peak or the
/// signal is shorter than forty such windows. at(s) reads sample s.
template <class At>
int fallAfterHighPeakAtStart(int start, int end, double sampleRate, At at)
{
    const int w = static_cast<int>(sampleRate * 30.0);
    const int mid = start + (end - start) / 2;
    if (mid < start + 20 * w)
        return start;
    double top = at(start + w + 1);
    for (int i = start + w + 2; i <= mid; ++i)
        top = std::max(top, at(i));
    const double lim = 2.5000001 * top;
    int p = start + w;
    while (p >= start && !(at(p) > lim))
        --p;
    if (p < start)
        return start;
    while (at(p + 1) < at(p) && p < end)
        ++p;
    return p;
}

/// The start after anomalously high peaks at the start of the run: the latest of start and every
/// channel's fall(c) (fallAfterHighPeakAtStart on channel c).
template <class Fall>
int latestFallAfterHighPeaks(int numChannels, int start, Fall fall)
{
    int latest = start;
    for (int c = 0; c < numChannels; ++c)
        latest = std::max(latest, fall(c));
    return latest;
}

} // namespace callkernel
