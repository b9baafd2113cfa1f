// ZQMobilShiftFit.cpp -- the least-squares fit of the interval and mobility-shift series to pairs of
// consecutive clean band events.
#include <callplug/ZQCapSequen.h>
#include <callplug/ZQMobilShift.h>

#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace callplug {

bool ZQMobilShift::modelSpacingAndMobShift(ZQCapSequen& well, int start, int end)
{
    startScan = start;
    endScan = end;
    // An empty or one-scan range has no normalised scan coordinate.
    if (end <= start)
        return false;
    // The walk over the events is the costly part and the traces do not change between the two
    // fits below, so both fit the same pairs.
    const std::vector<EventPair> pairs = walkPairs(well);
    if (!fit(pairs))
        return false;
    const double meanInterval = lastMeanInterval;
    if (intervalDegree == 3 && (endScan - startScan) / meanInterval > 1000) {
        // More than a thousand bases: one more degree for the interval, fitted again.
        intervalDegree = 4;
        intervalCoef.assign(5, 0.0);
        fit(pairs);
    }
    return true;
}

void ZQMobilShift::keepPairs(bool on)
{
    kept.on = on;
    forgetPairs();
    channelWalks.clear();
    // Walks set aside outlive the end of keeping, which hands them over; a new start forgets them.
    if (on)
        handedWalks.clear();
}

void ZQMobilShift::handOverChannelWalks()
{
    handedWalks = std::move(channelWalks);
    channelWalks.clear();
}

std::vector<ZQMobilShift::ChannelWalk> ZQMobilShift::takeChannelWalks()
{
    std::vector<ChannelWalk> walks = std::move(handedWalks);
    handedWalks.clear();
    return walks;
}

ZQMobilShift::ChannelWalk* ZQMobilShift::keptChannelWalk(int chnl)
{
    if (!kept.on || chnl < 0 || chnl >= numChnls)
        return nullptr;
    if (channelWalks.empty())
        channelWalks.resize(static_cast<std::size_t>(numChnls));
    return &channelWalks[static_cast<std::size_t>(chnl)];
}

void ZQMobilShift::forgetPairs()
{
    kept.valid = false;
    kept.pairs.clear();
    kept.restarts.clear();
}

void ZQMobilShift::forgetPairsThrough(const ZQCapSequen& well, int last)
{
    if (!kept.valid || kept.well != &well || kept.restarts.empty()) {
        forgetPairs();
        return;
    }
    // Every search of the walk reads a run of positive samples back to its start and a sample's
    // neighbours, so a scan where all channels are zero bounds what a walk after it reads.
    const int n = well.getNumScans(), chnls = well.getNumChnls();
    const int limit = std::min(n - 1, kept.restarts.back().startScan - 1);
    int z = std::max(last + 2, 1);
    for (; z <= limit; ++z) {
        int c = 0;
        while (c < chnls && well.getTrace(c)[z] == 0)
            ++c;
        if (c == chnls)
            break;
    }
    if (z > limit) {
        forgetPairs();
        return;
    }
    const auto first = std::find_if(kept.restarts.begin(), kept.restarts.end(),
                                    [z](const WalkRestart& r) { return r.startScan > z; });
    kept.restarts.erase(kept.restarts.begin(), first);
}

std::vector<ZQMobilShift::EventPair> ZQMobilShift::walkPairs(ZQCapSequen& well)
{
    if (!kept.on)
        return collectPairs(well);
    const double lo = 0.7500001 * well.getRefHeight();
    const double hi = 1.3000001 * well.getRefHeight();
    // The kept walk is only good for the same traces (the caller's part), the same end and clean
    // band heights, and the same signal range that bounds every search.
    const bool same = kept.valid && kept.well == &well && kept.end == endScan &&
                      kept.signalStart == well.getSignalStartPnt() &&
                      kept.signalEnd == well.getSignalEndPnt() && kept.lo == lo && kept.hi == hi;
    std::vector<WalkRestart> restarts;
    std::vector<EventPair> pairs = collectPairs(well, same ? &kept : nullptr, &restarts);
#ifndef NDEBUG
    // A taken-over walk must be the walk itself: a stale kept walk shows here.
    if (same) {
        const std::vector<EventPair> fresh = collectPairs(well);
        auto equal = [](const EventPair& a, const EventPair& b) {
            return a.from == b.from && a.to == b.to && a.fromChnl == b.fromChnl && a.toChnl == b.toChnl;
        };
        if (!std::equal(fresh.begin(), fresh.end(), pairs.begin(), pairs.end(), equal))
            std::abort();
    }
#endif
    kept.valid = true;
    kept.well = &well;
    kept.end = endScan;
    kept.signalStart = well.getSignalStartPnt();
    kept.signalEnd = well.getSignalEndPnt();
    kept.lo = lo;
    kept.hi = hi;
    kept.pairs = pairs;
    kept.restarts = std::move(restarts);
    return pairs;
}

