// MobilityShiftCorrection.cpp -- procedure 4: the channels lined up on channel 0 by the mobility
// model, then the base spacing evened out by the drift that a spacing fit's high orders describe;
// every move is replayed on the caller's raw arrays so what the caller reads stays in register.
#include <callplug/ZQCapSequen.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace callplug {

namespace {

// Rounding half away from zero, as every shift is rounded; a shift that no array could hold (or
// none at all, from a degenerate fit) is held to the scan count first so the conversion is defined.
int roundShift(double sh, int limit)
{
    if (std::isnan(sh))
        return 0;
    sh = std::clamp(sh, -static_cast<double>(limit), static_cast<double>(limit));
    return static_cast<int>(sh >= 0 ? sh + 0.500001 : sh - 0.500001);
}

#ifndef NDEBUG
// Debug builds: a kept walk's listed event must be the one search(event) finds, centroid and all
// (to the bit); with none listed (null), the search must find nothing.
template <class Search>
void checkListed(Search search, const ZQMobilShift::SeenEvent* listed)
{
    ZQBandEvent check;
    const bool there = search(check);
    if (there != (listed != nullptr))
        std::abort();
    if (!there)
        return;
    const double xc = check.getStartScan() + check.getCentroid(0, check.getEndScan() - check.getStartScan());
    if (check.getStartScan() != listed->start || check.getEndScan() != listed->end ||
        std::memcmp(&xc, &listed->centroid, sizeof xc) != 0)
        std::abort();
}
#endif

// A spacing pass stops the stage after this many passes: the strength test alone need not settle.
constexpr int kMaxSpacingPasses = 10;

// Replays a channel's recorded moves on the caller's raw array. Blocks that stay, found in scan
// order inside the array, leave their scans and the gaps between them where they are: before the
// first moved block and after the last one only the neighbours of the moves matter (the gap before
// a move is resampled from the block before it, the gap after one ends at the block after it).
// Most channels of most passes of the model loop move nothing, and a spacing pass leaves blocks at
// the ends of the read.
void replayMoves(ZQCapSequen& well, std::deque<ZQShiftRecord>& records, int chnl)
{
#ifndef NDEBUG
    // Debug builds replay every block onto a copy as well and compare.
    double** const raw = well.getRawData();
    std::vector<double> whole;
    if (raw && chnl >= 0 && chnl < well.getNumChnls() && raw[chnl] && well.getNumScans() > 0) {
        std::deque<ZQShiftRecord> all = records;
        whole.assign(raw[chnl], raw[chnl] + well.getNumScans());
        double* const target = raw[chnl];
        raw[chnl] = whole.data();
        well.applyShiftsToRawData(all, chnl);
        raw[chnl] = target;
    }
#endif
    const auto moved = [](const ZQShiftRecord& r) { return r.shift != 0; };
    const auto first = std::find_if(records.begin(), records.end(), moved);
    if (first == records.end()) {
        records.clear();
    } else {
        const auto last = std::find_if(records.rbegin(), records.rend(), moved).base();
        if (last != records.end())
            records.erase(last + 1, records.end());
        if (first != records.begin())
            records.erase(records.begin(), first - 1);
        well.applyShiftsToRawData(records, chnl);
    }
#ifndef NDEBUG
    if (!whole.empty() && std::memcmp(whole.data(), raw[chnl], whole.size() * sizeof(double)) != 0)
        std::abort();
#endif
}

} // namespace

