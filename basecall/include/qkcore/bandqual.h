// Base caller: per-base quality values by fuzzy inference over each band's measurements.
#pragma once

#include <qkcore/BandStat.h>

namespace qkcore {

/// Grades height, cross-band ratio, width, shape, buzz and the two gap ratios of every record,
/// fires the rule base on nine output grades and stores the centroid of their union as `qual`
/// (0 when no rule fires); records called '-' or 'N' get 0.5. Returns 1, or 0 when the membership
/// functions cannot be allocated (nothing is changed then; a record whose output grades cannot be
/// allocated keeps its quality).
int bandqual(BandStatArray& bands);

} // namespace qkcore
