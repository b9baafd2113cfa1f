// ForwardLooks.cpp -- the merged forward search from positions that only move on.
#include "ForwardLooks.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace callplug {

ForwardLooks::ForwardLooks(const ZQCapSequen& w, const int* p)
    : well(w), record(w.walkRecord()), pos(p), chnls(std::min(w.getNumChnls(), 4)),
      useRecord(record.active && record.complete && w.eventIndexInUse() != nullptr)
{
    if (!useRecord)
        return;
    // The record's events of each channel in order; no walk reads them meanwhile.
    for (auto& l : record.chnlList)
        l.clear();
    for (const ZQBandEvent* e : record.list)
        record.chnlList[static_cast<std::size_t>(e->getChnlID())].push_back(e);
}

const ZQBandEvent* ForwardLooks::next()
{
    int best = -1, bestKey = INT_MAX;
    for (int c = 0; c < chnls; ++c) {
        Look& l = looks[c];
        const bool holds = l.known && l.asOf == well.editCount() && l.from <= pos[c] &&
                           (l.event == nullptr || pos[c] <= l.event->getStartScan());
        if (!holds)
            look(c);
        // The nearest first peak; the lowest channel on equal scans. The pick is the noise's, so it
        // is made without a branch (a channel at its end stands at INT_MAX, which no event reaches).
        const int key = l.event != nullptr ? l.key : INT_MAX;
        const bool nearer = key < bestKey;
        best = nearer ? c : best;
        bestKey = nearer ? key : bestKey;
    }
    const ZQBandEvent* e = best < 0 ? nullptr : looks[best].event;
#ifndef NDEBUG
    // Debug builds search as the merged search does and compare.
    int q[4];
    std::copy_n(pos, 4, q);
    ZQBandEvent fresh;
    const bool f = well.findNextEvent(q, fresh, 1);
    if (f != (e != nullptr) ||
        (f && (fresh.getChnlID() != e->getChnlID() || fresh.getStartScan() != e->getStartScan() ||
               fresh.getEndScan() != e->getEndScan()))) {
        std::fprintf(stderr, "a kept forward look differs from the search\n");
        std::abort();
    }
#endif
    return e;
}

void ForwardLooks::look(int c)
{
    Look& l = looks[c];
    l.known = true;
    l.from = pos[c];
    l.asOf = well.editCount();
    if (useRecord && fromRecord(c, l))
        return;
    // The channel searched alone: the others stand beyond the signal end.
    int q[4];
    std::fill_n(q, 4, well.getSignalEndPnt() + 1);
    q[c] = pos[c];
    ZQBandEvent& e = found[c];
    l.event = well.findNextEvent(q, e, 1) ? &e : nullptr;
    if (l.event != nullptr)
        l.key = e.getFirstPeakLocatn();
}

bool ForwardLooks::fromRecord(int c, Look& l)
{
    const auto& list = record.chnlList[static_cast<std::size_t>(c)];
    std::size_t& t = passed[c];
    while (t < list.size() && list[t]->getLastPeakLocatn() + 1 <= pos[c])
        ++t;
    // The record's search for event t started after the last peak of event t - 1 (or at the
    // signal start) and read from that event's start to just past event t.
    const ZQBandEvent* next = t < list.size() ? list[t] : nullptr;
    if (next != nullptr && pos[c] > next->getStartScan())
        return false;
    const int lo = t == 0 ? well.getSignalStartPnt() - 1 : list[t - 1]->getStartScan() - 1;
    const int hi = next != nullptr ? next->getEndScan() + 1 : INT_MAX;
    if (t == 0 && pos[c] < well.getSignalStartPnt())
        return false;
    if (record.editedSince(c, lo, hi, record.stamp))
        return false;
    l.event = next;
    if (next != nullptr)
        l.key = next->getFirstPeakLocatn();
    return true;
}

} // namespace callplug
