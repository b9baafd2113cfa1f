// InspectorPaneTable.cpp -- where the first activation of an image frame puts the floating
// windows.
#include "shell/InspectorPaneTable.h"

#include <algorithm>
#include <climits>

namespace blotara {

namespace {

constexpr int kRowHeight = 32;
constexpr int kInspectorGap = 17;
// Standard, Image, Draw Objects and Quantitation give the toolbar thickness.
constexpr std::array<std::size_t, 4> kThicknessBars{0, 1, 2, 4};

} // namespace

ToolWindowPlaces placeToolWindows(const ToolWindowMeasures& m)
{
    // A hidden bar has no size and does not count; without any shown bar there is no thickness.
    int thickness = INT_MAX;
    int barHeight = INT_MAX;
    for (std::size_t index : kThicknessBars) {
        const PaneBox& bar = m.bars[index];
        if (bar.width <= 0 || bar.height <= 0)
            continue;
        thickness = std::min(thickness, bar.width);
        barHeight = std::min(barHeight, bar.height);
    }
    if (thickness == INT_MAX)
        thickness = barHeight = 0;

    // A bar one row high that starts a row of its own takes a row from the image.
    int rows = 0;
    for (std::size_t i = 0; i < m.bars.size(); ++i) {
        if (m.bars[i].height != kRowHeight)
            continue;
        const bool newRow = std::none_of(m.bars.begin(), m.bars.begin() + static_cast<std::ptrdiff_t>(i),
                                         [&](const PaneBox& before) { return before.y == m.bars[i].y; });
        if (newRow)
            rows += kRowHeight;
    }
    const int chrome = m.captionHeight + 2 * m.borderHeight;

    ToolWindowPlaces places;
    places.frame = {0, 0, std::max(1, m.clientWidth - m.inspector.width - thickness),
                    std::max(1, m.clientHeight - rows - chrome)};
    const int top = m.clientY + barHeight + m.captionHeight + kInspectorGap;
    places.inspector = {m.clientX + places.frame.width + thickness, top, m.inspector.width,
                        m.inspector.height};
    // Image Properties keeps its size, as its pane sets it.
    places.properties = {m.mainRight - m.properties.width, top, m.properties.width, m.properties.height};
    return places;
}

} // namespace blotara
