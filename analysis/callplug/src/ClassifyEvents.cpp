// ClassifyEvents.cpp -- band-event classification: the fit-and-classify passes, the step sequence and
// the steps that remove noise, middle triplet members and low bands hidden under other channels.
#include <callplug/adapter/ZQCapSequen.h>

#include <callkernel/SpacingPassEnds.h>

#include "ForwardWalk.h"

#include "ChannelRun.h"
#include "ChannelRunHeight.h"
#include "ChannelRunList.h"
#include "EventPosition.h"
#include "MultipletRules.h"
#include "NoisePeakRules.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace callplug {

namespace {
// Read when no mobility model has been created yet: interval 3.00000001, no shifts.
const ZQMobilShift& unfittedModel()
{
    static const ZQMobilShift m(4);
    return m;
}

// eventIsExtraMultiplet, after the noise decision nq of the same event: at the same height level
// the noise decision already made both neighbour searches, unless it needed none.
bool isExtraMultiplet(const ZQCapSequen& well, ForwardWalk& walk, const ZQBandEvent& e,
                      const noise::NoiseMeasures& nq, multiplet::MultipletMeasures& q)
{
    if (e.getNumPeaks() > 1)
        return false;
    const double h = 0.500001 * well.getRefHeight();
    const char c = e.getChnlID();
    if (nq.searched && nq.h == h) {
        if (!nq.foundB || nq.beforeEvent().getChnlID() != c || !nq.foundA || nq.afterEvent().getChnlID() != c)
            return false;
        q.prev = nq.beforeEvent();
        q.next = nq.afterEvent();
    } else {
        // The walk's events usually tell both neighbours without a search.
        const int b = e.getFirstPeakLocatn() - 1, a = e.getLastPeakLocatn() + 1;
        const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
        const ZQBandEvent* n = nullptr;
        if (walk.highEventBefore(e, h, n)) {
            if (n == nullptr || n->getChnlID() != c)
                return false;
            q.prev = *n;
        } else if (!well.findNextHighEvent(posB, q.prev, h, -1) || q.prev.getChnlID() != c) {
            return false;
        }
        if (walk.highEventAfter(a, h, n)) {
            if (n == nullptr || n->getChnlID() != c)
                return false;
            q.next = *n;
        } else if (!well.findNextHighEvent(posA, q.next, h, 1) || q.next.getChnlID() != c) {
            return false;
        }
    }
    return multiplet::isExtraBetween(well, e, q);
}

#ifndef NDEBUG
// Debug builds hold the low-overlap step's in-place measures of a run against its band event.
void checkRunMeasures(const tracekit::ZQTrace& t, int c, const double* x, const ChannelRun& run, double level)
{
    ZQBandEvent ev;
    ev.set(run.start, run.end, static_cast<char>(c), t);
    for (int scan = run.start - 1; scan <= run.end + 1; ++scan) {
        const bool inPlace = run.start <= scan && scan <= run.end && x[scan] >= level;
        if (inPlace != ev.enclose(level, scan))
            std::abort();
    }
    if (ev.getMaxHeight() != channelRunHeight(x, run) ||
        ev.getPeakHeight(0) != channelRunFirstPeakHeight(x, run) ||
        ev.getPeakHeight(ev.getNumPeaks() - 1) != channelRunLastPeakHeight(x, run))
        std::abort();
}
#endif

} // namespace

const ZQMobilShift& ZQCapSequen::model() const
{
    return mobilityModel ? *mobilityModel : unfittedModel();
}

