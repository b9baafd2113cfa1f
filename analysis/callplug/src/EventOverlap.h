// EventOverlap.h -- whether another channel's signal competes with a band event of the well.
#pragma once

namespace callplug {

class ZQCapSequen;

/// The band event of channel c over scans s..e, first peak fp and last peak lp: is another channel
/// a rival there (a maximum beside or under it, a sample as high inside its peaks, a hidden maximum
/// beside a valley, or an event that encloses it)? Read from the traces in place.
bool eventOverlaps(const ZQCapSequen& well, int c, int s, int e, int fp, int lp);

/// The same, one condition after the other over every scan: the form kept for events near the
/// ends of the samples or of a signal range, and the reference debug builds check against.
bool eventOverlapsStepByStep(const ZQCapSequen& well, int c, int s, int e, int fp, int lp);

} // namespace callplug
