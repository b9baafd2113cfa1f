// shell/MainFrameActions.h -- the main window's commands as one table of named actions: each
// action's id, menu text (with its key's text after "\t"), key, status-line prompt and button tip,
// and which frame checks its button. The menu bar, the toolbar popup, the six toolbars and both
// forms of the key table are built from these rows, and the tests walk the same rows.
#pragma once

#include <span>

namespace blotara {

/// The main window's command ids. The numbers are those the image frames, the views and the
/// profile's bar layout know the commands by.
namespace action {
enum : int {
    kFileNew = 57600,
    kFileOpen = 57601,
    kFileSave = 57603,
    kFilePrintSetup = 57606,
    kFilePrint = 57607,
    kFileDelete = 5811,
    kRecentFile = 57616,
    kAppExit = 57665,
    kEditCopy = 57634,
    kEditCut = 57635,
    kEditPaste = 57637,
    kEditUndo = 57643,
    kCancel = 10034,
    kHelp = 57666,
    kNextPane = 57680,
    kPreviousPane = 57681,
    kViewToolbars = 15771,
    kViewStatusBar = 59393,
    kToggleMainBar = 59394,
    kToggleImageBar = 1,
    kToggleObjectBar = 59401,
    kToggleGraphBar = 59400,
    kToggleQuantBar = 59398,
    kToggleChannelBar = 10085,
    kTileHorizontal = 15816,
    kTileVertical = 15817,
    kCloseAll = 5818,
    kObjectFont = 10050,
    kTextFont = 10051,
    kReportFont = 4822,
    kObjectAttributes = 4823,
    kGridColumnMajor = 4824,
    kAreaReportSetup = 4825,
    kAreaDefaultTemplate = 4826,
    kResetAreaTemplate = 10031,
    kBackgroundCorrection = 4827,
    kVolumeReportSetup = 4828,
    kVolumeDefaultTemplate = 4829,
    kResetVolumeTemplate = 10032,
    kHelpIndex = 57667,
    kUsingHelp = 57668,
    kHomePage = 10098,
    kAbout = 57664,
    kAutoTracerSetup = 10052,
    // The image frame's tools and views that the main window's bars carry.
    kPan = 5805,
    kPixelLocator = 5802,
    kPixelDistance = 5803,
    kCreateFrame = 5806,
    kPreviousFrame = 5807,
    kMagnifier = 5810,
    kFitToWindow = 5772,
    kMap = 5776,
    kColorAdjust = 5775,
    kRegionOfInterest = 10073,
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
    kCreateGraph = 10062,
    kAreaReview = 10008,
    kVolumeReview = 5836,
    kChannel1 = 10074,
    kChannel2 = 10075,
    kChannel3 = 10076,
    kChannel4 = 10077,
    kSideBySide = 6000,
    kOverlay = 6001,
    // The graph frame's tools on the Graph bar.
    kGraphSelect = 5804,
    kGraphCreateFrame = 5824,
    kGraphPreviousFrame = 5825,
    kSplitGraphs = 22171,
    kMergeGraphs = 22172,
    kMaximizeGraph = 32786,
    kRestoreGraphs = 32787,
    kSplitPeaks = 32780,
    kDefinePeaks = 32781,
};
} // namespace action

/// The window id of the Merged Channel Display bar (its toggle is action::kToggleChannelBar).
inline constexpr int kChannelBarWindow = 103;

/// A key as the window system numbers it: a virtual-key code ('A'..'Z', '0'..'9', 0x1B Escape,
/// 0x70 F1 ...) with the modifiers held. No key: code 0.
struct ActionKey {
    enum : int { kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
    int modifiers = kNone;
    int virtualKey = 0;
};

/// Which frame keeps a toolbar button pressed for its mode; the main window releases it while
/// another kind of frame is active.
enum class ButtonMode { kNone, kImageFrame, kGraphFrame };

struct Action {
    int id;
    /// The menu item's text, the key's text after "\t"; empty when no menu of the main window
    /// shows the command.
    const char* text = "";
    /// The status line's text while a menu item or button is under the pointer.
    const char* prompt = "";
    /// The button's tool tip; empty when no bar carries the command.
    const char* tip = "";
    ActionKey key{};
    /// The menu item carries a check mark when its rule ticks it.
    bool checkable = false;
    ButtonMode mode = ButtonMode::kNone;
};

/// Where an action shows in a menu: its popup ("&Preferences|&Fonts") and its id, 0 for a
/// separator.
struct MenuPlace {
    const char* popup;
    int id = 0;
    /// False where the item shows no prompt though the command's button does.
    bool prompted = true;
};

/// One of the main window's toolbars: its window id and toggle command, title, picture strips
/// (colour and black-and-white; a button's picture is its place among the bar's buttons) and
/// its buttons in order (0 for a gap).
struct ToolbarRow {
    int windowId;
    int toggleId;
    const char* title;
    int colourPictures;
    int monoPictures;
    bool vertical;
    std::span<const int> buttons;
};

/// Every action of the main window, each id once.
std::span<const Action> MainFrameActions();
/// The action of `id`, or null.
const Action* FindMainFrameAction(int id);
/// The main menu bar's items, popups in the order they first come.
std::span<const MenuPlace> MainMenuPlaces();
/// The items of the toolbars' right-button menu, under its one popup.
std::span<const MenuPlace> ToolbarPopupPlaces();
/// The six toolbars: Standard, Image, Draw Objects, Graph, Quantitation, Merged Channel Display.
std::span<const ToolbarRow> MainToolbars();

} // namespace blotara
