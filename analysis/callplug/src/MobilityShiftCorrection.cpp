// MobilityShiftCorrection.cpp -- procedure 4: the channels lined up on channel 0 by the mobility
// model, then the base spacing evened out by the drift that a spacing fit's high orders describe;
// every move is replayed on the caller's raw arrays so what the caller reads stays in register.
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQMobilShift.h>
#include <callplug/ZQSpacingFit.h>

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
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

// Writes one channel's moves straight into the caller's array. The targets written so far always
// form the prefix 0..f-1: a write that starts beyond f first clears the skipped scans (they would
// stay zero had nothing landed on them, and nothing before this write has). Old values are kept
// only for the scans sLo..sHi that a write has actually changed, saved just before it; every other
// scan still holds its old value. Most passes move few blocks of a channel, many none at all, and
// a block that stays where it is need not be written.
class RawArrayReplay {
public:
    RawArrayReplay(double* out, int n)
        : m_out(out), m_n(n), m_old(std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(n))),
          m_sLo(n)
    { }

    // Samples a..b move k scans earlier: out[t - k] = get(t) wherever t - k lies inside the array.
    void move(long a, long b, long k)
    {
        const long lo = std::max(a, k), hi = std::min(b, m_n - 1 + k);
        if (lo > hi)
            return;
        if (k == 0) {
            // Only the scans an earlier write changed need their old values back.
            hole(lo);
            for (long t = std::max(lo, m_sLo), top = std::min({hi, m_f - 1, m_sHi}); t <= top; ++t)
                m_out[t] = m_old[static_cast<std::size_t>(t)];
            m_f = std::max(m_f, hi + 1);
            return;
        }
        prepare(lo - k, hi - k);
        // The targets are saved now, so a source outside sLo..sHi is not among them. Most of a read
        // moves in long runs: the parts of the source inside the array are copied as blocks.
        long t = lo;
        for (; t <= hi && t < 0; ++t)
            m_out[t - k] = get(t);
        const long in = std::min(hi, m_n - 1);
        while (t <= in) {
            const bool saved = t >= m_sLo && t <= m_sHi;
            const long end = saved ? std::min(in, m_sHi) : (t < m_sLo ? std::min(in, m_sLo - 1) : in);
            const double* from = saved ? m_old.get() : m_out;
            std::copy(from + t, from + end + 1, m_out + (t - k));
            t = end + 1;
        }
        for (; t <= hi; ++t)
            m_out[t - k] = get(t);
    }

    // Scans x..y, held to the array, are cleared.
    void zero(long x, long y)
    {
        x = std::max(x, 0L);
        y = std::min(y, m_n - 1);
        if (x > y)
            return;
        prepare(x, y);
        std::fill(m_out + x, m_out + y + 1, 0.0);
    }

    // The gap between block rec and the next block, resampled to the length their moves leave it.
    void gapBetween(const ZQShiftRecord& rec, const ZQShiftRecord& next)
    {
        const long p = static_cast<long>(next.startScan) - rec.endScan - 1;
        const long q = (static_cast<long>(next.startScan) - next.shift) - (rec.endScan - rec.shift) - 1;
        if (q <= 0 || p < 1 || p > m_n || q > m_n)
            return;
        if (p == q) {
            // An even gap is the samples themselves, moved with the block before it.
            move(static_cast<long>(rec.endScan) + 1, static_cast<long>(rec.endScan) + p, rec.shift);
            return;
        }
        const long at = static_cast<long>(rec.endScan) - rec.shift + 1;
        const long lo = std::max(at, 0L), hi = std::min(at + q - 1, m_n - 1);
        if (lo > hi)
            return;
        prepare(lo, hi);
        const double* from = gapSource(static_cast<long>(rec.endScan) - 1, p);
        if (lo == at && hi == at + q - 1) {
            resampleGap(from + 2, static_cast<int>(p), m_out + at, static_cast<int>(q));
            return;
        }
        m_dst.resize(static_cast<std::size_t>(q));
        resampleGap(from + 2, static_cast<int>(p), m_dst.data(), static_cast<int>(q));
        for (long i = lo; i <= hi; ++i)
            m_out[i] = m_dst[static_cast<std::size_t>(i - at)];
    }

    // Scans nothing landed on are cleared; nothing reads them any more.
    void clearUnreached()
    {
        if (m_f < m_n)
            std::fill(m_out + m_f, m_out + m_n, 0.0);
    }

