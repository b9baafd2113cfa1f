// PassWalk.cpp -- the clean-up passes' forward walk, kept and replayed while the samples stand.
#include <seqfit/ZQCapSequen.h>

namespace seqfit {

ZQCapSequen::PassWalk::PassWalk(const ZQCapSequen& c) : cap(c), gen(c.walkGen)
{
    cur.fill(cap.signalStartPnt);
    // Outside a scope some writes leave the generations as they were: nothing is kept.
    if (cap.walkIndexScopes == 0)
        return;
    EventTape& tape = cap.eventTape;
    if (tape.complete && tape.gen == gen && tape.start == cap.signalStartPnt &&
        tape.end == cap.signalEndPnt && tape.traces == cap.numTraces && tape.scans == cap.numData) {
        replay = true;
        return;
    }
    record = true;
    tape.complete = false;
    tape.gen = gen;
    tape.start = cap.signalStartPnt;
    tape.end = cap.signalEndPnt;
    tape.traces = cap.numTraces;
    tape.scans = cap.numData;
    tape.events.clear();
}

bool ZQCapSequen::PassWalk::next(ZQBandEvent& ev)
{
    if (step >= cap.walkLimit())
        return false;
    ++step;
    EventTape& tape = cap.eventTape;
    // No write since the walk began: the samples are those the kept walk met, and so is every step.
    const bool unwritten = cap.walkGen == gen;
    if (replay && unwritten) {
        if (at == tape.events.size())
            return false;
        ev = tape.events[at++];
    } else {
        replay = false;
        // A look-ahead from these cursors over the same samples found what a walk finds now.
        bool found = false;
        if (peeked && cap.walkGen == peekGen) {
            found = peekFound;
            if (found)
                ev = peekEvent;
        } else {
            found = cap.findNextEvent(cur, ev, 1) != 0;
        }
        peeked = false;
        if (!found) {
            if (record)
                tape.complete = unwritten;
            return false;
        }
        if (record && unwritten)
            tape.events.push_back(ev);
        else
            record = false;
    }
    cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
    return true;
}

bool ZQCapSequen::PassWalk::peek(ZQBandEvent& ev)
{
    const EventTape& tape = cap.eventTape;
    if (replay && cap.walkGen == gen) {
        // A kept walk ended where its walker found nothing more.
        if (at == tape.events.size())
            return false;
        ev = tape.events[at];
        return true;
    }
    peeked = true;
    peekGen = cap.walkGen;
    peekFound = cap.findNextEvent(cur, peekEvent, 1) != 0;
    if (peekFound)
        ev = peekEvent;
    return peekFound;
}

} // namespace seqfit
