// quant/SpotFinderRun.h -- one Compute of the spot finder pane: the chosen rectangles searched in
// turn, then "No Spots Found.", the question about rectangles without spots, or the volume report
// of what was found.
#pragma once

#include "quant/CVQParameters.h"

#include <drawobj/CBgCorrectionSettings.h>

#include <string>
#include <vector>

class MDrawObjectMgr;
class QntCoordinator;

namespace spotfinder {

enum class RunOutcome {
    Refused, ///< no names, or an object the spot finder does not take
    NoSpots, ///< nothing found and nothing selected afterwards; "No Spots Found." was shown
    Declined, ///< the user answered No to the question
    Reported, ///< the volume report was asked for
};

/// Searches the rectangles named `names` (others, and names no object has, are skipped) of
/// `manager` with `parameters` and `background`. The regions found join the manager; the result
/// lists are freed. Then reports the names the manager has selected after each search
/// (`RunVolumeReport` with `display` and `print`).
RunOutcome runSpotFinder(MDrawObjectMgr& manager, QntCoordinator* coordinator,
                         const std::vector<std::string>& names, const CVQParameters& parameters,
                         const CBgCorrectionSettings& background, int display, int print);

} // namespace spotfinder
