// Contrast.h -- how far a text's colour stands out from what lies under it.
#pragma once

#include <ui/Types.h>

namespace ui {

/// The contrast ratio of two colours: the lighter one's relative luminance plus 0.05 over the
/// darker one's, 1 (the same) to 21 (black on white).
double contrastRatio(COLORREF a, COLORREF b);

/// `ink` as it can be read on `background`: unchanged when it stands out by `ratio` or more,
/// else darkened on a light background (lightened on a dark one), keeping its hue, until it does.
COLORREF readableOn(COLORREF ink, COLORREF background, double ratio = 3.0);

} // namespace ui