bool ZQCapSequen::mobShiftCorrectn()
{
    const int S = m_signalStartPnt, E = m_signalEndPnt;
    if (rawSignalStartPnt == -1 || (rawSignalStartPnt == 0 && rawSignalEndPnt == m_numScans - 1)) {
        rawSignalStartPnt = S;
        rawSignalEndPnt = E;
    }
    if (!mobilityModel)
        return true;
    {
        // One index serves the whole model loop: the fits only read the traces, and every move of
        // a block reports its scans, so the index follows the moves instead of being built per fit.
        // The spacing passes below rewrite every scan, which is cheaper without an index to follow.
        const EventScope indexed(*this);
        int s = getEndOfNthEvent(200);
        const int alt = S + static_cast<int>((E - S) * 0.3500001);
        if (alt < s)
            s = alt;
        // At least one scan a step, or a short range whose fits keep succeeding would never end.
        const int step = std::max(1, static_cast<int>((s - S) * static_cast<double>(0.2f)));
        // The fits below walk the same events again and again, and most passes move nothing, so
        // the model keeps each walk until a pass moves a channel; off again before anyone else fits.
        struct KeptPairs {
            ZQMobilShift& model;
            explicit KeptPairs(ZQMobilShift& m) : model(m) { model.keepPairs(true); }
            ~KeptPairs() { model.keepPairs(false); }
            KeptPairs(const KeptPairs&) = delete;
            KeptPairs& operator=(const KeptPairs&) = delete;
        } keep(*mobilityModel);
        while (s > S) {
            if (!shiftChannelsByModel(s, dataEndPnt))
                break;
            s -= step;
        }
        // The first spacing pass walks each channel over the traces the last pass left, as that
        // pass's own walks did.
        mobilityModel->handOverChannelWalks();
    }
    bool strong = regularizeSpacing(false);
    for (int pass = 1; strong && pass < kMaxSpacingPasses; ++pass)
        strong = regularizeSpacing(true);
    return true;
}

bool ZQCapSequen::shiftChannelsByModel(int start, int end)
{
    if (!mobilityModel || !mobilityModel->modelSpacingAndMobShift(*this, start, end))
        return false;
    // The last scan any move wrote: a block moved either way ends one scan before where the walk
    // goes on.
    int lastMoved = -1;
    for (int c = 1; c < m_numChnls; ++c) {
        std::deque<ZQShiftRecord> records;
        // A channel's last walk stands in for the searches where this pass meets it over samples
        // that no pass has moved since: its events before the first scan it moved, and from any
        // of its events after the last scan it moved (the search from there would repeat it).
        ZQMobilShift::ChannelWalk* walk = mobilityModel->keptChannelWalk(c);
        const tracekit::ZQTrace& trace = getTrace(c);
        const int bounds[4] = {m_signalStartPnt, m_signalEndPnt, trace.getSignalStartPnt(),
                               trace.getSignalEndPnt()};
        const bool usable = walk && walk->valid && walk->wellStart == bounds[0] &&
                            walk->wellEnd == bounds[1] && walk->traceStart == bounds[2] &&
                            walk->traceEnd == bounds[3];
        const std::size_t listEnd = usable ? walk->events.size() : 0;
        // Listed events are taken from next on, up to the end of the part next lies in; toEnd when
        // that part runs to the end of the walk.
        bool listed = usable && (walk->complete || walk->prefix > 0);
        bool toEnd = usable && walk->complete;
        std::size_t next = 0;
        std::size_t limit = usable ? (walk->complete ? listEnd : walk->prefix) : 0;
        // This pass's walk, as the next pass will read it: the events met before the first move,
        // and those met since the last one.
        std::vector<ZQMobilShift::SeenEvent> before, since;
        int lowestMoved = m_numScans, highestMoved = -1;
        bool channelMoved = false;
        int at = m_signalStartPnt;
        ZQBandEvent e;
        ZQMobilShift::SeenEvent cur{};
        auto search = [&] {
            if (!findChannelEvent(c, at, e))
                return false;
            cur = {e.getStartScan(), e.getEndScan(),
                   e.getStartScan() + e.getCentroid(0, e.getEndScan() - e.getStartScan())};
            // Past every scan this pass has moved, an event of the last walk (of its part after
            // its moves, when it moved), with a gap sample before it, holds the same samples and
            // so does the walk after it.
            if (usable && cur.start > highestMoved + 1) {
                std::size_t j = walk->complete ? next : std::max(next, walk->prefix);
                while (j < listEnd && walk->events[j].start < cur.start)
                    ++j;
                if (j < listEnd && walk->events[j].start == cur.start && walk->events[j].end == cur.end) {
                    next = j + 1;
                    limit = listEnd;
                    listed = true;
                    toEnd = true;
                }
            }
            return true;
        };
        auto advance = [&] {
            if (!listed)
                return search();
            if (next == limit && !toEnd) {
                // The end of the part before the last walk's moves: searched from here on.
                listed = false;
                return search();
            }
#ifndef NDEBUG
            // The listed event must be the one the search finds, samples and all (its centroid to
            // the bit), and the list must end where the search finds none.
            checkListed([&](ZQBandEvent& e) { return findChannelEvent(c, at, e); },
                        next < limit ? &walk->events[next] : nullptr);
#endif
            if (next == limit)
                return false;
            cur = walk->events[next++];
            return true;
        };
        while (advance()) {
            const double shift = mobilityModel->calculateMobShift(cur.centroid, c);
            if (roundShift(shift, m_numScans) == 0) {
                // What shiftEvent does with a block that stays.
                if (keepRawData)
                    records.emplace_back(cur.start, cur.end, 0);
                (channelMoved ? since : before).push_back(cur);
                at = cur.end + 1;
                continue;
            }
            if (listed) {
                // The move needs the event itself; from here on the channel is searched.
                findChannelEvent(c, at, e);
                listed = false;
            }
            channelMoved = true;
            since.clear();
            const int a = e.getStartScan();
            at = shiftEvent(e, shift, c, records);
            // A block moved k scans earlier wrote a - k .. b; one moved later wrote a .. b - k, and
            // the walk goes on right after either.
            const int k = roundShift(shift, m_numScans);
            lowestMoved = std::min(lowestMoved, std::min(a, a - k));
            highestMoved = std::max(highestMoved, at - 1);
            lastMoved = std::max(lastMoved, at - 1);
        }
        if (walk) {
            walk->valid = true;
            walk->complete = !channelMoved;
            walk->wellStart = bounds[0];
            walk->wellEnd = bounds[1];
            walk->traceStart = bounds[2];
            walk->traceEnd = bounds[3];
            // An event before the moves is kept only while the sample after it was not moved
            // either; one after them only with a sample between it and the last move.
            while (channelMoved && !before.empty() && before.back().end + 1 >= lowestMoved)
                before.pop_back();
            walk->prefix = before.size();
            walk->events = std::move(before);
            for (const ZQMobilShift::SeenEvent& ev : since)
                if (ev.start > highestMoved + 1)
                    walk->events.push_back(ev);
        }
        if (keepRawData)
            replayMoves(*this, records, c);
    }
    // A walk kept over moved traces would no longer be the walk where it reads them; most passes
    // move only the early part of a read, and the kept walk past it still holds.
    if (lastMoved >= 0)
        mobilityModel->forgetPairsThrough(*this, lastMoved);
    int S = m_signalStartPnt, E = m_signalEndPnt;
    for (int c = 1; c <= 3 && c < m_numChnls; ++c) {
        S = std::min(S, m_traces[static_cast<std::size_t>(c)]->getSignalStartPnt());
        E = std::max(E, m_traces[static_cast<std::size_t>(c)]->getSignalEndPnt());
    }
    tracekit::ZQWell::setSignalStartPnt(S);
    setSignalEndPnt(E);
    return true;
}