private:
    void save(long x, long y)
    {
        if (m_sLo > m_sHi) {
            std::copy(m_out + x, m_out + y + 1, m_old.get() + x);
            m_sLo = x;
            m_sHi = y;
            return;
        }
        if (x < m_sLo) {
            std::copy(m_out + x, m_out + m_sLo, m_old.get() + x);
            m_sLo = x;
        }
        if (y > m_sHi) {
            std::copy(m_out + m_sHi + 1, m_out + y + 1, m_old.get() + m_sHi + 1);
            m_sHi = y;
        }
    }

    void hole(long x)
    {
        if (x > m_f) {
            save(m_f, x - 1);
            std::fill(m_out + m_f, m_out + x, 0.0);
            m_f = x;
        }
    }

    // Scans x..y (inside the array) are about to be written.
    void prepare(long x, long y)
    {
        hole(x);
        save(x, y);
        m_f = std::max(m_f, y + 1);
    }

    double get(long i) const
    {
        i = std::clamp<long>(i, 0, m_n - 1);
        return i >= m_sLo && i <= m_sHi ? m_old[static_cast<std::size_t>(i)] : m_out[i];
    }

    // Two samples before a gap of p scans, the gap and one after it, s0 on, read inside the
    // array. The targets are saved already: a stretch wholly outside the saved scans is not among
    // them and is read where it lies, one wholly inside them from the old values.
    const double* gapSource(long s0, long p)
    {
        const long s1 = s0 + p + 2;
        if (s0 >= 0 && s1 <= m_n - 1 && (s1 < m_sLo || s0 > m_sHi))
            return m_out + s0;
        if (s0 >= 0 && s1 <= m_n - 1 && s0 >= m_sLo && s1 <= m_sHi)
            return m_old.get() + s0;
        m_src.resize(static_cast<std::size_t>(p) + 3);
        for (long j = 0; j < p + 3; ++j)
            m_src[static_cast<std::size_t>(j)] = get(s0 + j);
        return m_src.data();
    }

    double* m_out;
    long m_n;
    std::unique_ptr<double[]> m_old;
    long m_f = 0, m_sLo, m_sHi = -1;
    std::vector<double> m_src, m_dst;
};

// The scan of an event's centroid.
double centroidScan(const ZQBandEvent& e)
{
    return e.getStartScan() + e.getCentroid(0, e.getEndScan() - e.getStartScan());
}

// The first and last clean pairs a spacing pass accepted: the midpoints and differences of their
// centroids.
struct AcceptedPairs {
    bool accepted = false;
    double fM = 0.0, fD = -1.0, lM = 0.0, lD = 0.0;
};

// Adds every clean pair of consecutive good events from S to D to the fit, as the midpoint of the
// centroids and their difference. The walk only reads the traces; the index ends before the
// channels move.
AcceptedPairs observeCleanPairs(ZQCapSequen& well, ZQSpacingFit& fit, int S, int D, double lo, double hi)
{
    AcceptedPairs ends;
    // Two events that trade roles: the second of a pair leads the next one, its samples not copied.
    ZQBandEvent events[2];
    ZQBandEvent* A = &events[0];
    ZQBandEvent* B = &events[1];
    int reached[4];
    const ZQCapSequen::EventScope indexed(well);
    if (!well.findNextGoodEvent(S, lo, hi, 4, *A, nullptr, reached))
        return ends;
    while (A->getStartScan() <= D) {
        const int summit = A->getSummitLocatn() + 1;
        int pos[4] = {summit, summit, summit, summit};
        if (!well.findNextEvent(pos, *B, 1, reached))
            break;
        bool ranOut = false;
        // A pair's second centroid is the next pair's first: the samples are the same.
        double cA = 0.0;
        bool knownA = false;
        for (;;) {
            if (!B->isGoodEvent(lo, hi, 4) || well.eventIsOverlapping(*B))
                break;
            if (!knownA)
                cA = centroidScan(*A);
            assert(std::bit_cast<std::uint64_t>(cA) == std::bit_cast<std::uint64_t>(centroidScan(*A)));
            const double cB = centroidScan(*B);
            const double diff = cB - cA, mid = (cA + cB) * 0.500001;
            if (mid > D)
                break;
            if (ends.fD < 0) {
                ends.fM = mid;
                ends.fD = diff;
            }
            ends.lM = mid;
            ends.lD = diff;
            ends.accepted = true;
            fit.addNewObservatn(mid, diff);
            std::swap(A, B);
            cA = cB;
            knownA = true;
            pos[static_cast<int>(A->getChnlID())] = A->getEndScan() + 1;
            if (!well.findNextEvent(pos, *B, 1)) {
                ranOut = true;
                break;
            }
        }
        if (ranOut || !well.findNextGoodEvent(B->getLastPeakLocatn() + 1, lo, hi, 4, *A, pos, reached))
            break;
    }
    return ends;
}

