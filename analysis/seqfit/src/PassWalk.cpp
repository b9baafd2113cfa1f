// PassWalk.cpp -- the clean-up passes' forward walk, whose steps are kept and taken again where nothing was written.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace seqfit {

namespace {

constexpr int kNone = std::numeric_limits<int>::min();
constexpr int kOpen = std::numeric_limits<int>::max();

} // namespace

void ZQCapSequen::EventTape::begin(const ZQCapSequen& cap)
{
    complete = false;
    live = true;
    gen = cap.walkGen;
    logged.fill(0);
    for (int c = 0; c < 4; ++c) {
        const bool has = c < cap.numTraces;
        traceRanges[static_cast<std::size_t>(2 * c)] = has ? cap.traces[c].getSignalStartPnt() : 0;
        traceRanges[static_cast<std::size_t>(2 * c + 1)] = has ? cap.traces[c].getSignalEndPnt() : 0;
    }
    start = cap.signalStartPnt;
    end = cap.signalEndPnt;
    traces = cap.numTraces;
    scans = cap.numData;
    steps.clear();
    written.clear();
    pending.clear();
}

void ZQCapSequen::EventTape::log(int c, int from, int to)
{
    if (!live)
        return;
    ++logged[static_cast<std::size_t>(c)];
    if (complete) {
        mark(c, from, to);
        return;
    }
    // Kills write an event's scans one by one: a run of them is one stretch.
    if (!pending.empty() && pending.back()[0] == c && pending.back()[1] <= from &&
        from <= pending.back()[2] + 1) {
        pending.back()[2] = std::max(pending.back()[2], to);
        return;
    }
    pending.push_back({c, from, to});
}

void ZQCapSequen::EventTape::mark(int c, int from, int to)
{
    // Along the walk each channel's reach only moves on (lo and hi never decrease): the steps a
    // stretch meets are one run of them.
    const auto ci = static_cast<std::size_t>(c);
    auto k =
        static_cast<std::size_t>(std::partition_point(steps.begin(), steps.end(),
                                                      [&](const TapeStep& st) { return st.hi[ci] < from; }) -
                                 steps.begin());
    for (; k < steps.size() && steps[k].lo[ci] <= to; ++k)
        written[k] = 1;
}

void ZQCapSequen::EventTape::finish()
{
    // A step's search for a channel read up to the end of that channel's next event.
    Cursors nextEnd;
    nextEnd.fill(kOpen);
    for (std::size_t k = steps.size(); k-- > 0;) {
        TapeStep& st = steps[k];
        if (st.found)
            nextEnd[static_cast<std::size_t>(st.chnl)] = st.end + 1;
        st.hi = nextEnd;
    }
    complete = true;
    written.assign(steps.size(), 0);
    for (const auto& w : pending)
        mark(w[0], w[1], w[2]);
    pending.clear();
}

bool ZQCapSequen::EventTape::holds(const ZQCapSequen& cap) const
{
    if (!complete || !live || start != cap.signalStartPnt || end != cap.signalEndPnt ||
        traces != cap.numTraces || scans != cap.numData)
        return false;
    for (int c = 0; c < 4; ++c) {
        const auto ci = static_cast<std::size_t>(c);
        // A write not logged (touched called directly, a scope closed) leaves the count behind.
        if (cap.walkGen[ci] - gen[ci] != logged[ci])
            return false;
        if (c < cap.numTraces && (traceRanges[2 * ci] != cap.traces[c].getSignalStartPnt() ||
                                  traceRanges[2 * ci + 1] != cap.traces[c].getSignalEndPnt()))
            return false;
    }
    return true;
}

bool ZQCapSequen::EventTape::clean(const ZQCapSequen& cap, std::size_t k) const
{
    if (written[k] != 0)
        return false;
    for (std::size_t c = 0; c < 4; ++c)
        if (cap.walkGen[c] - gen[c] != logged[c])
            return false;
    return true;
}

void ZQCapSequen::noteWrite(int c, int from, int to) const
{
    if (validChannel(c)) {
        eventTape.log(c, from, to);
        spareTape.log(c, from, to);
    }
    touched(c, from, to);
}

