// MergeHeal.cpp -- repairs of bands the filter cut in two: healing the dip between two peaks of one
// event, and merging two close single-peak events of one channel into one bell.
#include <callplug/adapter/ZQCapSequen.h>
#include <callplug/adapter/ZQMobilShift.h>

#include "EventPosition.h"
#include "ForwardLooks.h"
#include "ForwardWalk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace callplug {

namespace {
#ifndef NDEBUG
constexpr bool kCheckShortcuts = true;
#else
constexpr bool kCheckShortcuts = false;
#endif

// Debug builds: the table fitted late must be the one the step's first samples give.
void checkLateTable(bool ok, const std::vector<double>& W, bool okFirst, const std::vector<double>& first)
{
    if (ok != okFirst || (ok && W.size() != first.size()) ||
        (ok && !W.empty() && std::memcmp(W.data(), first.data(), W.size() * sizeof(double)) != 0)) {
        std::fprintf(stderr, "a width table fitted late differs from the step's first samples' table\n");
        std::abort();
    }
}

/// A step's width table, fitted where the first event reads it: nothing is edited before that
/// one, so it is the table of the step's first samples, which debug builds fit at the start to
/// compare.
struct LateWidthTable {
    std::vector<double> W;
    bool have = false;
    bool firstOk = false;
    std::vector<double> first;

    /// Fits the table with fit(W) unless it is fitted already; false when the fit fails.
    template <class Fit>
    bool ensure(Fit fit)
    {
        if (have)
            return true;
        const bool ok = fit(W);
        if (kCheckShortcuts)
            checkLateTable(ok, W, firstOk, first);
        have = ok;
        return ok;
    }
};

/// What the walk remembers of the event it visited last and of the one it will visit next.
struct WalkMemory {
    double prevQ = -1.0, prevH = 0.0;
    int prevCh = -1, prevLen = 0, prevNP = 0;
    double nextQ = 0.0, nextH = 0.0;
    int nextCh = -1, nextLen = 0, nextNP = 0;
};

/// Whether event A, with more than one peak, lies close enough to its neighbours on both sides for
/// the heal rules to be read; with the mobility shift at its summit and the interval there.
struct HealGate {
    bool open = false;
    double I = 0.0;
    double sh = 0.0;
};

/// The heal gate of A with look-ahead np (null: none). Fills in the walk's memory of the next event,
/// which the rules read as well.
HealGate healGate(const ZQMobilShift& mm, const ZQBandEvent& A, const ZQBandEvent* np, WalkMemory& w,
                  double H, int signalEnd)
{
    HealGate gate;
    const double x = A.getSummitLocatn();
    gate.sh = mm.calculateMobShift(x, A.getChnlID());
    if (np != nullptr) {
        const ZQBandEvent& N = *np;
        w.nextQ = positionAfter(N) - mm.calculateMobShift(N.getSummitLocatn(), N.getChnlID());
        w.nextH = N.getPeakHeight(0);
        w.nextCh = N.getChnlID();
        w.nextLen = N.getLength();
    } else {
        w.nextQ = signalEnd + 10000;
        w.nextH = H;
        w.nextCh = -1;
    }
    gate.I = mm.calculateInterval(x);
    const double g = A.getNumPeaks() == 2 ? 1.75000001 : 2.00000001;
    const double gB = (A.getFirstPeakLocatn() - gate.sh) - w.prevQ;
    const double gA = w.nextQ - (A.getLastPeakLocatn() - gate.sh);
    gate.open = w.nextH > 0.50000001 * H && gB < g * gate.I && gA < g * gate.I;
    return gate;
}

/// What the heal rules read of an event that passed the gate and of its neighbours.
struct HealScene {
    const ZQCapSequen& well;
    const ZQBandEvent& A;
    const WalkMemory& w;
    double x, S, H, I;
    double span, maxH;
    int K;
    bool slim, prevSame, nextSame;

