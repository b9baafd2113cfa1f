// ForwardLooks.h -- the merged forward search from positions that only move on, with each channel's
// answer kept while it holds and taken from the walk record where it can be.
#pragma once

#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace callplug {

/// findNextEvent(pos, E, 1) for positions that never move back between calls. A channel's search
/// from p that meets a band in a run starting at s meets the same band from any position between
/// p and s (the channel has no band peak in between, and a run it walks back over there holds no
/// maximum either), and one that finds nothing finds nothing from further on. So a channel's answer
/// holds until an edit, or until its position passes the start of the run found; and while the
/// classification steps keep a walk record, a position between a recorded event's last peak and
/// the start of the channel's next recorded event is answered by that event, as long as no edit
/// since the record began touched what the record's search read.
class ForwardLooks {
public:
    /// pos is read at every call: four positions, one per channel.
    ForwardLooks(const ZQCapSequen& well, const int* pos);
    ForwardLooks(const ForwardLooks&) = delete;
    ForwardLooks& operator=(const ForwardLooks&) = delete;

    /// The event the merged search finds from the present positions, null when none; it holds
    /// until the next call.
    const ZQBandEvent* next();
    /// Whether e, an event next gave, is the walk record's, which holds until the pass ends, rather
    /// than a search's, which the next search of its channel overwrites.
    bool holdsForPass(const ZQBandEvent* e) const
    {
        return useRecord && std::none_of(std::begin(found), std::end(found),
                                         [e](const ZQBandEvent& f) { return &f == e; });
    }

private:
    struct Look {
        bool known = false;
        const ZQBandEvent* event = nullptr;
        int from = 0, key = 0;
        unsigned long long asOf = 0;
    };
    void look(int c);
    bool fromRecord(int c, Look& l);

    const ZQCapSequen& well;
    ZQCapSequen::WalkRecord& record;
    const int* pos;
    const int chnls;
    const bool useRecord;
    Look looks[4];
    // Per channel, how many recorded events end (last peak) before the channel's position.
    std::size_t passed[4] = {0, 0, 0, 0};
    // What the searches found; each keeps its sample storage from search to search.
    ZQBandEvent found[4];
};

} // namespace callplug
