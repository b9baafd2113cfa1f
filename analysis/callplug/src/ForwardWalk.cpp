// ForwardWalk.cpp -- the classification steps' forward walk with its record of the last whole walk.
#include "ForwardWalk.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <limits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace callplug {

namespace {
#ifndef NDEBUG
constexpr bool kCheckWalk = true;
#else
constexpr bool kCheckWalk = false;
#endif
} // namespace

void ZQCapSequen::WalkRecord::reset()
{
    used = 0;
    list.clear();
    building.clear();
    stamp = 0;
    complete = false;
    for (auto& b : blockEdits)
        b.clear();
    chnlEdits = {};
}

void ZQCapSequen::WalkRecord::noteEdit(int c, int a, int b, unsigned long long count)
{
    if (c < 0 || c >= 4 || b < 0 || a > b)
        return;
    auto& blocks = blockEdits[static_cast<std::size_t>(c)];
    const auto first = static_cast<std::size_t>(std::max(a, 0) / editBlock);
    const auto last = static_cast<std::size_t>(b / editBlock);
    if (blocks.size() <= last)
        blocks.resize(last + 1, 0);
    std::fill(blocks.begin() + static_cast<std::ptrdiff_t>(first),
              blocks.begin() + static_cast<std::ptrdiff_t>(last) + 1, count);
    chnlEdits[static_cast<std::size_t>(c)] = count;
}

bool ZQCapSequen::WalkRecord::editedSince(int c, int a, int b, unsigned long long since) const
{
    if (c < 0 || c >= 4)
        return true;
    if (chnlEdits[static_cast<std::size_t>(c)] <= since)
        return false;
    const auto& blocks = blockEdits[static_cast<std::size_t>(c)];
    if (b < 0 || a > b || blocks.empty())
        return false;
    const auto first = static_cast<std::size_t>(std::max(a, 0) / editBlock);
    const auto last = std::min(static_cast<std::size_t>(b / editBlock), blocks.size() - 1);
    for (std::size_t i = first; i <= last; ++i)
        if (blocks[i] > since)
            return true;
    return false;
}

ForwardWalk::ForwardWalk(const ZQCapSequen& w)
    : well(w), record(w.walkRecord()), chnls(std::min(w.getNumChnls(), 4)), start(w.editCount()),
      mode(Mode::Plain)
{
    for (int& p : pos)
        p = well.getSignalStartPnt();
    // Edits are noted for the record only while an index is in use.
    if (!record.active || well.eventIndexInUse() == nullptr)
        return;
    record.building.clear();
    if (!record.complete)
        mode = Mode::Search;
    else if (record.stamp == start)
        mode = Mode::Replay;
    else
        enterMerge();
}

bool ForwardWalk::next(ZQBandEvent& e)
{
    if (mode == Mode::Plain)
        return well.nextEventForward(pos, e);
    const ZQBandEvent* n = next();
    if (n == nullptr)
        return false;
    e = *n;
    return true;
}

const ZQBandEvent* ForwardWalk::next()
{
    peeked = nullptr;
    sawEnd = false;
    if (ended)
        return nullptr;
    switch (mode) {
    case Mode::Plain:
        if (!well.nextEventForward(pos, found[spare]))
            return nullptr;
        spare ^= 1;
        return &found[spare ^ 1];
    case Mode::Search:
        return nextSearch();
    case Mode::Replay:
        if (well.editCount() == start)
            return nextReplay();
        enterMerge();
        return nextMerge();
    case Mode::Merge:
        return nextMerge();
    }
    return nullptr;
}

const ZQBandEvent* ForwardWalk::nextSearch()
{
    ZQBandEvent& e = newSlot();
    if (!well.nextEventForward(pos, e)) {
        --record.used;
        finish();
        return nullptr;
    }
    record.building.push_back(&e);
    return &e;
}