    bool far(double k) const { return x > S + k * I; }
    double sample(int t) const
    {
        return t >= 0 && t < well.getNumScans() ? well.getValue(A.getChnlID(), t) : 0.0;
    }
};

/// Whether any heal rule joins peaks j and j + 1 of the scene's event across the dip between them.
bool healRuleHolds(const HealScene& s, int j)
{
    const ZQBandEvent& A = s.A;
    const double I = s.I, span = s.span, maxH = s.maxH, H = s.H;
    const int K = s.K;
    const bool slim = s.slim, prevSame = s.prevSame, nextSame = s.nextSame;
    const WalkMemory& w = s.w;
    const double prevH = w.prevH, nextH = w.nextH;
    auto far = [&s](double k) { return s.far(k); };
    auto sample = [&s](int t) { return s.sample(t); };
    const double dip = A.getDipHeightAfterPeak(j);
    const double lower = std::min(A.getPeakHeight(j), A.getPeakHeight(j + 1));
    const double pL = A.getPeakLocatn(j), pR = A.getPeakLocatn(j + 1);
    const double d = pR - pL;
    const double dPrev = pR - w.prevQ, dNext = w.nextQ - pL;
    const double dipOther = K == 2 ? A.getDipHeightAfterPeak(1 - j) : 0.0;
    const bool rules[] = {
        /* H1 */ dip > 0.75000001 * lower && (d < static_cast<double>(0.400001f) * I || slim) && far(10),
        /* H2 */ dip > static_cast<double>(0.700001f) * lower &&
            (d < static_cast<double>(0.350001f) * I || slim) && far(10),
        /* H3 */ d < 0.50000001 * I && span < 2.20000001 * I && maxH < 0.90000001 * H &&
            ((prevSame && nextH > maxH) || (nextSame && prevH > maxH)),
        /* H4 */ d < 0.450000001 * I && span < 2.30000001 * I && maxH < 1.20000001 * H && prevSame &&
            nextSame && (nextH > maxH || prevH > maxH),
        /* H5 */ d < 0.450000001 * I && span < 2.10000001 * I && (prevSame || nextSame),
        /* H6 */ span < 2.20000001 * I && maxH < 1.000000000001 * H && d < 0.350000001 * I && far(10),
        /* H7 */ span < 2.25000001 * I && K == 1 && maxH < 1.050000000001 * H && d < 0.500000001 * I &&
            !prevSame && !nextSame && far(50) &&
            (dPrev < 0.500000000001 * span || dNext < 0.500000000001 * span),
        /* H8 */ span < 2.50000001 * I && K == 1 && maxH < 0.600000000001 * H && !prevSame && !nextSame &&
            (dPrev < 0.400000000001 * span || dNext < 0.400000000001 * span),
        /* H9 */ span < 2.30000001 * I && K == 1 && prevSame && nextSame && d < 0.60000001 * I &&
            maxH < 1.350000001 * nextH && maxH < 1.350000001 * prevH,
        /* H10 */ span < 2.40000001 * I && K == 1 && maxH < 1.10000001 * nextH && maxH < 1.10000001 * prevH &&
            ((prevSame && dPrev < 0.550000001 * span) || (nextSame && dNext < 0.550000001 * span)),
        /* H11 */ span < 3.35000001 * I && K == 2 &&
            (j == 1 ? dPrev < 0.600000001 * span : dNext < 0.600000001 * span),
        /* H12 */ span < 2.20000001 * I && far(30) &&
            ((prevSame && maxH < 1.15000001 * prevH) || (nextSame && maxH < 1.15000001 * nextH)),
        /* H13 */ span < 2.70000001 * I && K == 1 &&
            ((prevSame && dPrev < 0.56000001 * span) || (nextSame && dNext < 0.56000001 * span)),
        /* H14 */ span < 2.32000001 * I && K == 1 && dip > 0.60000001 * lower && d < 0.6500000001 * I,
        /* H15 */ span < 2.15000001 * I && K == 1 && far(50) &&
            (dPrev < 0.55000001 * span || dNext < 0.55000001 * span),
        /* H16 */ span < 2.25000001 * I && K == 1 && far(150),
        /* H17 */ span < 2.61000001 * I && K == 1 && far(150) &&
            ((prevSame && sample(A.getStartScan() - 2) > 0 && dPrev < 0.57000001 * span &&
              A.getLength() < 1.350000001 * w.prevLen) ||
             (nextSame && sample(A.getEndScan() + 2) > 0 && dNext < 0.57000001 * span &&
              A.getLength() < 1.350000001 * w.nextLen)),
        /* H18 */ span < 2.50000001 * I && d < 0.40000001 * I && far(150),
        /* H19 */ span < 2.420000001 * I && d < 0.550000001 * I && prevSame && nextSame && far(150),
        /* H20 */ span < 2.360000001 * I && d < 0.500000001 * I && far(150) &&
            (dPrev < 0.52000001 * span || dNext < 0.52000001 * span),
        /* H21 */ K == 2 && (A.getPeakLocatn(2) - A.getPeakLocatn(0)) / I < 1.2000001 &&
            1.5000000012 * dipOther < dip && (j == 0 ? !prevSame : !nextSame),
    };
    return std::any_of(std::begin(rules), std::end(rules), [](bool b) { return b; });
}

/// Replaces the dip after peak j of A with one bell from the dip level up to the event's height;
/// true when a sample was written.
bool bellOverDip(ZQCapSequen& well, const ZQBandEvent& A, int j, double maxH)
{
    const int c = A.getChnlID();
    const double dip = A.getDipHeightAfterPeak(j);
    // The bell spans the dip level at a and b.
    const double t = 1.0000001 * dip;
    int a = A.getPeakLocatn(j), b = A.getPeakLocatn(j + 1);
    while (a > 0 && well.getValue(c, a) > t)
        --a;
    while (b < well.getNumScans() - 1 && well.getValue(c, b) > t)
        ++b;
    const double centre = (a + b) * 0.5 + 0.0003;
    const double sigma = (b - a) * 0.50000001;
    const double amp = maxH - dip;
    bool edited = false;
    for (int s = a + 1; s < b; ++s) {
        const double z = (s - centre) / sigma;
        well.setValue(c, s, dip + amp * std::exp(-z * z));
        edited = true;
    }
    return edited;
}

/// Heals each dip of the scene's event that a rule joins across, counting those that start by
/// dataEndPnt in count; true when a sample was written.
bool healDips(ZQCapSequen& well, const HealScene& scene, int& count)
{
    bool edited = false;
    for (int j = 0; j < scene.K; ++j) {
        if (!healRuleHolds(scene, j))
            continue;
        edited = bellOverDip(well, scene.A, j, scene.maxH) || edited;
        if (scene.A.getStartScan() <= well.getDataEndPnt())
            ++count;
    }
    return edited;
}

/// The position of the event before, for the merge step's tests: formed when a test first reads it;
/// until then the event, one the walk record keeps, stands for it.
class LatePosition {
public:
    LatePosition(const ZQMobilShift& mm, WalkMemory& w) : m_mm(mm), m_w(w) { }