int ZQCapSequen::shiftEvent(const ZQBandEvent& e, double shift, int chnl, std::deque<ZQShiftRecord>& records)
{
    const int k = roundShift(shift, m_numScans);
    if (k == 0) {
        if (keepRawData)
            records.emplace_back(e.getStartScan(), e.getEndScan(), 0);
        return e.getEndScan() + 1;
    }
    const int a = e.getStartScan();
    int b = e.getEndScan();
    if (k < 0) {
        // Moving later, the block takes along the events it would otherwise run into.
        ZQBandEvent F;
        bool found = findChannelEvent(chnl, b + 1, F);
        while (found && F.getStartScan() - b <= 1 - k) {
            b = F.getEndScan();
            found = findChannelEvent(chnl, b + 1, F);
        }
    }
    getTrace(chnl).shift(a, b, -k);
    samplesChanged(chnl, std::min(a, a - k), std::max(b, b - k));
    if (keepRawData)
        records.emplace_back(a, b, k);
    return k > 0 ? b + 1 : b + 1 - k;
}

void ZQCapSequen::applyShiftsToRawData(std::deque<ZQShiftRecord>& records, int chnl)
{
    if (records.empty())
        return;
    if (!rawData || chnl < 0 || chnl >= m_numChnls || !rawData[chnl] || m_numScans < 1) {
        records.clear();
        return;
    }
    const int n = m_numScans;
    double* out = rawData[chnl];
    // The moves are written straight into the caller's array. The targets written so far always
    // form the prefix 0..f-1: a write that starts beyond f first clears the skipped scans (they
    // would stay zero had nothing landed on them, and nothing before this write has). Old values
    // are kept only for the scans sLo..sHi that a write has actually changed, saved just before
    // it; every other scan still holds its old value. Most passes move few blocks of a channel,
    // many none at all, and a block that stays where it is need not be written.
    const auto old = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n));
    long f = 0, sLo = n, sHi = -1;
    auto save = [&](long x, long y) {
        if (sLo > sHi) {
            std::copy(out + x, out + y + 1, old.get() + x);
            sLo = x;
            sHi = y;
            return;
        }
        if (x < sLo) {
            std::copy(out + x, out + sLo, old.get() + x);
            sLo = x;
        }
        if (y > sHi) {
            std::copy(out + sHi + 1, out + y + 1, old.get() + sHi + 1);
            sHi = y;
        }
    };
    auto hole = [&](long x) {
        if (x > f) {
            save(f, x - 1);
            std::fill(out + f, out + x, 0.0);
            f = x;
        }
    };
    // Scans x..y (inside the array) are about to be written.
    auto prepare = [&](long x, long y) {
        hole(x);
        save(x, y);
        f = std::max(f, y + 1);
    };
    auto get = [&](long i) {
        i = std::clamp<long>(i, 0, n - 1);
        return i >= sLo && i <= sHi ? old[static_cast<std::size_t>(i)] : out[i];
    };
    auto zero = [&](long x, long y) {
        x = std::max(x, 0L);
        y = std::min(y, static_cast<long>(n) - 1);
        if (x > y)
            return;
        prepare(x, y);
        std::fill(out + x, out + y + 1, 0.0);
    };
    // Samples a..b move k scans earlier: out[t - k] = get(t) wherever t - k lies inside the array.
    auto move = [&](long a, long b, long k) {
        const long lo = std::max(a, k), hi = std::min(b, n - 1 + k);
        if (lo > hi)
            return;
        if (k == 0) {
            // Only the scans an earlier write changed need their old values back.
            hole(lo);
            for (long t = std::max(lo, sLo), top = std::min({hi, f - 1, sHi}); t <= top; ++t)
                out[t] = old[static_cast<std::size_t>(t)];
            f = std::max(f, hi + 1);
            return;
        }
        prepare(lo - k, hi - k);
        // The targets are saved now, so a source outside sLo..sHi is not among them. Most of a
        // read moves in long runs: the parts of the source inside the array are copied as blocks.
        long t = lo;
        for (; t <= hi && t < 0; ++t)
            out[t - k] = get(t);
        const long in = std::min(hi, static_cast<long>(n) - 1);
        while (t <= in) {
            const bool saved = t >= sLo && t <= sHi;
            const long end = saved ? std::min(in, sHi) : (t < sLo ? std::min(in, sLo - 1) : in);
            const double* from = saved ? old.get() : out;
            std::copy(from + t, from + end + 1, out + (t - k));
            t = end + 1;
        }
        for (; t <= hi; ++t)
            out[t - k] = get(t);
    };

    const ZQShiftRecord first = records.front();
    move(0, static_cast<long>(std::min(first.startScan, n)) - 1, first.shift);
    if (first.shift < 0)
        zero(0, -static_cast<long>(first.shift) - 1);

    std::vector<double> src, dst;
    ZQShiftRecord rec = first;
    while (!records.empty()) {
        rec = records.front();
        records.pop_front();
        move(std::max(rec.startScan, 0), std::min(rec.endScan, n - 1), rec.shift);
        if (records.empty())
            break;
        const ZQShiftRecord& next = records.front();
        const long p = static_cast<long>(next.startScan) - rec.endScan - 1;
        const long q = (static_cast<long>(next.startScan) - next.shift) - (rec.endScan - rec.shift) - 1;
        if (q <= 0 || p < 1 || p > n || q > n)
            continue;
        if (p == q) {
            // An even gap is the samples themselves, moved with the block before it.
            move(static_cast<long>(rec.endScan) + 1, static_cast<long>(rec.endScan) + p, rec.shift);
            continue;
        }
        const long at = static_cast<long>(rec.endScan) - rec.shift + 1;
        const long lo = std::max(at, 0L), hi = std::min(at + q - 1, static_cast<long>(n) - 1);
        if (lo > hi)
            continue;
        prepare(lo, hi);
        // Two samples before the gap, the gap and one after it, s0..s1, read inside the array.
        // The targets are saved now: a stretch wholly outside the saved scans is not among them
        // and is read where it lies, one wholly inside them from the old values.
        const long s0 = static_cast<long>(rec.endScan) - 1, s1 = s0 + p + 2;
        const double* from = nullptr;
        if (s0 >= 0 && s1 <= n - 1 && (s1 < sLo || s0 > sHi))
            from = out + s0;
        else if (s0 >= 0 && s1 <= n - 1 && s0 >= sLo && s1 <= sHi)
            from = old.get() + s0;
        else {
            src.resize(static_cast<std::size_t>(p) + 3);
            for (long j = 0; j < p + 3; ++j)
                src[static_cast<std::size_t>(j)] = get(s0 + j);
            from = src.data();
        }
        if (lo == at && hi == at + q - 1) {
            resampleGap(from + 2, static_cast<int>(p), out + at, static_cast<int>(q));
            continue;
        }
        dst.resize(static_cast<std::size_t>(q));
        resampleGap(from + 2, static_cast<int>(p), dst.data(), static_cast<int>(q));
        for (long i = lo; i <= hi; ++i)
            out[i] = dst[static_cast<std::size_t>(i - at)];
    }
    const long e = rec.endScan, k = rec.shift;
    if (k < 0) {
        move(e + 1, n - 1 + k, k);
    } else {
        move(e + 1, n - 1, k);
        zero(n - k, n - 1);
    }
    // Scans nothing landed on are cleared; nothing reads them any more.
    if (f < n)
        std::fill(out + f, out + n, 0.0);
}

