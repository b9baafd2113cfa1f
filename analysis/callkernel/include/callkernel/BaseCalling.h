// BaseCalling.h -- the calling of a read as both callers run it: seeds in its most reliable stretch,
// the sequence grown from them toward both ends, the kernel's repairs with each caller's own between
// them, and the bases scored.
#pragma once

#include <callkernel/BaseListRepairs.h>
#include <callkernel/SequenceExtension.h>

namespace callkernel {

/// The overall quality of the read the list ends with; 0 when no seed is found or fewer than ten
/// bases are called. Host offers, besides what extendSequence and the repairs ask: refHeight();
/// seed(minHeight), false when no seed is found; and where the callers part, each a step of its own
/// (empty where a caller has none): beforeRepairs(), replaceNullBases() after the split repairs,
/// splitHighPeakBases() before the null bases go, afterRepairs(), and scoreBases(), which answers
/// the overall quality.
template <class Host, class List>
double callBases(Host& host, List& list)
{
    if (!host.seed(host.refHeight() * 0.50000001))
        return 0.0;
    extendSequence(host, list, host.refHeight() * 0.65000001, -1);
    extendSequence(host, list, host.refHeight() * 0.65000001, 1);
    if (list.getNumBases() < 10)
        return 0.0;
    host.beforeRepairs();
    fillGaps(host, list);
    splitLargeBase(host, list);
    removeSplitBase(host, list);
    host.replaceNullBases();
    checkTripplet(host, list);
    host.splitHighPeakBases();
    removeNullBase(host, list);
    host.afterRepairs();
    list.resolveAmbiguity();
    return host.scoreBases();
}

} // namespace callkernel
