// ForwardWalk.cpp -- the classification steps' forward walk with its record of the last whole walk.
#include "ForwardWalk.h"

#include <algorithm>
#include <bit>
#include <climits>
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

// Debug builds: what a search found (found, fresh) must be the event taken, e (null for none),
// every sample to the bit.
void abortUnlessSame(bool found, const ZQBandEvent& fresh, const ZQBandEvent* e, const char* what)
{
    bool same = found == (e != nullptr);
    if (same && e != nullptr) {
        same = fresh.getChnlID() == e->getChnlID() && fresh.getStartScan() == e->getStartScan() &&
               fresh.getEndScan() == e->getEndScan();
        for (int t = e->getStartScan(); same && t <= e->getEndScan(); ++t)
            same = std::bit_cast<std::uint64_t>(fresh.getHeight(t)) ==
                   std::bit_cast<std::uint64_t>(e->getHeight(t));
    }
    if (!same) {
        std::fprintf(stderr, "%s\n", what);
        std::abort();
    }
}

} // namespace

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
    const int lastPeak = e.getLastPeakLocatn();
    pos[static_cast<int>(e.getChnlID())] = lastPeak + 1;
    given(e, record.stamp, lastPeak);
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
        passAt[c] = SIZE_MAX;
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
    int best = -1, bestKey = INT_MAX;
    for (int c = 0; c < chnls; ++c) {
        if (!stillHolds(c))
            refresh(c);
        // The nearest first peak; the lowest channel on equal scans. Which channel comes next is
        // the noise's choice, so the pick is made without a branch (a channel at its end never
        // comes before INT_MAX, a scan no event reaches).
        const int key = cand[c].event != nullptr ? cand[c].key : INT_MAX;
        const bool nearer = key < bestKey;
        best = nearer ? c : best;
        bestKey = nearer ? key : bestKey;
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
        const bool passed = passAt[c] == t;
        const unsigned long long since = passed ? passAsOf[c] : record.stamp;
        if (t < list.size()) {
            const ZQBandEvent& r = *list[t];
            if (!record.editedSince(c, lo, r.getEndScan() + 1, since)) {
                k.recorded = true;
                k.event = &r;
                k.key = r.getFirstPeakLocatn();
                k.samplesAsOf = since;
                return;
            }
        } else if (!record.editedSince(c, lo, INT_MAX, since)) {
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
    const int lastPeak = k.event->getLastPeakLocatn();
    pos[c] = lastPeak + 1;
    record.building.push_back(k.event);
    given(*k.event, k.samplesAsOf, lastPeak);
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
    // A walk that ended on a look ahead may have edited after that look.
    if (killed.empty() || sawEnd || well.editCount() - start != killEdits)
        return;
    // Every edit zeroed a killed event's run, which each channel's search from the event before
    // passes over to the event the walk found after it: without the killed events the list is the
    // walk a search makes now. The kills came in the walk's order.
    std::size_t k = 0, kept = 0;
    for (const ZQBandEvent* e : record.list) {
        if (k < killed.size() && e == killed[k])
            ++k;
        else
            record.list[kept++] = e;
    }
    record.list.resize(kept);
    if (kCheckWalk && k != killed.size()) {
        std::fprintf(stderr, "a killed event was not among the walk's events\n");
        std::abort();
    }
    record.stamp = well.editCount();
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
    case Mode::Replay: {
        ++index;
        const int lastPeak = e.getLastPeakLocatn();
        given(e, record.stamp, lastPeak);
        pos[static_cast<int>(e.getChnlID())] = lastPeak + 1;
        return;
    }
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

void ForwardWalk::given(const ZQBandEvent& e, unsigned long long asOf, int lastPeak)
{
    const int c = e.getChnlID();
    beforeLast[c] = last[c];
    beforeLastLost[c] = false;
    last[c] = Given{&e, asOf, INT_MIN, lastPeak};
}

bool ForwardWalk::beforeStandsAfterKill(const ZQBandEvent& e) const
{
    if (ended || mode == Mode::Plain || mode == Mode::Search)
        return false;
    const int c = e.getChnlID();
    if (c < 0 || c >= chnls || last[c].event != &e || beforeLastLost[c])
        return false;
    // The event before must lie apart from e's run, which the kill zeroes, and what lies from it
    // to e's end must be as the walk found it.
    const Given& P = beforeLast[c];
    if (P.event != nullptr && P.event->getEndScan() + 1 >= e.getStartScan())
        return false;
    const int lo = P.event != nullptr ? P.event->getStartScan() - 1 : well.getSignalStartPnt() - 1;
    const unsigned long long since = P.event != nullptr ? std::min(P.asOf, last[c].asOf) : last[c].asOf;
    if (!record.editedSince(c, lo, e.getEndScan() + 1, since))
        return true;
    // An e searched for after the event before was given was searched from that event's
    // position: what the search read is known since it ran, and the event's own samples since
    // they were known. An earlier edit there, by a step before this walk, then does not count.
    return P.event != nullptr && P.zeroedTo == INT_MIN && P.asOf < last[c].asOf &&
           !record.editedSince(c, lo, P.event->getEndScan() + 1, P.asOf) &&
           !record.editedSince(c, lo, e.getEndScan() + 1, last[c].asOf);
}

bool ForwardWalk::recordPassesKill(const ZQBandEvent& e)
{
    if (ended || (mode != Mode::Replay && mode != Mode::Merge))
        return false;
    const int c = e.getChnlID();
    if (c < 0 || c >= chnls || last[c].event != &e)
        return false;
    if (mode == Mode::Replay)
        enterMerge();
    // The walk must stand where the record's walk stood after e itself, and what the record's
    // search from there read must be unedited up to the kill.
    const auto& list = record.chnlList[static_cast<std::size_t>(c)];
    const std::size_t t = taken[c];
    if (!synced[c] || t == 0 || list[t - 1] != &e)
        return false;
    const int hi = t < list.size() ? list[t]->getEndScan() + 1 : INT_MAX;
    return !record.editedSince(c, e.getStartScan() - 1, hi, record.stamp);
}

void ForwardWalk::passedKill(const ZQBandEvent& e)
{
    const int c = e.getChnlID();
    passAt[c] = taken[c];
    passAsOf[c] = well.editCount();
}

void ForwardWalk::killedGiven(const ZQBandEvent& e, bool kept, unsigned long long editsBefore)
{
    const int c = e.getChnlID();
    if (!kept || c < 0 || c >= chnls || last[c].event != &e)
        return;
    killed.push_back(&e);
    killEdits += well.editCount() - editsBefore;
    // Up to the kill nothing from the event before to e's end changed, and the kill wrote only
    // zeros over e's run: that event's samples, and the stretch after it, are known from now on.
    last[c] = Given{beforeLast[c].event, well.editCount(), e.getEndScan(), beforeLast[c].lastPeak};
    beforeLast[c] = Given{};
    beforeLastLost[c] = true;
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
    abortUnlessSame(f, fresh, e, "a walk took an event that a search would not find");
}

ChannelWalkRecord::ChannelWalkRecord(const ZQCapSequen& well)
    : record(well.walkRecord()), recording(record.active && !record.complete && well.getNumChnls() <= 4 &&
                                           well.eventIndexInUse() != nullptr),
      start(well.editCount()), lastScan(std::min(well.getSignalEndPnt(), well.getNumScans() - 1))
{ }

ZQBandEvent& ChannelWalkRecord::slot()
{
    if (!recording) {
        turn = (turn + 1) % 3;
        return own[turn];
    }
    // The pool only grows at its end, which leaves the events the lists point to where they are.
    if (record.used == record.pool.size())
        record.pool.emplace_back();
    return record.pool[record.used++];
}

void ChannelWalkRecord::discard()
{
    if (recording)
        --record.used;
}

void ChannelWalkRecord::keep(int c, const ZQBandEvent& e)
{
    // The merged search takes no event whose first peak stands on the last scan it reads, which a
    // channel search does take: the record is the merged walk's, so it ends before such an event
    // (the channel walks that read it search for it).
    if (recording && c >= 0 && c < 4 && e.getFirstPeakLocatn() < lastScan)
        lists[static_cast<std::size_t>(c)].push_back(Kept{e.getFirstPeakLocatn(), &e});
}

void ChannelWalkRecord::finish()
{
    if (!recording)
        return;
    recording = false;
    record.list.clear();
    // Each channel's head, its end and the head's first peak (INT_MAX once the channel is done,
    // which no event's first peak reaches).
    const Kept* at[4];
    const Kept* end[4];
    int key[4];
    std::size_t total = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        at[c] = lists[c].data();
        end[c] = at[c] + lists[c].size();
        key[c] = at[c] != end[c] ? at[c]->key : INT_MAX;
        total += lists[c].size();
    }
    record.list.reserve(total);
    for (std::size_t n = 0; n < total; ++n) {
        // The nearest first peak; the lowest channel on equal scans.
        int best = 0;
        for (int c = 1; c < 4; ++c)
            if (key[c] < key[best])
                best = c;
        record.list.push_back(at[best]->event);
        ++at[best];
        key[best] = at[best] != end[best] ? at[best]->key : INT_MAX;
    }
    record.stamp = start;
    record.complete = true;
}

ChannelReplay::ChannelReplay(const ZQCapSequen& w)
    : well(w), record(w.walkRecord()),
      usable(record.active && record.complete && w.getNumChnls() <= 4 && w.eventIndexInUse() != nullptr)
{
    if (!usable)
        return;
    for (const ZQBandEvent* e : record.list)
        lists[static_cast<std::size_t>(e->getChnlID())].push_back(e);
}

const ZQBandEvent* ChannelReplay::first(int c)
{
    chnl = c;
    taken = 0;
    synced = true;
    last = nullptr;
    return give(well.getSignalStartPnt());
}

const ZQBandEvent* ChannelReplay::next()
{
    return last == nullptr ? nullptr : give(last->getEndScan() + 1);
}

const ZQBandEvent* ChannelReplay::give(int from)
{
    const bool recorded = usable && chnl >= 0 && chnl < 4;
    const auto& list = lists[static_cast<std::size_t>(recorded ? chnl : 0)];
    if (recorded && synced) {
        // The record's search from here read the channel from the start of its last event to just
        // past the event it found; at the end, to the end of the channel.
        const int lo = taken == 0 ? well.getSignalStartPnt() - 1 : list[taken - 1]->getStartScan() - 1;
        if (taken < list.size()) {
            const ZQBandEvent* r = list[taken];
            if (!record.editedSince(chnl, lo, r->getEndScan() + 1, record.stamp)) {
                ++taken;
                check(r, from);
                last = r;
                return r;
            }
        }
        // Past the record's last event of the channel a channel search may still find one whose
        // first peak stands on the signal's last scan, which the merged walk never takes: searched.
    }
    ZQBandEvent& e = found[spare];
    spare ^= 1;
    if (!well.findChannelEvent(chnl, from, e)) {
        last = nullptr;
        return nullptr;
    }
    last = &e;
    if (recorded) {
        // A searched event may leave the channel where the record's walk stood after one of its
        // events.
        const int pos = e.getLastPeakLocatn() + 1;
        while (taken < list.size() && list[taken]->getLastPeakLocatn() + 1 < pos)
            ++taken;
        synced = taken < list.size() && list[taken]->getLastPeakLocatn() + 1 == pos;
        if (synced)
            ++taken;
    }
    return last;
}

void ChannelReplay::check(const ZQBandEvent* e, int from) const
{
    if (!kCheckWalk)
        return;
    // Debug builds search as the walk without a record would and compare.
    ZQBandEvent fresh;
    const bool f = well.findChannelEvent(chnl, from, fresh);
    abortUnlessSame(f, fresh, e, "a channel walk took a recorded event that a search would not find");
}

} // namespace callplug
