// plotkit/GraphHint.h -- the hints a graph document and the parts it owns (title, axes) send to
// their views.
#pragma once

/// Hints that graph documents send to their views.
enum GraphHint : int {
    kHintRefresh = 0,
    kHintSelection = 1,
    kHintIntegrated = 2,
    kHintAxes = 4,
    kHintPanes = 5,
    kHintBaselineNode = 6,
    kHintTitle = 7,
    kHintPasted = 9,
    kHintFonts = 10,
    kHintModes = 11,
};