// The ends of the read, before the first accepted pair and after the last, are held to those
// pairs' spacing, one observation every g scans.
void padFitEnds(ZQSpacingFit& fit, int S, int D, int g, const AcceptedPairs& ends)
{
    double x = S + 1;
    do {
        fit.addNewObservatn(x, ends.fD);
        x += g;
    } while (x < ends.fM);
    x = D - 1;
    do {
        fit.addNewObservatn(x, ends.lD);
        x -= g;
    } while (x > ends.lM);
}

// The events of one channel from the signal start on, as a spacing pass meets them. The model
// loop's last walk of the channel, over the same samples and bounds, met the events this walk
// meets: all of them when it moved nothing, else those before its first move and, from the first
// of them the search meets again, those after its last. Those are read from the walk, the others
// searched for.
class ChannelEvents {
public:
    ChannelEvents(const ZQCapSequen& well, int c, const ZQMobilShift::ChannelWalk* walk)
        : m_well(well), m_c(c), m_walk(walk)
    {
        const tracekit::ZQTrace& trace = well.getTrace(c);
        m_usable = walk && walk->valid && walk->wellStart == well.getSignalStartPnt() &&
                   walk->wellEnd == well.getSignalEndPnt() && walk->traceStart == trace.getSignalStartPnt() &&
                   walk->traceEnd == trace.getSignalEndPnt();
        m_listEnd = m_usable ? walk->events.size() : 0;
        m_limit = m_usable && walk->complete ? m_listEnd : (m_usable ? walk->prefix : 0);
        m_toEnd = m_usable && walk->complete;
    }

    // The next event from scan `at` on, into cur; false when there is none.
    bool next(int at, ZQMobilShift::SeenEvent& cur)
    {
#ifndef NDEBUG
        // A listed event must be the one the search finds, centroid and all, and a complete list
        // must end where the search finds none.
        if (m_next < m_limit || (m_next == m_limit && m_toEnd))
            checkListed([&](ZQBandEvent& e) { return m_well.findChannelEvent(m_c, at, e); },
                        m_next < m_limit ? &m_walk->events[m_next] : nullptr);
#endif
        if (m_next < m_limit) {
            cur = m_walk->events[m_next++];
            return true;
        }
        if (m_toEnd || !m_well.findChannelEvent(m_c, at, m_found))
            return false;
        cur = {m_found.getStartScan(), m_found.getEndScan(), centroidScan(m_found)};
        if (m_usable)
            rejoinWalk(cur);
        return true;
    }

private:
    // Where the search meets an event the walk listed after its last move again, the rest of the
    // list holds.
    void rejoinWalk(const ZQMobilShift::SeenEvent& cur)
    {
        std::size_t j = std::max(m_next, m_walk->prefix);
        while (j < m_listEnd && m_walk->events[j].start < cur.start)
            ++j;
        if (j < m_listEnd && m_walk->events[j].start == cur.start && m_walk->events[j].end == cur.end) {
            m_next = j + 1;
            m_limit = m_listEnd;
            m_toEnd = true;
        }
    }

