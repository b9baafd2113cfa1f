// ForwardWalk.cpp -- the classification steps' forward walk with its record of an unedited walk.
#include "ForwardWalk.h"

namespace callplug {

ForwardWalk::ForwardWalk(const ZQCapSequen& w)
    : well(w), record(w.walkRecord()), start(w.editCount()),
      replay(record.active && record.complete && record.stamp == start), recording(record.active && !replay)
{
    for (int& p : pos)
        p = well.getSignalStartPnt();
    if (recording) {
        record.complete = false;
        record.size = 0;
    }
}

bool ForwardWalk::next(ZQBandEvent& e)
{
    if (replay && unchanged()) {
        if (index == record.size)
            return false;
        e = record.events[index++];
        pos[static_cast<int>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
        return true;
    }
    replay = false;
    if (!well.nextEventForward(pos, e)) {
        if (recording && unchanged()) {
            record.stamp = start;
            record.complete = true;
        }
        return false;
    }
    keep(e);
    return true;
}

const ZQBandEvent* ForwardWalk::next()
{
    if (replay && unchanged()) {
        if (index == record.size)
            return nullptr;
        const ZQBandEvent& e = record.events[index++];
        pos[static_cast<int>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
        return &e;
    }
    replay = false;
    if (recording && unchanged()) {
        // Found straight into the record, which keeps its events' sample storage from walk to walk.
        if (record.size == record.events.size())
            record.events.emplace_back();
        ZQBandEvent& slot = record.events[record.size];
        if (!well.nextEventForward(pos, slot)) {
            record.stamp = start;
            record.complete = true;
            return nullptr;
        }
        ++record.size;
        return &slot;
    }
    return next(found) ? &found : nullptr;
}

void ForwardWalk::keep(const ZQBandEvent& e)
{
    if (!(recording && unchanged()))
        return;
    // The record keeps its events' sample storage from walk to walk.
    if (record.size < record.events.size())
        record.events[record.size] = e;
    else
        record.events.push_back(e);
    ++record.size;
}

bool ForwardWalk::peek(ZQBandEvent& e)
{
    if (replay && unchanged()) {
        if (index == record.size)
            return false;
        e = record.events[index];
        return true;
    }
    replay = false;
    if (well.findNextEvent(pos, e, 1))
        return true;
    // next would find nothing either: the walk is over.
    if (recording && unchanged()) {
        record.stamp = start;
        record.complete = true;
    }
    return false;
}

void ForwardWalk::advance(const ZQBandEvent& e)
{
    if (replay && unchanged())
        ++index;
    else
        keep(e);
    pos[static_cast<int>(e.getChnlID())] = e.getLastPeakLocatn() + 1;
}

} // namespace callplug