void ZQCapSequen::refineBandEvents()
{
    if (!mobilityModel)
        mobilityModel = std::make_unique<ZQMobilShift>(m_numChnls);
    const auto saved = traceOrder();
    orderTracesInDecreasingL1Norm();

    const double fractions[2] = {0.450000001, 0.550000001};
    for (int pass = 0; pass < 3; ++pass) {
        int n = 0;
        {
            // The fit only reads the well, so its searches share the classification's index; the
            // renormalisation below rewrites every sample and so lies outside.
            EventScope indexed(*this);
            if (!mobilityModel->modelSpacingAndMobShift(*this, m_signalStartPnt, dataEndPnt))
                break;
            n = spacingFilter();
        }
        if (n < 50 || pass == 2)
            break;
        callkernel::endsAfterSpacingRound(
            *mobilityModel, fractions[pass], m_signalStartPnt, getNumScans() - 1, dataEndPnt,
            [this] { return m_signalEndPnt; }, [this](int end) { setSignalEndPnt(end); });
        normalize(dataEndPnt);
    }

    // The samples keep every edit; only the channel order goes back.
    restoreTraceOrder(saved);
}

int ZQCapSequen::spacingFilter()
{
    // Every step edits through setValue or reports its edits, so the searches may use the index.
    EventScope indexed(*this);
    // Every edit is counted and placed from here on, so the walks may take a recorded walk's events
    // wherever nothing was edited since.
    walkRec.reset();
    walkRec.active = true;
    widthMemoInPass = false;
    forgetWidthRuns();
    int n = undoOverdoOfsplitMultiPeakEvents();
    n += splitCamel();
    n += deLowOverlappingBands(0.40000001 * refHeight, true);
    n += removeNoisePeaks();
    n += removeSidelobes();
    n += healSplitSingleBand();
    n += mergeTwoPeaks();
    n += splitMultiPeakEventsUsingSpacing();
    n += splitShoulder();
    n += removeMiddleOfTripplet();
    n += removeBroadPeaks();
    walkRec.active = false;
    walkRec.reset();
    widthMemoInPass = false;
    forgetWidthRuns();
    return n;
}

void ZQCapSequen::killEvent(const ZQBandEvent& e)
{
    const int c = e.getChnlID();
    if (c < 0 || c >= m_numChnls)
        return;
    const int a = std::max(e.getStartScan(), 0), b = std::min(e.getEndScan(), m_numScans - 1);
    // The run is zeroed first and reported once as a whole, as setValue would report it scan by
    // scan: the index then places the edit once instead of once a scan.
    for (int t = a; t <= b; ++t)
        tracekit::ZQWell::setValue(c, t, 0.0);
    if (eventIndex && a <= b)
        samplesChanged(c, a, b);
}

int ZQCapSequen::removeNoisePeaks()
{
    int count = 0;
    ForwardWalk walk(*this);
    // Kept from event to event so that their neighbour events keep their sample storage; assigning
    // fresh measures resets every value but leaves the events (an empty event assigns nothing).
    noise::NoiseMeasures nq;
    multiplet::MultipletMeasures mq;
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& e = *found;
        nq = noise::NoiseMeasures{};
        mq = multiplet::MultipletMeasures{};
        if (noise::isNoisePeak(*this, e, nq, &walk) || isExtraMultiplet(*this, walk, e, nq, mq)) {
            walk.killGiven(e, [&] { killEvent(e); });
            if (e.getStartScan() <= dataEndPnt)
                ++count;
        }
    }
    return count;
}

int ZQCapSequen::removeMiddleOfTripplet()
{
    int count = 0;
    ForwardWalk walk(*this);
    while (const ZQBandEvent* found = walk.next()) {
        const ZQBandEvent& e = *found;
        const int c = e.getChnlID();
        if (!middleOfTrippletIsExtra(e))
            continue;
        const int d0 = e.getDipLocatnAfterPeak(0), d1 = e.getDipLocatnAfterPeak(1);
        const int mid = (d0 + d1) / 2;
        setValue(c, mid, 0.0);
        m_traces[c]->replaceWithParabola(d0, mid, 0.0);
        m_traces[c]->replaceWithParabola(mid, d1, 0.0);
        samplesChanged(c, d0, d1);
        if (e.getStartScan() <= dataEndPnt)
            ++count;
    }
    return count;
}

