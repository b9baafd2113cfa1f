// ForwardWalkNeighbours.cpp -- the neighbour searches of the classification steps read from the
// walk's next events and the events it gave.
#include "ForwardWalk.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace callplug {

namespace {
#ifndef NDEBUG
constexpr bool kCheckNeighbours = true;
#else
constexpr bool kCheckNeighbours = false;
#endif
} // namespace

bool ForwardWalk::eventAfter(int from, const ZQBandEvent*& e)
{
    const int at[4] = {from, from, from, from};
    return eventAfter(at, e);
}

bool ForwardWalk::eventAfter(const int* from, const ZQBandEvent*& e)
{
    if (ended || mode == Mode::Plain || mode == Mode::Search)
        return false;
    if (mode == Mode::Replay)
        enterMerge();
    int best = -1;
    for (int c = 0; c < chnls; ++c) {
        if (!stillHolds(c))
            refresh(c);
        const Candidate& k = cand[c];
        if (pos[c] > from[c] || (k.event != nullptr && k.event->getStartScan() < from[c]))
            return false;
        // The nearest first peak; the lowest channel on equal scans.
        if (k.event != nullptr && (best < 0 || k.key < cand[best].key))
            best = c;
    }
    e = best < 0 ? nullptr : cand[best].event;
    if (kCheckNeighbours) {
        int p[4];
        std::copy_n(from, 4, p);
        ZQBandEvent fresh;
        const bool f = well.findNextEvent(p, fresh, 1);
        if (f != (e != nullptr) ||
            (f && (fresh.getChnlID() != e->getChnlID() || fresh.getStartScan() != e->getStartScan() ||
                   fresh.getEndScan() != e->getEndScan()))) {
            std::fprintf(stderr, "a walk's next events answered a search after a scan wrongly\n");
            std::abort();
        }
    }
    return true;
}

bool ForwardWalk::highEventAfter(int from, double level, const ZQBandEvent*& e, int* past)
{
    if (ended || mode == Mode::Plain || mode == Mode::Search)
        return false;
    if (mode == Mode::Replay)
        enterMerge();
    int high = -1;
    int lowKey = INT_MAX;
    for (int c = 0; c < chnls; ++c) {
        if (!stillHolds(c))
            refresh(c);
        const Candidate& k = cand[c];
        if (pos[c] > from || (k.event != nullptr && k.event->getStartScan() < from))
            return false;
        if (k.event == nullptr)
            continue;
        if (k.event->getMaxHeight() >= level) {
            // The nearest first peak; the lowest channel on equal scans.
            if (high < 0 || k.key < cand[high].key)
                high = c;
        } else {
            lowKey = std::min(lowKey, k.key);
        }
    }
    // A low event first would send the search on into the channel's later events.
    if (lowKey != INT_MAX && (high < 0 || cand[high].key > lowKey)) {
        if (past != nullptr)
            for (int c = 0; c < chnls; ++c) {
                const ZQBandEvent* k = cand[c].event;
                past[c] = k != nullptr && !(k->getMaxHeight() >= level) ? k->getEndScan() + 1 : from;
            }
        return false;
    }
    e = high < 0 ? nullptr : cand[high].event;
    if (kCheckNeighbours) {
        int p[4];
        std::fill_n(p, 4, from);
        ZQBandEvent fresh;
        const bool f = well.findNextHighEvent(p, fresh, level, 1);
        if (f != (e != nullptr) ||
            (f && (fresh.getChnlID() != e->getChnlID() || fresh.getStartScan() != e->getStartScan() ||
                   fresh.getEndScan() != e->getEndScan()))) {
            std::fprintf(stderr, "a walk's next events answered a search for a high event wrongly\n");
            std::abort();
        }
    }
    return true;
}

bool ForwardWalk::eventBefore(const ZQBandEvent& e, const ZQBandEvent*& out)
{
    return givenBefore(e, -std::numeric_limits<double>::infinity(), false, out);
}

bool ForwardWalk::eventBeforeStart(const ZQBandEvent& e, const ZQBandEvent*& out)
{
    return givenBefore(e, -std::numeric_limits<double>::infinity(), true, out);
}

