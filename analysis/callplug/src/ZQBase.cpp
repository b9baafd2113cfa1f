// ZQBase.cpp -- a called base: letters, spacing measures, splitting and dropping candidate peaks.
#include <callplug/adapter/ZQBase.h>

#include <callkernel/BaseLetter.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace callplug {

// Holds a called base's candidate peaks with their probabilities, and derives its letter, its
// spacing and its ties to the neighbouring bases. A lone peak lives in the object itself, several
// live in two arrays, and peakAt and probabilityAt point to whichever store is in use. The
// pointers must therefore be set again whenever the store changes. ZQBaseList maintains the left
// and right links that the spacing and sharing tests follow.
bool ZQBase::isAmbiguious() const
{
    return numPeaks != 1 || getTraceCode(0) > 3;
}

ZQBase* ZQBase::pnterToNext(int dir) const
{
    return dir == -1 ? left : dir == 1 ? right : nullptr;
}

char ZQBase::getNucleotideCode(const char* baseOrder) const
{
    // The order sits in a four-slot buffer, so a short one reads its '\0' padding as the letter.
    const std::string_view order =
        baseOrder ? std::string_view(baseOrder, std::find(baseOrder, baseOrder + 4, '\0'))
                  : std::string_view{};
    std::array<int, 4> codes{};
    // codes has four places, so peaks beyond the fourth do not take part in the letter.
    const int n = std::clamp(numPeaks, 0, static_cast<int>(codes.size()));
    for (int j = 0; j < n; ++j)
        codes[static_cast<std::size_t>(j)] = getTraceCode(j);
    return callkernel::baseLetter(std::span(codes.data(), static_cast<std::size_t>(n)), order,
                                  {.fourSlotPadding = baseOrder != nullptr});
}

void ZQBase::holdInSelf()
{
    peaks.clear();
    probabilities.clear();
    peakAt = &onePeak;
    probabilityAt = &oneProbability;
}

void ZQBase::holdInArrays()
{
    peakAt = peaks.data();
    probabilityAt = probabilities.data();
}

void ZQBase::creatNew(int n, const ZQPeakSequen* p, const double* probs)
{
    numPeaks = std::max(n, 0);
    if (numPeaks <= 1) {
        // Copied before the arrays are cleared: p may point into them.
        if (numPeaks == 1) {
            onePeak = p[0];
            oneProbability = probs[0];
        }
        holdInSelf();
        return;
    }
    peaks.assign(p, p + numPeaks);
    probabilities.assign(probs, probs + numPeaks);
    holdInArrays();
}

double ZQBase::getAveInterval() const
{
    // Between two neighbours this is half their distance: at 100 and 120 it gives 10 wherever this
    // base lies. At an end of the list the one existing gap is used.
    if (left && right)
        return (right->getLocatn(0) - left->getLocatn(0)) * 0.5;
    if (left)
        return getLocatn(0) - left->getLocatn(0);
    if (right)
        return right->getLocatn(0) - getLocatn(0);
    return 0.0;
}

double ZQBase::getSpcAsymmetryIndex() const
{
    if (!left || !right)
        return 0.0;
    const double dR = right->getLocatn(0) - getLocatn(0);
    const double dL = getLocatn(0) - left->getLocatn(0);
    const double hi = std::max(dR, dL);
    const double lo = std::min(dR, dL);
    // Gaps of 12 and 8 give 4 / 12, about 0.33. Bases all at one location would divide by zero,
    // hence the check.
    return hi <= 0 ? 0.0 : (hi - lo) / hi;
}

ZQBase* ZQBase::split()
{
    if (numPeaks != 1 || getTraceCode(0) > 3)
        return nullptr;
    std::unique_ptr<ZQPeakSequen> half(peakAt[0].split());
    if (!half)
        return nullptr;
    // Not linked into a list here; the caller owns it.
    auto* b = new ZQBase;
    const double one = 1.0;
    b->creatNew(1, half.get(), &one);
    b->confidence = confidence;
    return b;
}

void ZQBase::removeAmbiguityPeak(int j)
{
    if (numPeaks < 2 || j < 0 || j >= numPeaks)
        return;
    peaks.erase(peaks.begin() + j);
    probabilities.erase(probabilities.begin() + j);
    holdInArrays();
    --numPeaks;
    // The remaining probabilities are scaled back to a sum of 1: dropping the first of 0.5, 0.3
    // and 0.2 leaves 0.6 and 0.4. A last remaining peak stays in the arrays.
    double sum = 0.0;
    for (double p : probabilities)
        sum += p;
    if (sum != 0)
        for (double& p : probabilities)
            p /= sum;
}

bool ZQBase::findPeak(const ZQBandEvent& e, int& j) const
{
    for (j = 0; j < numPeaks; ++j)
        if (getTraceCode(j) == e.getChnlID() && getStartPnt(j) == e.getStartScan() &&
            getEndPnt(j) == e.getEndScan())
            return true;
    // j doubles as the result: the matching index on success, -1 otherwise.
    j = -1;
    return false;
}

bool ZQBase::sharesPeakWithNeighbour() const
{
    if (numPeaks != 1)
        return false; // without a peak there is nothing to share
    for (const ZQBase* n : {left, right})
        if (n && n->numPeaks == 1 && n->getTraceCode(0) == getTraceCode(0) &&
            n->getStartPnt(0) == getStartPnt(0) && n->getEndPnt(0) == getEndPnt(0))
            return true;
    return false;
}

ZQBase* ZQBase::nextDistinctBase() const
{
    for (ZQBase* b = right; b; b = b->right)
        if (!b->sharesPeakWithNeighbour())
            return b;
    return nullptr;
}

// Counts links to the right from other to this base. Zero can mean the same base, a null pointer,
// or that this base does not lie to the right of other.
int ZQBase::stepsFrom(const ZQBase* other) const
{
    if (!other || other == this)
        return 0;
    int steps = 0;
    for (const ZQBase* b = other; b; b = b->right, ++steps)
        if (b == this)
            return steps;
    return 0;
}

} // namespace callplug