bool ZQCapSequen::middleOfTrippletIsExtra(const ZQBandEvent& e) const
{
    if (e.getNumPeaks() != 3)
        return false;
    const ZQMobilShift& mm = model();
    const double x = e.getFirstPeakLocatn();
    const double I = mm.calculateInterval(x);
    // The triplet's own spread and heights go first: the neighbours are searched only for the rest.
    if (!((e.getPeakLocatn(2) - e.getPeakLocatn(0)) / I < 1.40000001))
        return false;
    const double h0 = e.getPeakHeight(0), h1 = e.getPeakHeight(1), h2 = e.getPeakHeight(2);
    if (!(std::max({h0, h1, h2}) / std::min({h0, h1, h2}) < 1.250000001))
        return false;
    const double h = 0.500001 * refHeight;
    ZQBandEvent before, after;
    const int b = e.getFirstPeakLocatn() - 1, a = e.getLastPeakLocatn() + 1;
    const int posB[4] = {b, b, b, b}, posA[4] = {a, a, a, a};
    if (!findNextHighEvent(posB, before, h, -1) || !findNextHighEvent(posA, after, h, 1))
        return false;
    const double pB = positionBefore(before) - mm.calculateMobShift(x, before.getChnlID());
    const double pA = positionAfter(after) - mm.calculateMobShift(x, after.getChnlID());
    return (pA - pB) / I < 3.25000001;
}