    const ZQCapSequen& m_well;
    int m_c;
    const ZQMobilShift::ChannelWalk* m_walk;
    bool m_usable = false;
    std::size_t m_listEnd = 0, m_limit = 0, m_next = 0;
    bool m_toEnd = false;
    ZQBandEvent m_found;
};

// Scans S..D of one channel as the spacing pass rewrites them. Scans before filled hold a value
// already: the blocks land in scan order, mostly, so the scans nothing lands on are cleared as a
// block passes them and at the end, not up front.
struct RespacedScans {
    double* data;
    long filled = 0;

    // Scans from..to are about to be written.
    void reach(long from, long to)
    {
        if (from > filled)
            std::fill(data + filled, data + from, 0.0);
        filled = std::max(filled, to + 1);
    }
};

// Moves each event of channel c in S..D by the shift the spacing fit predicts at its centroid,
// written through buffer (room for S..D) back into the channel; the moves are replayed on the
// caller's raw array when it is kept.
void respaceChannel(ZQCapSequen& well, int c, const ZQSpacingFit& fit, int Nb, int S, int D,
                    const ZQMobilShift::ChannelWalk* walk, double* buffer)
{
    const long len = static_cast<long>(D) - S + 1;
    RespacedScans out{buffer};
    std::deque<ZQShiftRecord> records;
    ChannelEvents events(well, c, walk);
    ZQMobilShift::SeenEvent cur{};
    int at = S;
    while (events.next(at, cur)) {
        const double xc = cur.centroid;
        if (xc >= D)
            break;
        int k = roundShift(fit.predictShift(xc) * Nb * 0.5, well.getNumScans());
        if (well.getKeepRawData())
            records.emplace_back(cur.start, cur.end, k);
        if (cur.end > D) {
            out.reach(cur.start - S, D - S);
            for (int t = cur.start; t <= D; ++t)
                buffer[static_cast<std::size_t>(t - S)] = well.getValue(c, t);
        } else {
            k = std::max(std::min(k, cur.start - S), cur.end - D);
            out.reach(cur.start - S - k, cur.end - S - k);
            for (int t = cur.start; t <= cur.end; ++t)
                buffer[static_cast<std::size_t>(t - S - k)] = well.getValue(c, t);
        }
        at = cur.end + 1;
    }
    out.reach(len, len - 1);
    for (int j = 0; j <= D - S; ++j)
        well.setValue(c, S + j, buffer[static_cast<std::size_t>(j)]);
    if (well.getKeepRawData())
        replayMoves(well, records, c);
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
    RawArrayReplay replay(rawData[chnl], n);
    const ZQShiftRecord first = records.front();
    replay.move(0, static_cast<long>(std::min(first.startScan, n)) - 1, first.shift);
    if (first.shift < 0)
        replay.zero(0, -static_cast<long>(first.shift) - 1);
    ZQShiftRecord rec = first;
    while (!records.empty()) {
        rec = records.front();
        records.pop_front();
        replay.move(std::max(rec.startScan, 0), std::min(rec.endScan, n - 1), rec.shift);
        if (!records.empty())
            replay.gapBetween(rec, records.front());
    }
    const long e = rec.endScan, k = rec.shift;
    if (k < 0) {
        replay.move(e + 1, n - 1 + k, k);
    } else {
        replay.move(e + 1, n - 1, k);
        replay.zero(n - k, n - 1);
    }
    replay.clearUnreached();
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
    const AcceptedPairs ends =
        observeCleanPairs(*this, fit, S, D, refHeight * 0.7500001, refHeight * 1.3000001);
    // Without one accepted pair there is nothing to fill the ends with: the pass changes nothing.
    if (!ends.accepted)
        return false;
    padFitEnds(fit, S, D, later ? 35 : 50, ends);
    if (!fit.setUpCurve())
        return false;
    const bool strong = fit.highOrdersAreStrong();
    const auto buffer = std::make_unique_for_overwrite<double[]>(static_cast<std::size_t>(D - S + 1));
    for (int c = 0; c < m_numChnls; ++c) {
        const auto u = static_cast<std::size_t>(c);
        respaceChannel(*this, c, fit, Nb, S, D, u < walks.size() ? &walks[u] : nullptr, buffer.get());
    }
    return strong;
}

} // namespace callplug