std::vector<ZQMobilShift::EventPair> ZQMobilShift::collectPairs(ZQCapSequen& well, const KeptWalk* prior,
                                                                std::vector<WalkRestart>* restarts) const
{
    // The fit only reads the traces: its walk over event pairs searches through the peak index.
    const ZQCapSequen::EventScope indexed(well);
    std::vector<EventPair> pairs;
    const double lo = 0.7500001 * well.getRefHeight();
    const double hi = 1.3000001 * well.getRefHeight();
    auto centroid = [](const ZQBandEvent& e) {
        return e.getStartScan() + e.getCentroid(0, e.getLength() - 1);
    };

    // Two events that trade roles, so that moving on copies no samples.
    ZQBandEvent events[2];
    ZQBandEvent* first = &events[0];
    ZQBandEvent* second = &events[1];
    const int s0 = std::max(well.getEndOfNthEvent(30), startScan);
    // Where the good-event search left each channel: the chain's first search takes over its looks.
    int reached[4];
    bool more = well.findNextGoodEvent(s0, lo, hi, 4, *first, nullptr, reached);
    // Both walks go forward, so the prior restarts are met in order.
    std::size_t next = 0;
    while (more && first->getStartScan() <= endScan) {
        if (prior) {
            const std::vector<WalkRestart>& old = prior->restarts;
            while (next < old.size() && old[next].startScan < first->getStartScan())
                ++next;
            for (std::size_t k = next; k < old.size() && old[k].startScan == first->getStartScan(); ++k) {
                const WalkRestart& r = old[k];
                if (r.chnl != first->getChnlID() || r.endScan != first->getEndScan())
                    continue;
                // From the same clean event the walk would repeat the prior one to its end.
                const std::size_t base = pairs.size();
                pairs.insert(pairs.end(), prior->pairs.begin() + static_cast<std::ptrdiff_t>(r.pair),
                             prior->pairs.end());
                if (restarts)
                    for (std::size_t j = k; j < old.size(); ++j)
                        restarts->push_back(
                            {old[j].startScan, old[j].endScan, old[j].chnl, base + old[j].pair - r.pair});
                return pairs;
            }
        }
        if (restarts)
            restarts->push_back(
                {first->getStartScan(), first->getEndScan(), first->getChnlID(), pairs.size()});
        const int cursor = first->getSummitLocatn() + 1;
        int pos[4] = {cursor, cursor, cursor, cursor};
        double firstCentroid = 0.0;
        bool firstKnown = false;
        if (!well.findNextEvent(pos, *second, 1, reached))
            break;
        for (;;) {
            // Every test only reads: the overlap search, the costly one, goes last.
            if (second->getEndScan() > endScan || !second->isGoodEvent(lo, hi, 4) ||
                (first->getChnlID() == second->getChnlID() &&
                 second->getStartScan() - first->getEndScan() < 3) ||
                well.eventIsOverlapping(*second))
                break;
            if (!firstKnown)
                firstCentroid = centroid(*first);
            const double secondCentroid = centroid(*second);
            pairs.push_back({firstCentroid, secondCentroid, first->getChnlID(), second->getChnlID()});
            // The second event leads the next pair: its centroid is already known.
            std::swap(first, second);
            firstCentroid = secondCentroid;
            firstKnown = true;
            pos[static_cast<int>(first->getChnlID())] = first->getEndScan() + 1;
            if (!well.findNextEvent(pos, *second, 1)) {
                more = false;
                break;
            }
        }
        if (more)
            more = well.findNextGoodEvent(second->getLastPeakLocatn() + 1, lo, hi, 4, *first, pos, reached);
    }
    return pairs;
}

namespace {

// out[j] += q[j] (or -= q[j]) for j < count; the usual run of four is unrolled.
template <bool Subtract>
void addRun(double* out, const double* q, int count)
{
    if (count == 4) {
        for (int j = 0; j < 4; ++j)
            out[j] = Subtract ? out[j] - q[j] : out[j] + q[j];
        return;
    }
    for (int j = 0; j < count; ++j)
        out[j] = Subtract ? out[j] - q[j] : out[j] + q[j];
}

void addRun(bool subtract, double* out, const double* q, int count)
{
    if (subtract)
        addRun<true>(out, q, count);
    else
        addRun<false>(out, q, count);
}

// The general update of the normal equations by one row x of the design matrix: A += x x^T over
// every entry, b += d x.
void addRowEverywhere(std::vector<double>& A, std::vector<double>& b, const std::vector<double>& x, double d)
{
    const std::size_t n = x.size();
    for (std::size_t i = 0; i < n; ++i) {
        b[i] += d * x[i];
        for (std::size_t j = 0; j < n; ++j)
            A[i * n + j] += x[i] * x[j];
    }
}

// The normal equations of the fit, summed in plain arrays and handed to the solver at the end,
// which reads the upper triangle alone; with the layout of a design-matrix row and the pairs'
// difference sum and count.
struct NormalSums {
    int nI, stride, degree;
    std::size_t n;
    std::vector<double> A, b, x;
    double sum = 0.0;
    int count = 0;

