// GraphFramePlacement.cpp -- the size of a new graph window and the Inspector's place beside it.
#include "graphs/GraphFramePlacement.h"

#include <algorithm>
#include <climits>

namespace blotara {

namespace {

// The bars that give the smallest width and height: all but "Graph" and the channel bar.
constexpr std::array<bool, 6> kMeasured = {true, true, true, false, true, false};
constexpr int kBarBand = 32;

} // namespace

GraphFramePlacement placeGraphFrame(const GraphFrameRoom& room)
{
    int minWidth = INT_MAX;
    int minHeight = INT_MAX;
    for (std::size_t i = 0; i < room.bars.size(); ++i)
        if (kMeasured[i] && room.bars[i]) {
            minWidth = std::min(minWidth, room.bars[i]->width);
            minHeight = std::min(minHeight, room.bars[i]->height);
        }
    // Without a measured bar there is nothing to leave room for.
    if (minWidth == INT_MAX)
        minWidth = 0;
    if (minHeight == INT_MAX)
        minHeight = 0;

    int rows = 0;
    for (std::size_t i = 0; i < room.bars.size(); ++i) {
        const auto& bar = room.bars[i];
        if (!bar || bar->height != kBarBand)
            continue;
        bool newRow = true;
        for (std::size_t j = 0; j < i; ++j)
            if (room.bars[j] && room.bars[j]->top == bar->top)
                newRow = false;
        rows += newRow ? 1 : 0;
    }

    GraphFramePlacement placement;
    const int title = room.captionHeight + 2 * room.borderHeight;
    const long long width = static_cast<long long>(room.clientWidth) - 2LL * minWidth - room.inspectorWidth;
    const long long height =
        static_cast<long long>(room.clientHeight) - title - static_cast<long long>(kBarBand) * rows;
    placement.width = static_cast<int>(std::clamp<long long>(width, 1, INT_MAX));
    placement.height = static_cast<int>(std::clamp<long long>(height, 1, INT_MAX));
    placement.inspectorLeft =
        static_cast<int>(std::min<long long>(static_cast<long long>(placement.width) + minWidth, INT_MAX));
    placement.inspectorTop = minHeight + room.captionHeight + 17;
    return placement;
}

} // namespace blotara
