// BigTail.cpp -- the ends of the run: a raised plateau at the end, whole humps at the beginning.
#include <seqfit/ZQCapSequen.h>

#include <algorithm>

namespace seqfit {

void ZQCapSequen::deBigTail()
{
    const int from = signalStartPnt + static_cast<int>((signalEndPnt - signalStartPnt) * 0.500000001);
    const int to = signalEndPnt;
    int window = static_cast<int>(100.0 * samplingRate);
    if (numData * 0.01000001 > window)
        window = static_cast<int>(numData * 0.01000001);
    const int minLength = static_cast<int>(window * 0.40000001);
    if (window <= 0 || numTraces < 1)
        return;
    int s1 = 0, s2 = 0, e1 = 0, e2 = 0;
    for (int c = 0; c < numTraces; ++c) {
        int start = 0, end = 0;
        // The window is the block length, minLength the shortest tail.
        if (!traces[c].detectBigTail(from, to, minLength, window, 1.000000000001, start, end))
            return;
        s1 = c == 0 ? start : std::min(s1, start);
        s2 = c == 0 ? start : std::max(s2, start);
        e1 = c == 0 ? end : std::min(e1, end);
        e2 = c == 0 ? end : std::max(e2, end);
    }
    const int L = e1 - s2;
    if (0.2000001 * L > s2 - s1 && 0.2000001 * L > e2 - e1)
        setSignalEndPnt(s1);
}

void ZQCapSequen::cutPeaksAtBegining(int numPeaks, double /*ignored*/)
{
    int newStart = signalStartPnt;
    const int S = std::max(signalStartPnt, 0);
    const int E = std::min(signalEndPnt, numData - 1);
    for (int c = 0; c < numTraces; ++c) {
        double top = sample(c, S);
        for (int s = S; s <= E; ++s)
            top = std::max(top, sample(c, s));
        const double level = 0.5000001 * top;
        int s = S;
        // A hump counts only when it rises and falls through the level before the signal end.
        for (int k = 0; k < numPeaks; ++k) {
            while (s < E && sample(c, s) < level)
                ++s;
            if (s >= E)
                break;
            while (s < E && sample(c, s) > level)
                ++s;
            if (s >= E)
                break;
            newStart = std::max(newStart, s);
        }
    }
    ZQCap::setSignalStartPnt(newStart);
}

} // namespace seqfit
