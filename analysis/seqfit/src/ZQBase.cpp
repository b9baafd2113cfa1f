// ZQBase.cpp -- one called base: candidates, ambiguity letters, interval measures and the split of a wide peak.
#include <seqfit/adapter/ZQBase.h>

#include <callkernel/BaseLetter.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>
#include <span>
#include <string_view>

namespace seqfit {

// Rebuilds the candidates from peaks paired by index with their probabilities, ordered from most
// to least likely; surplus entries in the longer span are ignored. Confidence is reset and both
// neighbour links are cleared, so the base must be linked again afterwards.
void ZQBase::creatNew(std::span<const ZQPeakSequen> in, std::span<const double> probs)
{
    const std::size_t n = std::min(in.size(), probs.size());
    candidates.clear();
    auto take = [&](std::size_t i) {
        // Written as a negated comparison so that a NaN probability is refused too.
        if (!(probs[i] >= 0.05))
            return false;
        candidates.push_back({in[i], probs[i]});
        return true;
    };
    if (n == 1) {
        // Most bases have one candidate: nothing to order.
        take(0);
    } else {
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), std::size_t{0});
        // Equal probabilities keep their input order. For 0.03, 0.6 and 0.37 the order is 1, 2, 0,
        // and the loop below stops at 0.03 because whatever follows cannot be higher.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return probs[a] > probs[b]; });
        for (std::size_t i : order)
            if (!take(i))
                break;
    }
    numPeaks = static_cast<int>(candidates.size());
    confidence = -1.0;
    pntLeft = pntRight = nullptr;
}

// Like the getters below, this answers a missing candidate with zero. Zero is also an ordinary
// trace code, so callers that must tell the two apart need another check.
int ZQBase::getTraceCode(int i) const
{
    return has(i) ? peak(i).getTraceCode() : 0;
}
double ZQBase::getHeight(int i) const
{
    return has(i) ? peak(i).getHeight() : 0.0;
}
double ZQBase::getSigma(int i) const
{
    return has(i) ? peak(i).getSigma() : 0.0;
}
double ZQBase::getLocatn(int i) const
{
    return has(i) ? peak(i).getLocatn() : 0.0;
}
double ZQBase::getPkBase(int i) const
{
    return has(i) ? peak(i).getBase() : 0.0;
}
double ZQBase::getArea(int i) const
{
    return has(i) ? peak(i).getArea() : 0.0;
}
double ZQBase::getPkAsymmetryIndex(int i) const
{
    return has(i) ? peak(i).getAsymmetryIndex() : 0.0;
}
double ZQBase::getProbability(int i) const
{
    return has(i) ? candidates[static_cast<std::size_t>(i)].probability : 0.0;
}
int ZQBase::getStartPnt(int i) const
{
    return has(i) ? peak(i).getStartPnt() : 0;
}
int ZQBase::getEndPnt(int i) const
{
    return has(i) ? peak(i).getEndPnt() : 0;
}
// The pointer leads into the candidates vector, so creatNew and removeAmbiguityPeak can invalidate
// it.
ZQPeakSequen* ZQBase::getPeakPnter(int i)
{
    return has(i) ? &candidates[static_cast<std::size_t>(i)].peak : nullptr;
}
const ZQPeakSequen* ZQBase::getPeakPnter(int i) const
{
    return has(i) ? &candidates[static_cast<std::size_t>(i)].peak : nullptr;
}
void ZQBase::setPeak(int i, const ZQPeakSequen& p)
{
    if (has(i))
        candidates[static_cast<std::size_t>(i)].peak = p;
}
void ZQBase::setProbability(int i, double p)
{
    if (has(i))
        probability(i) = p;
}

// The count can be lowered or raised only within the stored candidates. None is erased, so a later
// call can bring hidden ones back.
void ZQBase::setNumPeaks(int n)
{
    numPeaks = std::clamp(n, 0, static_cast<int>(candidates.size()));
}

// Takes -1 for the left neighbour and 1 for the right; another value gives null.
ZQBase* ZQBase::pnterToNext(int dir) const
{
    if (dir == -1)
        return pntLeft;
    if (dir == 1)
        return pntRight;
    return nullptr;
}

// A base without peaks counts as ambiguous too, as does a single peak whose code is above 3.
int ZQBase::isAmbiguious() const
{
    return numPeaks != 1 || getTraceCode(0) > 3;
}

char ZQBase::getNucleotideCode(std::string_view baseOrder) const
{
    std::array<int, 4> codes{};
    // The code array has four places, so candidates after the fourth do not affect the letter.
    const int n = std::clamp(numPeaks, 0, static_cast<int>(codes.size()));
    for (int i = 0; i < n; ++i)
        codes[static_cast<std::size_t>(i)] = getTraceCode(i);
    return callkernel::baseLetter(std::span(codes.data(), static_cast<std::size_t>(n)), baseOrder);
}

// Relative difference of the distances to the two neighbours, 0 when they are equal. Locations
// 100, 110 and 125 give 10 and 15, hence 5 / 15, about 0.33. A base at either end also gives 0.
double ZQBase::getSpcAsymmetryIndex() const
{
    if (!pntLeft || !pntRight)
        return 0.0;
    const double dL = getLocatn(0) - pntLeft->getLocatn(0);
    const double dR = pntRight->getLocatn(0) - getLocatn(0);
    const double hi = std::max(dL, dR);
    return hi > 0 ? (hi - std::min(dL, dR)) / hi : 0.0;
}

// With both neighbours this is half the distance between them: 100 and 125 give 12.5. At an end of
// the chain the one existing interval is used, and 0 means there is no neighbour.
double ZQBase::getAveInterval() const
{
    if (pntLeft && pntRight)
        return (pntRight->getLocatn(0) - pntLeft->getLocatn(0)) / 2;
    if (pntRight)
        return pntRight->getLocatn(0) - getLocatn(0);
    if (pntLeft)
        return getLocatn(0) - pntLeft->getLocatn(0);
    return 0.0;
}

// Only a base with a single peak of code 0 to 3 can be split; otherwise, or when the peak itself
// refuses, the result is null. The caller owns the new base and must link it, as no neighbour
// pointers are changed here.
std::unique_ptr<ZQBase> ZQBase::split()
{
    if (numPeaks != 1 || getTraceCode(0) >= 4)
        return nullptr;
    // Takes ownership of the peak returned, which is freed once its value has been copied into the
    // new base.
    std::unique_ptr<ZQPeakSequen> half(candidates[0].peak.split());
    if (!half)
        return nullptr;
    auto other = std::make_unique<ZQBase>();
    other->candidates.push_back({*half, 1.0});
    other->numPeaks = 1;
    other->confidence = confidence;
    return other;
}

// The last remaining candidate cannot be removed.
void ZQBase::removeAmbiguityPeak(int i)
{
    if (numPeaks < 2 || !has(i))
        return;
    candidates.erase(candidates.begin() + i);
    --numPeaks;
    // Rescales the rest to sum to 1: removing the middle one of 0.6, 0.3 and 0.1 leaves 0.7,
    // giving about 0.857 and 0.143. A zero sum is left alone to avoid dividing by it.
    double sum = 0.0;
    for (int k = 0; k < numPeaks; ++k)
        sum += probability(k);
    if (sum != 0.0)
        for (int k = 0; k < numPeaks; ++k)
            probability(k) /= sum;
}

} // namespace seqfit
