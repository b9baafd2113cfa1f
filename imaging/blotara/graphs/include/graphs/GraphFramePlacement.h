// graphs/GraphFramePlacement.h -- where a new graph or histogram window goes: at the top left of
// the main window's client area, leaving room for the Inspector to its right.
#pragma once

#include <array>
#include <optional>

namespace blotara {

/// A toolbar as the main window's bar manager places it on the screen; none when the bar is
/// missing or hidden.
struct BarBox {
    int top = 0;
    int width = 0;
    int height = 0;
};

/// What the placement reads of the main window. The bars come in their order: "Standard",
/// "Image", "Draw Objects", "Graph", "Quantitation" and the "Merged Channel Display" bar.
struct GraphFrameRoom {
    int clientWidth = 0;
    int clientHeight = 0;
    int inspectorWidth = 0;
    int captionHeight = 0; // the system's caption height
    int borderHeight = 0; // the system's thin border height
    std::array<std::optional<BarBox>, 6> bars{};
};

struct GraphFramePlacement {
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    /// The Inspector's new top-left corner on the screen (its size stays).
    int inspectorLeft = 0;
    int inspectorTop = 0;
};

/// The new frame takes the client width less two of the narrowest bars and the Inspector, and
/// the client height less a caption and one 32-pixel band per row of 32-pixel bars (bars whose
/// tops agree share a row); never less than 1 pixel either way.
GraphFramePlacement placeGraphFrame(const GraphFrameRoom& room);

} // namespace blotara