bool ForwardWalk::highEventBefore(const ZQBandEvent& e, double level, const ZQBandEvent*& out)
{
    return givenBefore(e, level, false, out);
}

bool ForwardWalk::givenBefore(const ZQBandEvent& e, double level, bool ownFromStart, const ZQBandEvent*& out)
{
    if (ended || mode == Mode::Plain || mode == Mode::Search)
        return false;
    const int cE = e.getChnlID();
    if (cE < 0 || cE >= chnls || last[cE].event != &e)
        return false;
    if (mode == Mode::Replay)
        enterMerge();
    const int S0 = well.getSignalStartPnt();
    const int S1 = std::min(well.getSignalEndPnt(), well.getNumScans() - 1);
    const int from = e.getFirstPeakLocatn() - 1;
    const int peak = from + 1;
    // The search passes back over e's run only from a strict maximum at its first peak (or from a
    // first peak at the run's start), inside the signal range.
    if (!(e.getStartScan() > S0 && peak < S1 &&
          (ownFromStart || peak == e.getStartScan() || well.getTrace(cE).scanIsMaximum(peak))))
        return false;
    int best = -1, bestKey = 0, lowKey = INT_MIN;
    const ZQBandEvent* bestEvent = nullptr;
    for (int c = 0; c < chnls; ++c) {
        if (!stillHolds(c))
            refresh(c);
        // The channel's next event, found from its position over the present samples, shows that
        // no band peak lies between its last event and its start.
        const Candidate& k = cand[c];
        if (k.event != nullptr && k.event->getStartScan() <= from)
            return false;
        if (c == cE && beforeLastLost[c])
            return false;
        const Given& P = c == cE ? beforeLast[c] : last[c];
        const Given& own = last[cE];
        // The events behind must still be the trace's: the search would read them.
        if (c == cE) {
            const int lo = P.event != nullptr ? P.event->getStartScan() - 1 : S0 - 1;
            const unsigned long long since = P.event != nullptr ? std::min(P.asOf, own.asOf) : own.asOf;
            if (record.editedSince(c, lo, e.getEndScan() + 1, since))
                return false;
        } else if (P.event != nullptr) {
            const int hi = std::max(P.event->getEndScan(), P.zeroedTo) + 1;
            if (P.event->getEndScan() >= from ||
                record.editedSince(c, P.event->getStartScan() - 1, hi, P.asOf))
                return false;
        } else if (P.zeroedTo != INT_MIN && record.editedSince(c, S0 - 1, P.zeroedTo + 1, P.asOf)) {
            return false;
        }
        if (P.event == nullptr)
            continue;
        // The latest last peak after the signal start; the lowest channel on equal scans.
        const int key = P.lastPeak;
        if (kCheckNeighbours && key != P.event->getLastPeakLocatn()) {
            std::fprintf(stderr, "a given event's last peak moved after it was given\n");
            std::abort();
        }
        if (key <= S0)
            continue;
        if (!(P.event->getMaxHeight() >= level))
            lowKey = std::max(lowKey, key);
        else if (best < 0 || key > bestKey) {
            best = c;
            bestKey = key;
            bestEvent = P.event;
        }
    }
    // A low event first would send the search on into the channel's earlier events.
    if (lowKey != INT_MIN && (best < 0 || bestKey < lowKey))
        return false;
    out = bestEvent;
    if (kCheckNeighbours) {
        int p[4];
        std::fill_n(p, 4, from);
        ZQBandEvent fresh;
        if (ownFromStart)
            p[cE] = e.getStartScan() - 1;
        const bool f = well.findNextHighEvent(p, fresh, level, -1);
        if (f != (out != nullptr) ||
            (f && (fresh.getChnlID() != out->getChnlID() || fresh.getStartScan() != out->getStartScan() ||
                   fresh.getEndScan() != out->getEndScan()))) {
            std::fprintf(stderr, "a walk's given events answered a search before a peak wrongly\n");
            std::abort();
        }
    }
    return true;
}

} // namespace callplug