    double get()
    {
        if (m_event != nullptr) {
            m_w.prevQ = positionBefore(*m_event) - m_mm.calculateMobShift(m_x, m_event->getChnlID());
            m_event = nullptr;
            // Debug builds formed it when the event was met, and the late one must match.
            if (kCheckShortcuts && std::memcmp(&m_eager, &m_w.prevQ, sizeof m_eager) != 0) {
                std::fprintf(stderr, "a merge step's late position differs from the one formed in time\n");
                std::abort();
            }
        }
        return m_w.prevQ;
    }

    /// Event e with summit x, kept by the walk record, stands for the position until it is read;
    /// eager is that position formed now (debug builds only).
    void defer(const ZQBandEvent* e, double x, double eager)
    {
        m_event = e;
        m_x = x;
        m_eager = eager;
    }

    /// The position is q, formed now.
    void set(double q)
    {
        m_w.prevQ = q;
        m_event = nullptr;
    }

private:
    const ZQMobilShift& m_mm;
    WalkMemory& m_w;
    const ZQBandEvent* m_event = nullptr;
    double m_x = 0.0, m_eager = 0.0;
};

/// Whether a's channel has a positive sample in the five scans after a's end. A merge partner B
/// starts on one, so where there is none there is no B to search for (debug builds search anyway
/// into B and check).
bool positiveSoonAfter(const ZQCapSequen& well, const ZQBandEvent& a, ZQBandEvent& B)
{
    const int c = a.getChnlID();
    // Most events have no positive sample there, so all five are read: a test without an early way
    // out costs less than the branch on each sample.
    const double* y = well.getTrace(c).getSamples().getDataAddress(0);
    bool any = false;
    for (int s = std::max(a.getEndScan() + 1, 0), to = std::min(a.getEndScan() + 5, well.getNumScans() - 1);
         s <= to; ++s)
        any |= y[s] > 0;
    if (kCheckShortcuts && !any && well.findChannelEvent(c, a.getEndScan() + 1, B) &&
        B.getStartScan() - a.getEndScan() <= 5) {
        std::fprintf(stderr, "a merge partner starts where its channel has no positive sample\n");
        std::abort();
    }
    return any;
}

/// Fills in the walk's memory of the event after merge partners A and B (C is working room).
void lookPastPair(const ZQCapSequen& well, const ZQMobilShift& mm, const ZQBandEvent& B, int c,
                  ZQBandEvent& C, WalkMemory& w, double H)
{
    int after[4];
    std::fill_n(after, 4, B.getLastPeakLocatn());
    after[c] = B.getEndScan() + 1;
    if (well.findNextEvent(after, C, 1)) {
        w.nextQ = positionAfter(C) - mm.calculateMobShift(C.getSummitLocatn(), C.getChnlID());
        w.nextH = C.getPeakHeight(0);
        w.nextCh = C.getChnlID();
        w.nextNP = C.getNumPeaks();
        w.nextLen = C.getLength();
    } else {
        w.nextQ = well.getSignalEndPnt() + 10000;
        w.nextH = H;
        w.nextCh = -1;
    }
}

/// What the merge rules read of two single-peak events A and B of one channel and their
/// neighbours, in bases of the interval I where they are spans.
struct MergeScene {
    const WalkMemory& w;
    double H, wMax, m, rA, rB, span, mid, pA, pB, dA, dB;
    int g, T, O;
    bool prevSame, nextSame, singles;
};

/// Whether any merge rule joins the scene's two events into one.
bool mergeRuleHolds(const MergeScene& s, double I, double S)
{
    const double H = s.H, wMax = s.wMax, m = s.m, rA = s.rA, rB = s.rB, span = s.span, mid = s.mid;
    const double pA = s.pA, pB = s.pB, dA = s.dA, dB = s.dB;
    const int g = s.g, T = s.T, O = s.O;
    const bool prevSame = s.prevSame, nextSame = s.nextSame, singles = s.singles;
    const WalkMemory& w = s.w;
    auto far = [&](double k) { return pA > S + k * I; };
    const bool rules[] = {
        /* M1 */ m * 1.00000000001 > wMax && span < 2.650000000001 && pA < mid && mid < pB &&
            rA < 0.600000001 && rB < 0.600000001 && prevSame && w.prevNP == 2 && nextSame && w.nextNP == 2 &&
            g == 2,
        /* M2 */ span < 2.600000000001 && 1.00000001 * H > wMax &&
            ((prevSame && dB < 0.500000001 * span) || (nextSame && dA < 0.500000001 * span)),
        /* M3 */ prevSame && nextSame && singles && span < 2.500000000001 && T < 0.6000001 * O,
        /* M4 */ singles && span < 2.1500000000001 && wMax < 0.600000001 * H && wMax < 0.550000001 * m,
        /* M5 */ prevSame && nextSame && singles && span < 2.370000000001 && T < 1.2500001 * O && far(150),
        /* M6 */ singles && span < 1.60000000001 && T < 1.1000001 * O && far(150),
        /* M7 */ singles && span < 2.50000000001 && T < 1.55000001 * O && far(150) &&
            (dB < 0.4900000001 * span || dA < 0.4900000001 * span),
        /* M8 */ span < 1.90000000001 && wMax < 0.850000001 * H && wMax < 0.92000001 * m && far(150),
        /* M9 */ span < 2.20000000001 && wMax < 0.800000001 * H && far(150) && T < 1.17000001 * O,
        /* M10 */ span < 1.82000000001 && g < 3 && far(150),
        /* M11 */ span < 2.33000000001 && singles && g < 3 && wMax < 1.000000001 * H && far(150) &&
            (dB < 0.5400000001 * span || dA < 0.5400000001 * span),
        /* M12 */ span < 2.15000000001 && wMax < 1.2000000001 * m && far(150),
        /* M13 */ span < 1.95000000001 && wMax < 1.000001 * H && rA < 0.7500001 && rB < 0.7500001 && far(100),
    };
    return std::any_of(std::begin(rules), std::end(rules), [](bool b) { return b; });
}

/// Replaces A, B and the gap between them with one bell over both.
void bellOverPair(ZQCapSequen& well, const ZQBandEvent& A, const ZQBandEvent& B, int T)
{
    const int c = A.getChnlID();
    const double cM = (A.getStartScan() + B.getEndScan()) * 0.5 + 0.0001;
    const double hM = (A.getMaxHeight() + B.getMaxHeight()) * 0.500001;
    const double sM = T * 0.500001;
    for (int s = A.getStartScan(); s <= B.getEndScan(); ++s) {
        const double z = (s - cM) / sM;
        well.setValue(c, s, hM * std::exp(-z * z));
    }
}
} // namespace

