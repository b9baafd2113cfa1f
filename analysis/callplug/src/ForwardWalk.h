// ForwardWalk.h -- the classification steps' walk over every band event from the signal start, which
// takes the events of the last walk that no edit interrupted instead of searching for them again.
#pragma once

#include <callplug/ZQCapSequen.h>

namespace callplug {

/// nextEventForward from the signal start in every channel. While the well's walk record is
/// active, a walk over samples that no edit changed since the last complete walk reads that walk's
/// events (the same searches from the same positions over the same samples give the same events);
/// a walk that ends without any edit leaves its events as the record.
class ForwardWalk {
public:
    explicit ForwardWalk(const ZQCapSequen& well);
    ForwardWalk(const ForwardWalk&) = delete;
    ForwardWalk& operator=(const ForwardWalk&) = delete;

    /// The next event, false at the end.
    bool next(ZQBandEvent& e);
    /// The next event, null at the end; it holds until the walk moves on. A replayed or recorded
    /// event is read where the record keeps it, which no other walk writes meanwhile.
    const ZQBandEvent* next();
    /// The event next would give now (findNextEvent from the present positions), without moving.
    bool peek(ZQBandEvent& e);
    /// Takes e, which peek gave with no edit since, as the next event without searching again.
    void advance(const ZQBandEvent& e);

private:
    bool unchanged() const { return well.editCount() == start; }
    void keep(const ZQBandEvent& e);

    const ZQCapSequen& well;
    ZQCapSequen::WalkRecord& record;
    int pos[4];
    unsigned long long start;
    bool replay;
    bool recording;
    std::size_t index = 0;
    // What next() found by searching; it keeps its sample storage from event to event.
    ZQBandEvent found;
};

} // namespace callplug