bool ZQCapSequen::regularizeSpacing(bool later)
{
    const int S = m_signalStartPnt, D = dataEndPnt;
    if (!mobilityModel)
        return false;
    // Taken whatever this pass does: they hold only until the traces change.
    const std::vector<ZQMobilShift::ChannelWalk> walks = mobilityModel->takeChannelWalks();
    if (D - S + 1 < 2)
        return false;
    const double mid0 = (S + D) * 0.500001;
    const double I = mobilityModel->calculateInterval(mid0);
    const int Nb = static_cast<int>((D - S + 1) / I);
    const double r = later ? static_cast<double>(1.0f / 35.0f) : static_cast<double>(0.02f);
    const auto d = static_cast<unsigned char>(
        static_cast<int>(Nb * r + static_cast<double>(0.50001f) - static_cast<double>(1.0f)));
    if (d < 3)
        return false;
    ZQSpacingFit fit(std::min<unsigned char>(d, 20), S, D);
    const double lo = refHeight * 0.7500001, hi = refHeight * 1.3000001;

    bool accepted = false;
    double fM = 0.0, fD = -1.0, lM = 0.0, lD = 0.0;
    // Two events that trade roles: the second of a pair leads the next one, its samples not copied.
    ZQBandEvent events[2];
    ZQBandEvent* A = &events[0];
    ZQBandEvent* B = &events[1];
    auto centroid = [](const ZQBandEvent& e) {
        return e.getStartScan() + e.getCentroid(0, e.getEndScan() - e.getStartScan());
    };
    // The walk over clean pairs only reads the traces; the index ends before the channels move.
    int reached[4];
    if (const EventScope indexed(*this); findNextGoodEvent(S, lo, hi, 4, *A, nullptr, reached)) {
        while (A->getStartScan() <= D) {
            const int summit = A->getSummitLocatn() + 1;
            int pos[4] = {summit, summit, summit, summit};
            if (!findNextEvent(pos, *B, 1, reached))
                break;
            bool ranOut = false;
            // A pair's second centroid is the next pair's first: the samples are the same.
            double cA = 0.0;
            bool knownA = false;
            for (;;) {
                if (!B->isGoodEvent(lo, hi, 4) || eventIsOverlapping(*B))
                    break;
                if (!knownA)
                    cA = centroid(*A);
                assert(std::bit_cast<std::uint64_t>(cA) == std::bit_cast<std::uint64_t>(centroid(*A)));
                const double cB = centroid(*B);
                const double diff = cB - cA, mid = (cA + cB) * 0.500001;
                if (mid > D)
                    break;
                if (fD < 0) {
                    fM = mid;
                    fD = diff;
                }
                lM = mid;
                lD = diff;
                accepted = true;
                fit.addNewObservatn(mid, diff);
                std::swap(A, B);
                cA = cB;
                knownA = true;
                pos[static_cast<int>(A->getChnlID())] = A->getEndScan() + 1;
                if (!findNextEvent(pos, *B, 1)) {
                    ranOut = true;
                    break;
                }
            }
            if (ranOut || !findNextGoodEvent(B->getLastPeakLocatn() + 1, lo, hi, 4, *A, pos, reached))
                break;
        }
    }
    // Without one accepted pair there is nothing to fill the ends with: the pass changes nothing.
    if (!accepted)
        return false;
    const int g = later ? 35 : 50;
    double x = S + 1;
    do {
        fit.addNewObservatn(x, fD);
        x += g;
    } while (x < fM);
    x = D - 1;
    do {
        fit.addNewObservatn(x, lD);
        x -= g;
    } while (x > lM);
    if (!fit.setUpCurve())
        return false;
    const bool strong = fit.highOrdersAreStrong();

    const long len = static_cast<long>(D) - S + 1;
    const auto buffer = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(len));
    for (int c = 0; c < m_numChnls; ++c) {
        // Scans before filled hold a value already: the blocks land in scan order, mostly, so the
        // scans nothing lands on are cleared as a block passes them and at the end, not up front.
        long filled = 0;
        auto reach = [&](long from, long to) {
            if (from > filled)
                std::fill(buffer.get() + filled, buffer.get() + from, 0.0);
            filled = std::max(filled, to + 1);
        };
        std::deque<ZQShiftRecord> records;
        // The model loop's last walk of the channel, over the same samples and bounds, met the
        // events this walk meets: all of them when it moved nothing, else those before its first
        // move and, from the first of them the search meets again, those after its last.
        const tracekit::ZQTrace& trace = getTrace(c);
        const auto u = static_cast<std::size_t>(c);
        const ZQMobilShift::ChannelWalk* walk = u < walks.size() ? &walks[u] : nullptr;
        const bool usable =
            walk && walk->valid && walk->wellStart == m_signalStartPnt && walk->wellEnd == m_signalEndPnt &&
            walk->traceStart == trace.getSignalStartPnt() && walk->traceEnd == trace.getSignalEndPnt();
        const std::size_t listEnd = usable ? walk->events.size() : 0;
        std::size_t limit = usable && walk->complete ? listEnd : (usable ? walk->prefix : 0);
        bool toEnd = usable && walk->complete;
        std::size_t next = 0;
        int at = S;
        ZQBandEvent e;
        ZQMobilShift::SeenEvent cur{};
        auto advance = [&] {
#ifndef NDEBUG
            // A listed event must be the one the search finds, centroid and all, and a complete
            // list must end where the search finds none.
            if (next < limit || (next == limit && toEnd))
                checkListed([&](ZQBandEvent& e) { return findChannelEvent(c, at, e); },
                            next < limit ? &walk->events[next] : nullptr);
#endif
            if (next < limit) {
                cur = walk->events[next++];
                return true;
            }
            if (toEnd || !findChannelEvent(c, at, e))
                return false;
            cur = {e.getStartScan(), e.getEndScan(), centroid(e)};
            if (usable) {
                std::size_t j = std::max(next, walk->prefix);
                while (j < listEnd && walk->events[j].start < cur.start)
                    ++j;
                if (j < listEnd && walk->events[j].start == cur.start && walk->events[j].end == cur.end) {
                    next = j + 1;
                    limit = listEnd;
                    toEnd = true;
                }
            }
            return true;
        };
        while (advance()) {
            const double xc = cur.centroid;
            if (xc >= D)
                break;
            int k = roundShift(fit.predictShift(xc) * Nb * 0.5, m_numScans);
            if (keepRawData)
                records.emplace_back(cur.start, cur.end, k);
            if (cur.end > D) {
                reach(cur.start - S, D - S);
                for (int t = cur.start; t <= D; ++t)
                    buffer[static_cast<std::size_t>(t - S)] = getValue(c, t);
            } else {
                k = std::max(std::min(k, cur.start - S), cur.end - D);
                reach(cur.start - S - k, cur.end - S - k);
                for (int t = cur.start; t <= cur.end; ++t)
                    buffer[static_cast<std::size_t>(t - S - k)] = getValue(c, t);
            }
            at = cur.end + 1;
        }
        reach(len, len - 1);
        for (int j = 0; j <= D - S; ++j)
            setValue(c, S + j, buffer[static_cast<std::size_t>(j)]);
        if (keepRawData)
            replayMoves(*this, records, c);
    }
    return strong;
}

} // namespace callplug