int ZQCapSequen::healSplitSingleBand()
{
    // The width table is read only by an event that passes the gate, and nothing is edited before
    // the first one: it is fitted there, over the samples the step began with, and a failed fit
    // still leaves the step with nothing done.
    LateWidthTable table;
    if (kCheckShortcuts)
        table.firstOk = fitExpectedWidthTable(table.first);
    const ZQMobilShift& mm = model();
    const double H = refHeight;
    WalkMemory w;
    w.prevH = H;
    int count = 0;
    bool prevQStale = false;
    ForwardWalk walk(*this);
    // The look-ahead N is the event the walk meets next unless this event's repair changed the
    // samples: then it is taken over instead of searched for again. Both are read where the walk
    // keeps them.
    const ZQBandEvent* ap = walk.next();
    while (ap != nullptr) {
        const ZQBandEvent& A = *ap;
        const int c = A.getChnlID();
        const ZQBandEvent* np = walk.peek();
        const bool hasNext = np != nullptr;
        const double x = A.getSummitLocatn();
        const int n = A.getNumPeaks();
        // Most events have one peak or a low event before them: the look-ahead's position, the
        // interval and the shift are formed only for those the gate still reads them for.
        HealGate gate;
        const bool gated = n > 1 && w.prevH > 0.50000001 * H;
        if (gated) {
            if (kCheckShortcuts && prevQStale) {
                std::fprintf(stderr, "the heal gate read a position it was told it would not need\n");
                std::abort();
            }
            gate = healGate(mm, A, np, w, H, m_signalEndPnt);
        }
        if (gate.open && !table.ensure([this](std::vector<double>& t) { return expectedWidthTable(t); }))
            return count;
        bool edited = false;
        if (gate.open) {
            const double Wx = expectedWidthAt(table.W, x);
            const double maxH = A.getMaxHeight();
            const HealScene scene{
                .well = *this,
                .A = A,
                .w = w,
                .x = x,
                .S = static_cast<double>(m_signalStartPnt),
                .H = H,
                .I = gate.I,
                .span = w.nextQ - w.prevQ,
                .maxH = maxH,
                .K = n - 1,
                .slim = 0.8000001 * H * Wx > A.getWidthAtHalfHeight() * maxH,
                .prevSame = w.prevCh == c,
                .nextSame = w.nextCh == c,
            };
            edited = healDips(*this, scene, count);
        }
        w.prevH = A.getPeakHeight(n - 1);
        w.prevLen = A.getLength();
        w.prevCh = c;
        // The position of A, a centroid over its samples for one peak, is read only by the gate of
        // the next event; where that event is known and stops the gate first, it is not formed.
        const bool nextGates = edited || (hasNext && np->getNumPeaks() > 1 && w.prevH > 0.50000001 * H);
        if (nextGates)
            w.prevQ = positionBefore(A) - (gated ? gate.sh : mm.calculateMobShift(x, c));
        prevQStale = !nextGates;
        if (edited) {
            ap = walk.next();
        } else {
            // The same search from the same positions over the same samples.
            ap = np;
            if (hasNext)
                walk.advance();
        }
    }
    return count;
}

