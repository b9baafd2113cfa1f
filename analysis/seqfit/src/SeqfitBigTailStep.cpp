// SeqfitBigTailStep.cpp -- the ends of the run: a raised plateau at the end, whole humps at the beginning.
#include <seqfit/adapter/ZQCapSequen.h>

#include <callkernel/BigTail.h>

#include <algorithm>

namespace seqfit {

void ZQCapSequen::deBigTail()
{
    const auto end = callkernel::endBeforeBigTail(
        numTraces, signalStartPnt, signalEndPnt, numData, samplingRate,
        callkernel::BigTailBlocks{.blockIsWindow = true},
        [this](int c, int from, int to, int minLength, int block, int& a, int& b) {
            return traces[c].detectBigTail(from, to, minLength, block, 1.000000000001, a, b) != 0;
        });
    if (end)
        setSignalEndPnt(*end);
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
