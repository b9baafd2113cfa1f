// ForwardWalk.h -- the classification steps' walk over every band event from the signal start, which
// takes the events of the last walk wherever no edit since could change them instead of searching.
#pragma once

#include <callplug/adapter/ZQCapSequen.h>

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace callplug {

/// nextEventForward from the signal start in every channel. While the well's walk record is
/// active, each walk that runs to its end becomes the record. A later walk meets each channel's
/// events in the order of the channel's own positions, each found by a search from the position
/// the channel's last event left over that channel's samples alone. So where a channel stands
/// where the record's walk stood and no edit since has touched what the record's search there read
/// (from the start of the channel's last event to just past the next one), the record's event is
/// the one a search would find; the walk searches only elsewhere, and merges the channels by first
/// peak as the merged search does.
class ForwardWalk {
public:
    explicit ForwardWalk(const ZQCapSequen& well);
    ForwardWalk(const ForwardWalk&) = delete;
    ForwardWalk& operator=(const ForwardWalk&) = delete;
    /// A walk whose last look ahead saw the end ends there.
    ~ForwardWalk();

    /// The next event, false at the end.
    bool next(ZQBandEvent& e);
    /// The next event, null at the end; it holds until the walk moves on. The event is read where
    /// the walk record keeps it, which no walk overwrites during the classification pass.
    const ZQBandEvent* next();
    /// The event next would give now (findNextEvent from the present positions), without moving;
    /// null when none. It holds, as the last event given does, until the walk moves past it.
    const ZQBandEvent* peek();
    /// Takes the event peek gave, with no edit since, as the next event without searching again.
    void advance();

    /// The event findNextEvent(p, E, 1) finds with every channel's position p at scan from, read
    /// from each channel's next event in this walk, into e (null for none). A channel's search from
    /// its position that met a band in a run starting at s meets the same band from any position
    /// between them (no band peak of the channel lies in between, nor a maximum in a run it walks
    /// back over there), and one that found nothing finds nothing further on. False, with e
    /// unset, when some channel's position lies after from or its next event starts before it:
    /// the caller then searches.
    bool eventAfter(int from, const ZQBandEvent*& e);
    /// The same with a position of its own for each channel.
    bool eventAfter(const int* from, const ZQBandEvent*& e);
    /// The event findNextEvent(p, E, -1) finds with every channel's position p at the scan before
    /// the first peak of e, the event the walk gave last, read from the events the walk gave: a
    /// channel's last event (for e's channel the one before e, once the search has passed back
    /// over e) when nothing lies between it and the scan, as the channel's next event shows. False,
    /// with out unset, when that cannot be told: the caller then searches.
    bool eventBefore(const ZQBandEvent& e, const ZQBandEvent*& out);
    /// The same with e's own channel searched back from the scan before e's start.
    bool eventBeforeStart(const ZQBandEvent& e, const ZQBandEvent*& out);
    /// findNextHighEvent back from the same scan, read the same way: the latest of those events at
    /// least level high, when no lower one comes after it. False, with out unset, when that cannot
    /// be told.
    bool highEventBefore(const ZQBandEvent& e, double level, const ZQBandEvent*& out);
    /// findNextHighEvent forward from scan from in every channel, read as eventAfter reads the
    /// search after a scan: the nearest next event at least level high, when no lower next event
    /// comes before it (a channel's later events come after its next one). False, with e unset,
    /// when that cannot be told. When it cannot because a low next event comes first, past (when
    /// given) receives each channel's position for findNextHighEvent, which then finds the same
    /// event: a channel whose next event is low starts just past it, as the search from scan from
    /// would once that event came first, and one low event it never reaches lies behind the answer.
    bool highEventAfter(int from, double level, const ZQBandEvent*& e, int* past = nullptr);

    /// Zeroes e, the event the walk gave last, over its whole run through kill. When the channel's
    /// event before e was known and nothing between it and e's end was edited, the searches back
    /// then pass over the zeroed run to that event, which the walk keeps as the channel's last.
    /// A search forward from that event's position then passes over the zeroed run too, to the
    /// event the walk finds next in the channel: a walk whose every edit was such a kill leaves
    /// its events less the killed ones as the record of the well after its kills.
    template <class Kill>
    void killGiven(const ZQBandEvent& e, Kill&& kill)
    {
        const bool kept = beforeStandsAfterKill(e);
        const bool passed = recordPassesKill(e);
        const unsigned long long before = well.editCount();
        kill();
        killedGiven(e, kept, before);
        if (passed)
            passedKill(e);
    }

private:
    enum class Mode {
        Plain, // no record kept: every event is searched for
        Search, // no record yet: every event is searched for, into the record's pool
        Replay, // nothing edited since the record began: its events in order
        Merge, // per channel, the record's events where they still hold, else searches
    };
    // A channel's next event, null when the channel has no further event.
    struct Candidate {
        bool known = false;
        bool recorded = false;
        const ZQBandEvent* event = nullptr;
        int key = 0;
        // The edit count at which it was found or last confirmed, and since which its samples
        // are known to be the trace's where no edit fell.
        unsigned long long asOf = 0;
        unsigned long long samplesAsOf = 0;
    };
    // An event the walk gave, with the edit count since which its samples are known.
    struct Given {
        const ZQBandEvent* event = nullptr;
        unsigned long long asOf = 0;
        // When a later event of the channel was zeroed: the end of its run, up to which the
        // stretch after this event is known since asOf too (the channel's next event was found
        // from there).
        int zeroedTo = INT_MIN;
        // The event's last peak, taken when it was given: the searches back read it for every
        // channel, and the event no longer changes.
        int lastPeak = INT_MIN;
    };
    void given(const ZQBandEvent& e, unsigned long long asOf, int lastPeak);
    bool beforeStandsAfterKill(const ZQBandEvent& e) const;
    bool recordPassesKill(const ZQBandEvent& e);
    void passedKill(const ZQBandEvent& e);
    void killedGiven(const ZQBandEvent& e, bool kept, unsigned long long editsBefore);
    bool givenBefore(const ZQBandEvent& e, double level, bool ownFromStart, const ZQBandEvent*& out);

    const ZQBandEvent* nextPlain(ZQBandEvent& into);
    const ZQBandEvent* nextSearch();
    const ZQBandEvent* nextReplay();
    const ZQBandEvent* nextMerge();
    void enterMerge();
    // The channel whose event comes next, -1 at the end; candidates are brought up to date.
    int choose();
    void refresh(int c);
    bool stillHolds(int c);
    void take(int c);
    ZQBandEvent& newSlot();
    void finish();
    void check(const ZQBandEvent* e) const;

    const ZQCapSequen& well;
    ZQCapSequen::WalkRecord& record;
    int pos[4];
    int chnls;
    unsigned long long start;
    Mode mode;
    std::size_t index = 0;
    bool ended = false;
    // Per channel, how many of the record's events of the channel lie behind the walk, and whether
    // the channel stands where the record's walk stood after the last of them.
    std::size_t taken[4] = {0, 0, 0, 0};
    bool synced[4] = {true, true, true, true};
    // Per channel, the record's event (by its place in the channel's list) whose search from the
    // killed event's position reads, since the kill, only what the record's search read, and the
    // edit count after the kill: a search from there passes over the zeroed run as the record's
    // passed over the event's tail.
    std::size_t passAt[4] = {SIZE_MAX, SIZE_MAX, SIZE_MAX, SIZE_MAX};
    unsigned long long passAsOf[4] = {0, 0, 0, 0};
    Candidate cand[4];
    // Per channel, the last event given and the one before it.
    Given last[4], beforeLast[4];
    // Per channel, whether the event before the last is unknown: it became the last when the last
    // was zeroed.
    bool beforeLastLost[4] = {false, false, false, false};
    const ZQBandEvent* peeked = nullptr;
    int peekedChnl = -1;
    unsigned long long peekedAt = 0;
    bool sawEnd = false;
    // The events zeroed by kills that a search passes over, in the order given, and the edits
    // those kills made: when they are all the walk's edits, the record leaves the events out.
    std::vector<const ZQBandEvent*> killed;
    unsigned long long killEdits = 0;
    // What a walk without a record found, in turns: the event given last stays while the next is
    // looked at. They keep their sample storage from event to event.
    ZQBandEvent found[2];
    int spare = 0;
};

/// A walk channel by channel, each channel's events in order and each searched from just past the
/// end of the one before, as the first step of a classification pass makes it. While the well's
/// walk record is active and holds no whole walk yet, the walk becomes the record once every
/// channel ran to its end: merged by first peak (the lowest channel on equal scans) it is the
/// forward walk's list, each event being the one the forward walk's channel search meets next,
/// so the next forward walk reads it instead of searching every event again. Where an edit fell
/// since the walk began, the forward walk searches as it would after any recorded walk.
class ChannelWalkRecord {
public:
    explicit ChannelWalkRecord(const ZQCapSequen& well);
    ChannelWalkRecord(const ChannelWalkRecord&) = delete;
    ChannelWalkRecord& operator=(const ChannelWalkRecord&) = delete;

    /// Storage for the next search; it holds until the pass ends (or, with no record kept, for
    /// the next two slots).
    ZQBandEvent& slot();
    /// The last slot's search found nothing: its storage is taken back.
    void discard();
    /// The last slot's event, channel c's next one, joins the walk.
    void keep(int c, const ZQBandEvent& e);
    /// Every channel was walked to its end.
    void finish();

private:
    ZQCapSequen::WalkRecord& record;
    bool recording;
    unsigned long long start;
    // The last scan a merged search reads: no event it takes has its first peak there.
    int lastScan;
    // Per channel, the events with their first peaks, which order the merge.
    struct Kept {
        int key;
        const ZQBandEvent* event;
    };
    std::array<std::vector<Kept>, 4> lists;
    ZQBandEvent own[3];
    int turn = 0;
};

/// A walk channel by channel, each channel's events in order and each found by findChannelEvent from
/// just past the end of the one before, that reads the walk record's events of the channel where no
/// edit since the record began touched what the record's search read, as the forward walk does,
/// and searches elsewhere.
class ChannelReplay {
public:
    explicit ChannelReplay(const ZQCapSequen& well);
    ChannelReplay(const ChannelReplay&) = delete;
    ChannelReplay& operator=(const ChannelReplay&) = delete;

    /// Channel c's first event from the signal start, null when none. It holds until the walk has
    /// moved on twice.
    const ZQBandEvent* first(int c);
    /// The channel's event after the one given last, searched from just past its end.
    const ZQBandEvent* next();

private:
    const ZQBandEvent* give(int from);
    void check(const ZQBandEvent* e, int from) const;

    const ZQCapSequen& well;
    const ZQCapSequen::WalkRecord& record;
    bool usable;
    std::array<std::vector<const ZQBandEvent*>, 4> lists;
    int chnl = -1;
    // How many of the record's events of the channel lie behind the walk, and whether the walk
    // stands where the record's walk stood after the last of them.
    std::size_t taken = 0;
    bool synced = true;
    const ZQBandEvent* last = nullptr;
    ZQBandEvent found[2];
    int spare = 0;
};

} // namespace callplug