    NormalSums(int intervalTerms, int shiftTerms, int channels, int basisDegree)
        : nI(intervalTerms), stride(shiftTerms), degree(basisDegree),
          n(static_cast<std::size_t>(intervalTerms + (channels - 1) * shiftTerms)), A(n * n, 0.0), b(n, 0.0)
    { }

    // The row of the design matrix: the interval terms P, then per channel c > 0 a block that
    // holds -P for the pair's first channel and +P for its second (+P when both are the same).
    void makeRow(const double* P, int c1, int c2)
    {
        x.assign(n, 0.0);
        for (int i = 0; i < nI; ++i)
            x[static_cast<std::size_t>(i)] = P[i];
        auto shiftEntries = [&](int chnl, double sign) {
            for (int j = 0; j < stride; ++j)
                x[static_cast<std::size_t>(nI + (chnl - 1) * stride + j)] = sign * P[j];
        };
        if (c1 > 0)
            shiftEntries(c1, -1.0);
        if (c2 > 0)
            shiftEntries(c2, 1.0);
    }
};

// The channel blocks a pair reaches, in index order, their offsets in a row and whether each
// holds -P.
struct PairBlocks {
    int count = 0;
    int offset[2] = {0, 0};
    bool negative[2] = {false, false};

    PairBlocks(int c1, int c2, int nI, int stride)
    {
        int blockChnl[2] = {0, 0};
        if (c1 > 0 && c2 > 0 && c1 != c2) {
            const bool firstLower = c1 < c2;
            blockChnl[0] = std::min(c1, c2);
            negative[0] = firstLower;
            blockChnl[1] = std::max(c1, c2);
            negative[1] = !firstLower;
            count = 2;
        } else if (c2 > 0) {
            blockChnl[0] = c2;
            negative[0] = false;
            count = 1;
        } else if (c1 > 0) {
            blockChnl[0] = c1;
            negative[0] = true;
            count = 1;
        }
        for (int k = 0; k < count; ++k)
            offset[k] = nI + (blockChnl[k] - 1) * stride;
    }
};

// Adds the pair with difference d and basis values P. Every term is +-P[i] P[j] or
// +-d P[i]: a sign flips a product exactly, and a sum that takes -q subtracts q, so each product is
// formed once a pair. Only the entries the pair can make non-zero are added to (adding +0 to a sum
// that is never -0 changes nothing), and of two mirrored blocks only the upper one, the one the
// solver reads; the diagonal blocks are added whole, which keeps their runs four wide.
template <int FixedI, int FixedS>
void addPairUpper(NormalSums& s, const double* P, double d, int c1, int c2)
{
    const int nI = FixedI > 0 ? FixedI : s.nI;
    const int stride = FixedS > 0 ? FixedS : s.stride;
    const int W = std::max(nI, stride);
    double Q[6 * 6], dP[6];
    for (int i = 0; i < W; ++i) {
        dP[i] = d * P[i];
        for (int j = 0; j < W; ++j)
            Q[i * W + j] = P[i] * P[j];
    }
    const PairBlocks blocks(c1, c2, nI, stride);
    const std::size_t n = s.n;
    std::vector<double>& A = s.A;
    std::vector<double>& b = s.b;
    for (int i = 0; i < nI; ++i) {
        b[static_cast<std::size_t>(i)] += dP[i];
        double* row = &A[static_cast<std::size_t>(i) * n];
        addRun<false>(row, Q + i * W, nI);
        for (int k = 0; k < blocks.count; ++k)
            addRun(blocks.negative[k], row + blocks.offset[k], Q + i * W, stride);
    }
    for (int k = 0; k < blocks.count; ++k) {
        for (int i = 0; i < stride; ++i) {
            const auto r = static_cast<std::size_t>(blocks.offset[k] + i);
            b[r] = blocks.negative[k] ? b[r] - dP[i] : b[r] + dP[i];
            double* row = &A[r * n];
            // -P times -P and P times P alike.
            addRun<false>(row + blocks.offset[k], Q + i * W, stride);
            // The two blocks hold opposite signs.
            if (k == 0 && blocks.count == 2)
                addRun<true>(row + blocks.offset[1], Q + i * W, stride);
        }
    }
}

// The pairs' sums, with the term counts as constants for the usual degrees (both 3: four terms
// each), so that every run of four is unrolled and the products are formed without loops over the
// counts; any other degree takes the counts as they are. Debug builds add every pair's whole row to
// full as well.
template <int FixedI, int FixedS, class Pair>
void sumPairs(const ZQMobilShift& model, const std::vector<Pair>& pairs, NormalSums& s,
              [[maybe_unused]] NormalSums& full)
{
    const int nI = FixedI > 0 ? FixedI : s.nI;
    const int stride = FixedS > 0 ? FixedS : s.stride;
    const int basisDegree = FixedI > 0 ? std::max(nI, stride) - 1 : s.degree;
    double P[6]; // both degrees are at most 4
    for (const Pair& pair : pairs) {
        const double d = pair.to - pair.from;
        if (!(d > 0))
            continue;
        const double t = model.getNormalizedLocatn((pair.from + pair.to) / 2);
        LegPol(basisDegree, t, P);
        const int c1 = pair.fromChnl, c2 = pair.toChnl;
        bool finite = true;
        for (int i = 0; i < nI; ++i)
            finite = finite && std::isfinite(P[i]);
        if (c1 > 0 || c2 > 0)
            for (int j = 0; j < stride; ++j)
                finite = finite && std::isfinite(P[j]);
#ifndef NDEBUG
        s.makeRow(P, c1, c2);
        addRowEverywhere(full.A, full.b, s.x, d);
#endif
        if (finite) {
            addPairUpper<FixedI, FixedS>(s, P, d, c1, c2);
        } else {
            // A NaN or infinity reaches every entry through the zeros: the whole row is added.
            s.makeRow(P, c1, c2);
            addRowEverywhere(s.A, s.b, s.x, d);
        }
        s.sum += d;
        ++s.count;
    }
}

// Solves the summed equations, their diagonal raised by a hundredth of its mean, into coef; false
// when the diagonal is not positive or the matrix has no inverse.
bool solveDamped(const NormalSums& s, ZQdbVector& coef)
{
    const int N = static_cast<int>(s.n);
    ZQdbMatrix M(0, N - 1, 0, N - 1);
    ZQdbVector rhs(0, N - 1);
    for (int i = 0; i < N; ++i) {
        rhs(i) = s.b[static_cast<std::size_t>(i)];
        for (int j = 0; j < N; ++j)
            M(i, j) = s.A[static_cast<std::size_t>(std::min(i, j)) * s.n +
                          static_cast<std::size_t>(std::max(i, j))];
    }
    const double m = M.trace() / N;
    if (!(m > 0))
        return false;
    for (int i = 0; i < N; ++i)
        M(i, i) += m * 0.010000001;
    ZQdbMatrix inverse;
    if (!inverse.beInverseOf(M))
        return false;
    coef.beProductOf(inverse, rhs);
    return true;
}

} // namespace

