// FrameLayout.h -- how the main frame shares its client area among its pages: the tab row at the
// bottom, the plate set-up's splitter above the record buttons, the run image above the
// sample-data view.
#pragma once

#include <algorithm>

namespace tavik {

/// The tab row's height below the pages.
inline constexpr int kTabRowHeight = 27;

/// The plate set-up splitter's height in a client area `clientHeight` high that holds the tab row,
/// the status bar and the record buttons below the splitter; never below 0.
constexpr int plateSplitterHeight(int clientHeight, int statusBarHeight, int buttonBarHeight)
{
    return std::max(clientHeight - kTabRowHeight - statusBarHeight - buttonBarHeight, 0);
}

/// The run image's height on a run image page `pageHeight` high: every layout shares the page half
/// and half (the sample-data view takes the odd pixel).
constexpr int runImageHeight(int pageHeight)
{
    return std::max(pageHeight, 0) / 2;
}

} // namespace tavik