const ZQBandEvent* ForwardWalk::nextReplay()
{
    if (index == record.list.size()) {
        check(nullptr);
        ended = true;
        return nullptr;
    }
    const ZQBandEvent& e = *record.list[index++];
    check(&e);
    pos[static_cast<int>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
    given(e, record.stamp);
    return &e;
}

const ZQBandEvent* ForwardWalk::nextMerge()
{
    const int c = choose();
    if (c < 0) {
        check(nullptr);
        finish();
        return nullptr;
    }
    const ZQBandEvent* e = cand[c].event;
    check(e);
    take(c);
    return e;
}

void ForwardWalk::enterMerge()
{
    mode = Mode::Merge;
    for (auto& l : record.chnlList)
        l.clear();
    for (int c = 0; c < 4; ++c) {
        taken[c] = 0;
        synced[c] = true;
        cand[c] = Candidate{};
    }
    // The events replayed so far are the record's first ones.
    for (std::size_t i = 0; i < record.list.size(); ++i) {
        const ZQBandEvent* e = record.list[i];
        const int c = e->getChnlID();
        record.chnlList[static_cast<std::size_t>(c)].push_back(e);
        if (i < index)
            ++taken[c];
    }
    record.building.assign(record.list.begin(), record.list.begin() + static_cast<std::ptrdiff_t>(index));
}

int ForwardWalk::choose()
{
    int best = -1;
    for (int c = 0; c < chnls; ++c) {
        if (!stillHolds(c))
            refresh(c);
        // The nearest first peak; the lowest channel on equal scans.
        if (cand[c].event != nullptr && (best < 0 || cand[c].key < cand[best].key))
            best = c;
    }
    return best;
}

bool ForwardWalk::stillHolds(int c)
{
    Candidate& k = cand[c];
    if (!k.known)
        return false;
    if (record.chnlEdits[static_cast<std::size_t>(c)] <= k.asOf)
        return true;
    // A search's answer holds only while its channel is unchanged; the record's, while what the
    // record's search read is.
    if (!k.recorded)
        return false;
    const auto& list = record.chnlList[static_cast<std::size_t>(c)];
    const int lo = taken[c] == 0 ? well.getSignalStartPnt() - 1 : list[taken[c] - 1]->getStartScan() - 1;
    const int hi = k.event == nullptr ? INT_MAX : k.event->getEndScan() + 1;
    if (record.editedSince(c, lo, hi, record.stamp))
        return false;
    k.asOf = well.editCount();
    return true;
}

void ForwardWalk::refresh(int c)
{
    Candidate& k = cand[c];
    k = Candidate{};
    k.known = true;
    k.asOf = well.editCount();
    if (synced[c]) {
        // The record's search from this position read the channel from the start of its last event
        // (where it walked back over that event) to just past the event it found; at the end, to
        // the end of the channel.
        const auto& list = record.chnlList[static_cast<std::size_t>(c)];
        const std::size_t t = taken[c];
        const int lo = t == 0 ? well.getSignalStartPnt() - 1 : list[t - 1]->getStartScan() - 1;
        if (t < list.size()) {
            const ZQBandEvent& r = *list[t];
            if (!record.editedSince(c, lo, r.getEndScan() + 1, record.stamp)) {
                k.recorded = true;
                k.event = &r;
                k.key = r.getFirstPeakLocatn();
                k.samplesAsOf = record.stamp;
                return;
            }
        } else if (!record.editedSince(c, lo, INT_MAX, record.stamp)) {
            k.recorded = true;
            return;
        }
    }
    // The channel searched alone: the others stand beyond the signal end.
    int p[4];
    std::fill_n(p, 4, well.getSignalEndPnt() + 1);
    p[c] = pos[c];
    ZQBandEvent& e = newSlot();
    if (well.findNextEvent(p, e, 1)) {
        k.event = &e;
        k.key = e.getFirstPeakLocatn();
        k.samplesAsOf = k.asOf;
    } else {
        --record.used;
    }
}

void ForwardWalk::take(int c)
{
    Candidate& k = cand[c];
    pos[c] = k.event->getLastPeakLocatn() + 1;
    record.building.push_back(k.event);
    given(*k.event, k.samplesAsOf);
    k.known = false;
    const auto& list = record.chnlList[static_cast<std::size_t>(c)];
    std::size_t& t = taken[c];
    if (k.recorded) {
        ++t;
        return;
    }
    // A searched event may leave the channel where the record's walk stood after one of its events.
    while (t < list.size() && list[t]->getLastPeakLocatn() + 1 < pos[c])
        ++t;
    synced[c] = t < list.size() && list[t]->getLastPeakLocatn() + 1 == pos[c];
    if (synced[c])
        ++t;
}

ZQBandEvent& ForwardWalk::newSlot()
{
    // The pool only grows at its end, which leaves the events the lists point to where they are.
    if (record.used == record.pool.size())
        record.pool.emplace_back();
    return record.pool[record.used++];
}

void ForwardWalk::finish()
{
    ended = true;
    if (mode != Mode::Search && mode != Mode::Merge)
        return;
    // A walk to the end becomes the record; its searches all ran after its start.
    record.list.swap(record.building);
    record.stamp = start;
    record.complete = true;
}

const ZQBandEvent* ForwardWalk::peek()
{
    if (ended)
        return nullptr;
    if (mode == Mode::Replay && well.editCount() != start)
        enterMerge();
    const ZQBandEvent* e = nullptr;
    switch (mode) {
    case Mode::Plain:
        e = well.findNextEvent(pos, found[spare], 1) ? &found[spare] : nullptr;
        break;
    case Mode::Search: {
        ZQBandEvent& slot = newSlot();
        if (well.findNextEvent(pos, slot, 1))
            e = &slot;
        else
            --record.used;
        break;
    }
    case Mode::Replay:
        if (index < record.list.size())
            e = record.list[index];
        check(e);
        break;
    case Mode::Merge: {
        const int c = choose();
        peekedChnl = c;
        if (c >= 0)
            e = cand[c].event;
        check(e);
        break;
    }
    }
    // An edit before the next call may still bring an event, so only next() ends the walk; one
    // left here ends at the end seen.
    sawEnd = e == nullptr;
    peeked = e;
    peekedAt = well.editCount();
    return e;
}

void ForwardWalk::advance()
{
    if (kCheckWalk && (peeked == nullptr || peekedAt != well.editCount())) {
        std::fprintf(stderr, "the walk was asked to take an event it did not show, or after an edit\n");
        std::abort();
    }
    const ZQBandEvent& e = *peeked;
    peeked = nullptr;
    sawEnd = false;
    switch (mode) {
    case Mode::Plain:
        spare ^= 1;
        break;
    case Mode::Search:
        record.building.push_back(&e);
        break;
    case Mode::Replay:
        ++index;
        given(e, record.stamp);
        break;
    case Mode::Merge:
        take(peekedChnl);
        return;
    }
    pos[static_cast<int>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
}

ForwardWalk::~ForwardWalk()
{
    if (sawEnd && !ended)
        finish();
}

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
    if (kCheckWalk) {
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

bool ForwardWalk::highEventAfter(int from, double level, const ZQBandEvent*& e)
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
    if (lowKey != INT_MAX && (high < 0 || cand[high].key > lowKey))
        return false;
    e = high < 0 ? nullptr : cand[high].event;
    if (kCheckWalk) {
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

void ForwardWalk::given(const ZQBandEvent& e, unsigned long long asOf)
{
    const int c = e.getChnlID();
    beforeLast[c] = last[c];
    last[c] = Given{&e, asOf};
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
        const Given& P = c == cE ? beforeLast[c] : last[c];
        const Given& own = last[cE];
        // The events behind must still be the trace's: the search would read them.
        if (c == cE) {
            const int lo = P.event != nullptr ? P.event->getStartScan() - 1 : S0 - 1;
            const unsigned long long since = P.event != nullptr ? std::min(P.asOf, own.asOf) : own.asOf;
            if (record.editedSince(c, lo, e.getEndScan() + 1, since))
                return false;
        } else if (P.event != nullptr) {
            if (P.event->getEndScan() >= from ||
                record.editedSince(c, P.event->getStartScan() - 1, P.event->getEndScan() + 1, P.asOf))
                return false;
        }
        if (P.event == nullptr)
            continue;
        // The latest last peak after the signal start; the lowest channel on equal scans.
        const int key = P.event->getLastPeakLocatn();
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
    if (kCheckWalk) {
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

void ForwardWalk::check(const ZQBandEvent* e) const
{
    if (!kCheckWalk)
        return;
    // Debug builds search as a walk without a record would and compare.
    int p[4];
    std::copy_n(pos, 4, p);
    ZQBandEvent fresh;
    const bool f = well.findNextEvent(p, fresh, 1);
    bool same = f == (e != nullptr);
    if (same && e != nullptr) {
        same = fresh.getChnlID() == e->getChnlID() && fresh.getStartScan() == e->getStartScan() &&
               fresh.getEndScan() == e->getEndScan();
        for (int t = e->getStartScan(); same && t <= e->getEndScan(); ++t)
            same = std::bit_cast<std::uint64_t>(fresh.getHeight(t)) ==
                   std::bit_cast<std::uint64_t>(e->getHeight(t));
    }
    if (!same) {
        std::fprintf(stderr, "a walk took an event that a search would not find\n");
        std::abort();
    }
}

} // namespace callplug