bool ZQMobilShift::fit(const std::vector<EventPair>& pairs)
{
    const int strideAll = mobShiftDegree + 1;
    const int nIAll = intervalDegree + 1;
    const int degree = std::max<int>(intervalDegree, mobShiftDegree);
    NormalSums sums(nIAll, strideAll, numChnls, degree);
#ifndef NDEBUG
    // Debug builds sum every entry from the whole row as well, and compare the triangle read.
    NormalSums full(nIAll, strideAll, numChnls, degree);
#else
    NormalSums& full = sums;
#endif
    if (nIAll == 4 && strideAll == 4)
        sumPairs<4, 4>(*this, pairs, sums, full);
    else
        sumPairs<0, 0>(*this, pairs, sums, full);
#ifndef NDEBUG
    const std::size_t n = sums.n;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::memcmp(&full.b[i], &sums.b[i], sizeof(double)) != 0)
            std::abort();
        for (std::size_t j = i; j < n; ++j)
            if (std::memcmp(&full.A[i * n + j], &sums.A[i * n + j], sizeof(double)) != 0)
                std::abort();
    }
#endif
    if (sums.count == 0)
        return false;
    lastMeanInterval = sums.sum / sums.count;
    const int N = static_cast<int>(sums.n);
    ZQdbVector coef(0, N - 1);
    if (!solveDamped(sums, coef))
        return false;
    for (int i = 0; i <= intervalDegree; ++i)
        intervalCoef[static_cast<std::size_t>(i)] = coef(i);
    for (int c = 1; c < numChnls; ++c)
        for (int j = 0; j <= mobShiftDegree; ++j)
            mobShiftCoef[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)] =
                coef(intervalDegree + 1 + (c - 1) * strideAll + j);
    return true;
}

} // namespace callplug