int ZQCapSequen::deLowOverlappingBands(double maxLevel, bool useShift)
{
    const ZQMobilShift& mm = model();
    // The shift to the nearest whole scan, halves away from zero.
    auto nearest = [](double v) { return static_cast<int>(v > 0 ? v + 0.500001 : v - 0.500001); };
    int count = 0;
    // The other channels' events are only measured, in place: read only after a search filled it.
    ChannelRun o;
    ZQBandEvent e;
    // Every channel's runs, listed once: only the walked channel is edited, and only by zeroing
    // whole runs, so a list answers the searches in the other channels until its own walk, and
    // after it, less the runs it zeroed. The low events come in scan order, and their searches
    // mostly move forward a run or two from the last answer.
    const int chnls = std::max(m_numChnls, 0);
    std::vector<ChannelRunList> lists(static_cast<std::size_t>(chnls));
    for (int c = 0; c < chnls; ++c)
        lists[static_cast<std::size_t>(c)].make(*m_traces[c], m_signalStartPnt, m_signalEndPnt);
    for (int c = 0; c < chnls; ++c) {
        const tracekit::ZQTrace& trace = *m_traces[c];
        ChannelRunList& own = lists[static_cast<std::size_t>(c)];
#ifndef NDEBUG
        int searchFrom = m_signalStartPnt;
#endif
        // Most events are high enough to stay: their height was taken with the run, and only a low
        // one is copied out as an event.
        for (ChannelRunList::Run& listed : own.all()) {
            const ChannelRun& run = listed.run;
#ifndef NDEBUG
            {
                ChannelRun r;
                double h = 0.0;
                if (!findRunAndHeight(trace, searchFrom, m_signalStartPnt, m_signalEndPnt, r, h) ||
                    r.start != run.start || r.end != run.end || h != listed.height) {
                    std::fprintf(stderr, "deLowOverlappingBands: a listed run unlike the search from %d\n",
                                 searchFrom);
                    std::abort();
                }
                searchFrom = run.end + 1;
            }
#endif
            if (listed.height >= maxLevel)
                continue;
            // The event's measures read in place, as ZQBandEvent gives them: most low events stay,
            // and only one that goes is copied out.
            const double* x = trace.getSamples().getDataAddress(0);
            const double hE = listed.height;
            const double twice = hE / 0.5000001;
            int s = run.start;
            for (int i = run.start + 1; i <= run.end; ++i)
                if (x[s] < x[i])
                    s = i;
            const int L = run.end - run.start;
            const bool onePeak = channelRunHasOnePeak(x, run);
            int peak = run.start;
            if (onePeak)
                while (!channelRunIsPeak(x, run, peak))
                    ++peak;
#ifndef NDEBUG
            e.set(run.start, run.end, static_cast<char>(c), trace);
            if (e.getMaxHeight() != hE || e.getSummitLocatn() != s || (e.getNumPeaks() == 1) != onePeak ||
                (onePeak && e.getPeakLocatn(0) != peak)) {
                std::fprintf(stderr,
                             "deLowOverlappingBands: the measures in place differ from the event's\n");
                std::abort();
            }
#endif
            int coverLeft = 0, coverRight = 0;
            bool killed = false;
            const double shC = useShift ? mm.calculateMobShift(s, c) : 0.0;
            for (int d = 0; d < m_numChnls && !killed; ++d) {
                if (d == c)
                    continue;
                const tracekit::ZQTrace& other = *m_traces[d];
                const double* y = other.getSamples().getDataAddress(0);
                ChannelRunList& runsOfD = lists[static_cast<std::size_t>(d)];
                double oHeight = 0.0;
                auto eventAt = [&](int scan) {
                    const ChannelRunList::Run* r = runsOfD.find(scan);
#ifndef NDEBUG
                    ChannelRun searched;
                    if (findChannelRun(other, scan, m_signalStartPnt, m_signalEndPnt, searched) !=
                            (r != nullptr) ||
                        (r != nullptr && (searched.start != r->run.start || searched.end != r->run.end ||
                                          channelRunHeight(y, r->run) != r->height))) {
                        std::fprintf(stderr,
                                     "deLowOverlappingBands: a listed run unlike the search from %d\n", scan);
                        std::abort();
                    }
                    if (r != nullptr)
                        checkRunMeasures(other, d, y, r->run, hE);
#endif
                    if (r == nullptr)
                        return false;
                    o = r->run;
                    oHeight = r->height;
                    return true;
                };
                const double shD = useShift ? mm.calculateMobShift(s, d) : 0.0;
                if (eventAt(s)) {
                    const int k = useShift ? static_cast<int>(shC - shD + 0.500001) : 0;
                    // The event encloses the level at the scan, and is more than twice as high.
                    const int at = s - k;
                    if (o.start <= at && at <= o.end && y[at] >= hE && 0.5000001 * oHeight > hE) {
                        killed = true;
                        break;
                    }
                }
                if (!onePeak)
                    continue;
                const int rc = useShift ? nearest(shC) : 0;
                const int rd = useShift ? nearest(shD) : 0;
                const int eS = run.start - rc, eE = run.end - rc;
                const int q = peak + rd - rc;
                if (eventAt(q - 1)) {
                    const double hl = channelRunLastPeakHeight(y, o);
                    const int oS = o.start - rd, oE = o.end - rd;
                    if (hl > twice && eS <= oE && oE < eE)
                        coverLeft = std::max(coverLeft, oE - eS + 1);
                    if (hl > twice && oS <= eS && oE >= eE) {
                        coverLeft = std::max(coverLeft, oE - eS + 1);
                        coverRight = std::max(coverRight, eE - oS + 1);
                    }
                }
                if (eventAt(q + 1)) {
                    const int oS = o.start - rd;
                    if (channelRunFirstPeakHeight(y, o) > twice && eS < oS && oS <= eE)
                        coverRight = std::max(coverRight, eE - oS + 1);
                }
            }
            if (!killed)
                killed = coverLeft > 0 && coverRight > 0 &&
                         coverLeft + coverRight > static_cast<int>((L + 1) * static_cast<double>(0.400001f));
            if (killed) {
                e.set(run.start, run.end, static_cast<char>(c), trace);
                killEvent(e);
                listed.zeroed = true;
                if (run.start <= dataEndPnt)
                    ++count;
            }
        }
        own.dropZeroed();
    }
    return count;
}

} // namespace callplug
