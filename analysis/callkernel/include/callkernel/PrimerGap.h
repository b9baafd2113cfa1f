// PrimerGap.h -- the start after the primer when a gap follows it: the first stretch of the run
// rises to half the height of the peaks after it only in the primer's remains.
#pragma once

#include <algorithm>

namespace callkernel {

/// Where a generation starts the search for the reference height behind the first window. The
/// newer generation starts from the window's first sample, the older one from 0, so only a run
/// whose samples there are all negative (or not numbers) sees a difference.
struct PrimerGapReference {
    bool fromZero = false;
};

/// The start after the primer's remains: w is the first window's length in scans (the caller
/// leaves the rule when it is longer than a fifth of the signal). Each channel's reference is the
/// highest sample of start + w..start + 3w - 1; the first sample of the first window above half of
/// it, before the new start found so far, moves the new start back to the nearest scan behind it
/// that lies below its predecessor, the valley before the rise (start when there is none). start + w when no channel reaches half its reference.
/// sample(c, s) reads channel c at scan s; the caller keeps start + 3w - 1 within its samples.
template <class Sample>
int startAfterPrimerGap(int numChannels, int start, int w, PrimerGapReference gen, Sample sample)
{
    int newStart = start + w;
    for (int c = 0; c < numChannels; ++c) {
        double ref = gen.fromZero ? 0.0 : sample(c, start + w);
        for (int s = start + w; s <= start + 3 * w - 1; ++s)
            ref = std::max(ref, sample(c, s));
        for (int s = start; s <= start + w - 1 && s < newStart; ++s) {
            if (!(sample(c, s) > 0.5 * ref))
                continue;
            int p = s - 1;
            while (p > start && !(sample(c, p) < sample(c, p - 1)))
                --p;
            newStart = p > start ? p : start;
            break;
        }
    }
    return newStart;
}

} // namespace callkernel
