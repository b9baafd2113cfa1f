// ZQMobilShiftFit.cpp -- the least-squares fit of the interval and mobility-shift series to pairs of
// consecutive clean band events.
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQMobilShift.h>

#include <callkernel/MobilityNormalSums.h>
#include <math/LegPol.h>
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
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

bool ZQMobilShift::fit(const std::vector<EventPair>& pairs)
{
    const int nI = intervalDegree + 1;
    const int stride = mobShiftDegree + 1;
    const int degree = std::max<int>(intervalDegree, mobShiftDegree);
    callkernel::MobilityNormalSums sums(nI, stride, numChnls, callkernel::kNewerMobilityPairs);
    // With both degrees 3 the term counts are constants, so every run of four unrolls.
    const bool usual = nI == 4 && stride == 4;
    double P[6]; // both degrees are at most 4
    for (const EventPair& pair : pairs) {
        const double d = pair.to - pair.from;
        if (!(d > 0))
            continue;
        LegPol(usual ? 3 : degree, getNormalizedLocatn((pair.from + pair.to) / 2), P);
        if (usual)
            sums.addPair<4, 4>(P, d, pair.fromChnl, pair.toChnl);
        else
            sums.addPair(P, d, pair.fromChnl, pair.toChnl);
    }
    if (sums.pairs() == 0)
        return false;
    lastMeanInterval = sums.differenceSum() / sums.pairs();
    ZQdbVector coef(0, static_cast<int>(sums.size()) - 1);
    if (!sums.solveDamped(coef))
        return false;
    for (int i = 0; i <= intervalDegree; ++i)
        intervalCoef[static_cast<std::size_t>(i)] = coef(i);
    for (int c = 1; c < numChnls; ++c)
        for (int j = 0; j <= mobShiftDegree; ++j)
            mobShiftCoef[static_cast<std::size_t>(c - 1)][static_cast<std::size_t>(j)] =
                coef(intervalDegree + 1 + (c - 1) * stride + j);
    return true;
}

} // namespace callplug