ZQCapSequen::PassWalk::PassWalk(const ZQCapSequen& c) : cap(c)
{
    cur.fill(cap.signalStartPnt);
    prevStart.fill(kNone);
    // Outside a scope some writes leave the generations as they were: nothing is kept.
    if (cap.walkIndexScopes == 0)
        return;
    const EventTape& tape = cap.eventTape;
    if (tape.holds(cap) && !tape.steps.empty() && tape.steps.front().before == cur) {
        replay = true;
        synced = true;
        lazy = true;
    }
    record = true;
    cap.spareTape.begin(cap);
}

ZQCapSequen::PassWalk::~PassWalk()
{
    // A walk that did not end leaves no complete record; its log is no longer asked.
    if (record)
        cap.spareTape.live = false;
}

bool ZQCapSequen::PassWalk::find(ZQBandEvent& ev, bool& fromTape) const
{
    const EventTape& tape = cap.eventTape;
    // The same cursors over the same samples read: the kept step's answer.
    if (replay && synced && at < tape.steps.size() && tape.clean(cap, at)) {
        fromTape = true;
        // The run's samples are those the step read, so the event is the one the search built.
        const TapeStep& st = tape.steps[at];
        if (st.found)
            ev.set(st.start, st.end, st.chnl, cap.traces[st.chnl]);
        return st.found;
    }
    fromTape = false;
    return cap.findNextEvent(cur, ev, 1) != 0;
}

void ZQCapSequen::PassWalk::keepPlace(bool found, bool fromTape, const ZQBandEvent& ev, const Cursors& before)
{
    if (replay) {
        const std::vector<TapeStep>& steps = cap.eventTape.steps;
        if (fromTape) {
            ++at;
        } else if (found) {
            // Each channel's cursor only moves on, in the kept walk as here: a kept step some cursor
            // has passed is never met again.
            auto behind = [&](const Cursors& b) {
                for (std::size_t c = 0; c < 4; ++c)
                    if (b[c] < cur[c])
                        return true;
                return false;
            };
            while (at < steps.size() && behind(steps[at].before))
                ++at;
            synced = at < steps.size() && steps[at].before == cur;
        }
    }
    if (!record)
        return;
    EventTape& tape = cap.spareTape;
    if (lazy) {
        // While every step is a kept one this walk's record would be the kept walk's own: it is
        // copied only when a step is searched.
        if (fromTape && found) {
            prevStart[static_cast<std::size_t>(ev.getChnlID())] = ev.getStartScan();
            return;
        }
        lazy = false;
        if (fromTape) {
            // The walk ended on kept steps alone: the kept walk stands, this walk's writes marked in it.
            record = false;
            tape.live = false;
            return;
        }
        const std::vector<TapeStep>& kept = cap.eventTape.steps;
        tape.steps.assign(kept.begin(), kept.begin() + (step - 1));
    }
    // A channel's search starts past its latest event's last peak and walks back no further than
    // that event's run; forward it stops at the end of the run the walk hands out next for the
    // channel (its answer stands until then). Samples unwritten there give the same answer.
    TapeStep& st = tape.steps.emplace_back();
    st.found = found;
    st.before = before;
    for (std::size_t c = 0; c < 4; ++c)
        st.lo[c] = prevStart[c] == kNone ? kNone : prevStart[c] - 1;
    if (found) {
        st.chnl = ev.getChnlID();
        st.start = ev.getStartScan();
        st.end = ev.getEndScan();
        prevStart[static_cast<std::size_t>(ev.getChnlID())] = ev.getStartScan();
        return;
    }
    tape.finish();
    record = false;
    std::swap(cap.eventTape, cap.spareTape);
    cap.spareTape.live = false;
}

bool ZQCapSequen::PassWalk::next(ZQBandEvent& ev)
{
    if (step >= cap.walkLimit())
        return false;
    ++step;
    bool found = false, fromTape = false;
    if (peeked && cap.walkGen == peekGen) {
        // A look-ahead from these cursors over the same samples found what a step finds now.
        found = peekFound;
        fromTape = peekFromTape;
        if (found)
            ev = peekEvent;
    } else {
        found = find(ev, fromTape);
    }
    peeked = false;
    const Cursors before = cur;
    if (found)
        cur[static_cast<std::size_t>(ev.getChnlID())] = ev.getLastPeakLocatn() + 1;
    keepPlace(found, fromTape, ev, before);
    return found;
}

bool ZQCapSequen::PassWalk::peek(ZQBandEvent& ev)
{
    peeked = true;
    peekGen = cap.walkGen;
    peekFound = find(peekEvent, peekFromTape);
    if (peekFound)
        ev = peekEvent;
    return peekFound;
}

} // namespace seqfit
