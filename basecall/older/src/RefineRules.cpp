// RefineRules.cpp -- the band refinement's rules of both older builds: the trough level uncapped,
// the peak sets' breakpoint at 1.25 times it, a long gap taken by its remainder, no row for a band
// no rule fires on, the wide-band set over a whole width, and no wide-band terms in the gap check.
#include <qkcore/FuzzyChecks.h>

namespace qkcore {

const RefineRules& refineRules()
{
    static constexpr RefineRules kRules{.capTroughLevel = false,
                                        .peakBreakpoint = 1.25,
                                        .longGapInStep = false,
                                        .noRuleRow = false,
                                        .wideBandEnd = 1.0,
                                        .wideBandTerms = false,
                                        .outOfMemoryLine = 163};
    return kRules;
}

} // namespace qkcore
