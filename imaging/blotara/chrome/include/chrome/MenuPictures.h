// chrome/MenuPictures.h -- the commands the menus show a toolbar picture beside, by name, and the
// picture strips they come from. The frames' action tables number their commands by these names,
// so a picture follows its command.
#pragma once

#include <array>

namespace blotara::picture {

enum : int {
    // Merged Channel Display.
    kChannel1 = 10074,
    kChannel2 = 10075,
    kChannel3 = 10076,
    kChannel4 = 10077,
    kSideBySide = 6000,
    kOverlay = 6001,
    // Standard.
    kFileOpen = 57601,
    kFileSave = 57603,
    kEditCut = 57635,
    kEditCopy = 57634,
    kEditPaste = 57637,
    kFilePrint = 57607,
    kHelpIndex = 57667,
    // Draw Objects.
    kObjectSelect = 5788,
    kObjectRotate = 5789,
    kLine = 5790,
    kPolyline = 12791,
    kRectangle = 12792,
    kPolygon = 5793,
    kEllipse = 5794,
    kRegion = 5795,
    kGrid = 5796,
    kText = 5797,
    kAutoTracer = 5791,
    // Image.
    kPan = 5805,
    kPixelLocator = 5802,
    kPixelDistance = 5803,
    kCreateFrame = 5806,
    kPreviousFrame = 5807,
    kMagnifier = 5810,
    kMap = 5776,
    kColorAdjust = 5775,
    kRegionOfInterest = 10073,
    kFitToWindow = 5772,
    // Graph.
    kGraphSelect = 5804,
    kGraphCreateFrame = 5824,
    kGraphPreviousFrame = 5825,
    kSplitGraphs = 22171,
    kMergeGraphs = 22172,
    kMaximizeGraph = 32786,
    kRestoreGraphs = 32787,
    kSplitPeaks = 32780,
    kDefinePeaks = 32781,
    // Quantitation.
    kCreateGraph = 10062,
    kAreaReview = 10008,
    kVolumeReview = 5836,
};

/// The menu picture strips, by the toolbar resource each is drawn from.
enum : unsigned {
    kChannelStrip = 188,
    kStandardStrip = 210,
    kObjectStrip = 211,
    kImageStrip = 212,
    kGraphStrip = 213,
    kQuantStrip = 214,
};

/// The strips in the order their pictures are looked up: a command's first strip wins.
inline constexpr std::array<unsigned, 6> kMenuStrips{kChannelStrip, kStandardStrip, kObjectStrip,
                                                     kImageStrip,   kGraphStrip,    kQuantStrip};

} // namespace blotara::picture