int ZQCapSequen::mergeTwoPeaks()
{
    // As in the heal step, the width table is fitted where the first candidate reads it, before
    // any edit of the step.
    LateWidthTable table;
    if (kCheckShortcuts)
        table.firstOk = fitExpectedWidthTable(table.first);
    const ZQMobilShift& mm = model();
    const double H = refHeight;
    const double S = m_signalStartPnt;
    WalkMemory w;
    w.prevH = H;
    int count = 0;
    int pos[4] = {m_signalStartPnt, m_signalStartPnt, m_signalStartPnt, m_signalStartPnt};
    // B and C are read only after a search filled them: they keep their sample storage.
    ZQBandEvent B, C;
    // The walk moves every channel's position at each event, so the merged search would look again
    // in every channel; its answers are kept per channel instead, or read from the walk record.
    ForwardLooks walk(*this, pos);
    LatePosition prevQ(mm, w);
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& A = *found;
        const int c = A.getChnlID();
        pos[c] = A.getLastPeakLocatn() + 1;
        if (A.getLastPeakLocatn() + 1 >= m_signalEndPnt)
            break;
        const double x = A.getSummitLocatn();
        double sh = 0.0;
        bool shifted = false;
        auto shiftA = [&] {
            if (!shifted) {
                sh = mm.calculateMobShift(x, c);
                shifted = true;
            }
            return sh;
        };
        // The tests are the same, the cheap look at A's channel first: most events have no
        // partner, and then the position before them is never read.
        const bool candidate = A.getNumPeaks() <= 1 && positiveSoonAfter(*this, A, B) &&
                               !(x - shiftA() < prevQ.get()) && findChannelEvent(c, A.getEndScan() + 1, B) &&
                               B.getNumPeaks() <= 1 && B.getStartScan() - A.getEndScan() <= 5;
        if (candidate && !table.ensure([this](std::vector<double>& t) { return expectedWidthTable(t); }))
            return count;
        if (candidate) {
            lookPastPair(*this, mm, B, c, C, w, H);
            const double Wx = expectedWidthAt(table.W, x);
            const double I = mm.calculateInterval(x);
            const double pA = A.getPeakLocatn(0) - shiftA(), pB = B.getPeakLocatn(0) - shiftA();
            const MergeScene scene{
                .w = w,
                .H = H,
                .wMax = std::max(A.getMaxHeight(), B.getMaxHeight()),
                .m = std::min(w.prevH, w.nextH),
                .rA = A.getWidthAtHalfHeight() / Wx,
                .rB = B.getWidthAtHalfHeight() / Wx,
                .span = std::max((w.nextQ - prevQ.get()) / I, 0.0),
                .mid = (w.nextQ + prevQ.get()) * 0.500001,
                .pA = pA,
                .pB = pB,
                .dA = (w.nextQ - pA) / I,
                .dB = (pB - prevQ.get()) / I,
                .g = B.getStartScan() - A.getEndScan(),
                .T = A.getLength() + B.getLength(),
                .O = std::min(w.prevLen, w.nextLen),
                .prevSame = w.prevCh == c,
                .nextSame = w.nextCh == c,
                .singles = w.prevNP == 1 && w.nextNP == 1,
            };
            if (mergeRuleHolds(scene, I, S)) {
                bellOverPair(*this, A, B, scene.T);
                if (A.getStartScan() <= dataEndPnt)
                    ++count;
            }
        }
        w.prevNP = A.getNumPeaks();
        w.prevLen = A.getLength();
        if (walk.holdsForPass(&A))
            prevQ.defer(&A, x, kCheckShortcuts ? positionBefore(A) - shiftA() : 0.0);
        else
            prevQ.set(positionBefore(A) - shiftA());
        w.prevH = A.getPeakHeight(A.getNumPeaks() - 1);
        w.prevCh = c;
        // The first peak is a call the loop would make for every channel.
        const int past = A.getFirstPeakLocatn() + 1;
        for (int k = 0; k < 4 && k < m_numChnls; ++k)
            pos[k] = std::max(pos[k], past);
        pos[c] = A.getEndScan() + 1;
    }
    return count;
}

} // namespace callplug
