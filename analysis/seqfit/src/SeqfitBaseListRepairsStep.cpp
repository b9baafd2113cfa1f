// SeqfitBaseListRepairsStep.cpp -- the walks that repair the called bases against their neighbours and the
// read's trends: the caller kernel's, and the null-base replacement that is this caller's own.
#include "SeqfitKernelHost.h"

#include <seqfit/adapter/ZQBase.h>
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>

namespace seqfit {

namespace {

// Repairs the called base list in place, by splitting, replacing and removing bases, and starts
// the calling itself. Walks shared with other callers run in callkernel, which reaches this object
// through a SeqfitKernelHost; the two walks written out here compare a base with its direct
// neighbours. Both change the list while walking it, so they read the right neighbour before any
// split or removal.
double loc(const ZQBase* b)
{
    return b->getLocatn(0);
}
int code(const ZQBase* b)
{
    return b->getTraceCode(0);
}
bool ambiguous(const ZQBase* b)
{
    return b->isAmbiguious() != 0;
}

} // namespace

void ZQCapSequen::fillGaps()
{
    SeqfitKernelHost host{*this};
    callkernel::fillGaps(host, baseList);
}

void ZQCapSequen::splitLargeBase()
{
    SeqfitKernelHost host{*this};
    callkernel::splitLargeBase(host, baseList);
}

void ZQCapSequen::removeSplitBase()
{
    SeqfitKernelHost host{*this};
    callkernel::removeSplitBase(host, baseList);
}

// Replaces a null base (code 4) by splitting the neighbour whose edge lies much closer to it than
// the other's. With prev at 100 ending at 108, the null base at 110 and next starting at 117, gL
// is 2 and gR is 7; 2 is below 0.7 * 7 and below 0.3 * 10, so prev is split.
void ZQCapSequen::replaceNullBase()
{
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool replaced = false;
        if (code(b) == 4 && prev && next && !ambiguous(prev) && !ambiguous(next)) {
            const double dPrev = loc(b) - loc(prev), dNext = loc(next) - loc(b);
            const double gL = std::max(0.0, loc(b) - prev->getEndPnt(0));
            const double gR = std::max(0.0, next->getStartPnt(0) - loc(b));
            if (gL < 0.70000001 * gR && gL < 0.30000001 * dPrev)
                replaced = baseList.split(prev) != 0;
            else if (gR < 0.70000001 * gL && gR < 0.30000001 * dNext)
                replaced = baseList.split(next) != 0;
            // The null base goes only once the split has succeeded; otherwise the list would lose
            // a position.
            if (replaced)
                baseList.remove(b);
        }
        // b no longer exists after a replacement, so the walk resumes beyond next, which is not
        // tested itself in this pass.
        if (replaced) {
            prev = next;
            b = next->pnterToRight();
        } else {
            prev = b;
            b = next;
        }
    }
}

void ZQCapSequen::checkTripplet()
{
    SeqfitKernelHost host{*this};
    callkernel::checkTripplet(host, baseList);
}

void ZQCapSequen::splitHighPeakBase()
{
    // Relative heights need a reference height; before normalisation there is none.
    if (!(normalizedHeight > 0))
        return;
    const double nH = normalizedHeight;
    ZQBase* prev = nullptr;
    for (ZQBase* b = baseList.getPntLeft(); b;) {
        ZQBase* next = b->pnterToRight();
        bool split = false;
        const double h = b->getHeight(0) / nH;
        if (b->getNumPeaks() == 1 && code(b) < 4 && h > 1.65) {
            // A neighbour with the same code vetoes the split.
            bool ok = !(prev && code(prev) == code(b)) && !(next && code(next) == code(b));
            if (ok && prev && next && mobilShift) {
                // With neighbours less than 2.2 intervals apart there is little room for another
                // base, so if both are also of good height, the peak must reach about 1.9 instead
                // of 1.65. At an interval of 10 and neighbours 20 apart, a height of 1.7 stays
                // whole.
                const double I = intervalAt(loc(b));
                if ((loc(next) - loc(prev)) / I < 2.2 &&
                    std::min(prev->getHeight(0), next->getHeight(0)) / nH > 0.900000001)
                    ok = h >= 1.900000001;
            }
            if (ok)
                split = baseList.split(b) != 0;
        }
        prev = split ? b->pnterToRight() : b;
        // Going on at the old right neighbour keeps b from being split twice in one pass.
        b = next;
    }
}

void ZQCapSequen::removeNullBase()
{
    SeqfitKernelHost host{*this};
    callkernel::removeNullBase(host, baseList);
}

double ZQCapSequen::callBase()
{
    // Calling reads the traces and never writes them.
    const WalkIndexScope indexed(*this);
    SeqfitKernelHost host{*this};
    return callkernel::callBases(host, baseList);
}

} // namespace seqfit
