// shell/InspectorPaneTable.h -- the panes the main frame registers with the Inspector and the
// Image Properties window, in table order, named by their runtime classes; and where the image
// frame's first activation puts the two windows.
#pragma once

#include <array>
#include <span>

namespace blotara {

/// One registered pane: the documents it serves, its view class, its name and its form.
struct PaneRow {
    const char* docClass;
    const char* paneClass;
    const char* title;
    unsigned dialogId;
};

/// The Inspector's sixteen panes in index order: the image information panes, the graph panes,
/// then the object and quantitation panes of an image's object manager. The main frame registers
/// rows 0 to 9 before it makes the Image Properties window and rows 10 to 15 after it.
inline constexpr std::array<PaneRow, 16> kInspectorPanes{{
    {"CBlotaraImageDoc", "InspImageFile", "Image File Info", 2141},
    {"CBlotaraImageDoc", "InspImageScan", "Image Scan Info", 2139},
    {"CBlotaraImageDoc", "InspImageHistory", "History", 9603},
    {"CBlotaraImageDoc", "InspImageLab", "Image Lab Info", 2140},
    {"C2DDataVect", "CAreaReviewPane", "Area Review", 1001},
    {"C2DDataVect", "CSlopeIntegPane", "Slope Integration", 1000},
    {"C2DDataVect", "CGraphInfoPane", "Graph Info", 1002},
    {"C2DDataVect", "CAxisAttributePane", "Axis Attributes", 1003},
    {"C2DDataVect", "CGraphAttributePane", "Line Attributes", 1004},
    {"C2DDataVect", "CAreaReportPane", "Area Report", 1005},
    {"BLOTARA41MDrawObjectMgr", "InspObjectAttributes", "Object Attributes", 1133},
    {"BLOTARA41MDrawObjectMgr", "InspVolumeReview", "Volume Review", 140},
    {"BLOTARA41MDrawObjectMgr", "InspObjectMgr", "Object Manager", 1134},
    {"BLOTARA41MDrawObjectMgr", "InspVolumeReport", "Volume Report", 137},
    {"BLOTARA41MDrawObjectMgr", "InspBackgroundCorrection", "Background Correction", 142},
    {"BLOTARA41MDrawObjectMgr", "InspSpotFinder", "Spot Finder", 136},
}};
/// How many Inspector rows come before the Image Properties window is made.
inline constexpr std::size_t kInspectorPanesBeforeProperties = 10;

/// The Image Properties window's three panes; tab i shows row i.
inline constexpr std::array<PaneRow, 3> kImagePropertiesPanes{{
    {"CBlotaraImageDoc", "InspImageFile", "Image File Info", 2141},
    {"CBlotaraImageDoc", "InspImageScan", "Image Scan Info", 2139},
    {"CBlotaraImageDoc", "InspImageHistory", "History", 9603},
}};

/// A rectangle as left, top, width, height.
struct PaneBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PaneBox&) const = default;
};

/// What the first activation of an image frame measures: the main window's client size and its
/// window's right edge (screen), the client area's screen origin, the two floating windows, the
/// window system's caption and border heights, and the boxes of the main toolbars in the order
/// Standard, Image, Draw Objects, Graph, Quantitation, Merged Channel Display (a hidden bar has
/// width and height 0).
struct ToolWindowMeasures {
    int clientX = 0;
    int clientY = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int mainRight = 0;
    PaneBox inspector;
    PaneBox properties;
    int captionHeight = 0;
    int borderHeight = 0;
    std::array<PaneBox, 6> bars{};
};

/// Where the first activation puts things: the image area, the Inspector and Image Properties.
struct ToolWindowPlaces {
    PaneBox frame;
    PaneBox inspector;
    PaneBox properties;
};

/// The image frame takes the client area left of the Inspector, one toolbar thickness apart and
/// below the toolbar rows; the Inspector keeps its size and sits right of it, below the bars;
/// Image Properties keeps its size and sits at the same height against the main window's right
/// edge.
[[nodiscard]] ToolWindowPlaces placeToolWindows(const ToolWindowMeasures& m);

} // namespace blotara
