// chrome/MainFrameActions.h -- the program's commands as one table of named actions: each
// action's id, menu text (with its key's text after "\t"), key and the frames whose key tables
// hold it, status-line prompt and button tip, and which frame checks its button. The main
// window's menu bar, toolbar popup, six toolbars and both forms of its key table, the image
// frame's and the graph frames' menu bars, right-button menus and key tables are built from these
// rows, and the tests walk the same rows. The table lives below the graph windows, which the
// shell's windows stand on, so every frame reads the same rows.
#pragma once

#include <chrome/MenuPictures.h>

#include <span>

namespace blotara {

/// The program's command ids. The numbers are those the image frames, the views and the
/// profile's bar layout know the commands by; a command the menus show a picture beside takes its
/// number from the picture's name.
namespace action {
enum : int {
    kFileNew = 57600,
    kFileOpen = picture::kFileOpen,
    kFileSave = picture::kFileSave,
    kFilePrintSetup = 57606,
    kFilePrint = picture::kFilePrint,
    kFileDelete = 5811,
    kRecentFile = 57616,
    kAppExit = 57665,
    kEditCopy = picture::kEditCopy,
    kEditCut = picture::kEditCut,
    kEditPaste = picture::kEditPaste,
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
    kHelpIndex = picture::kHelpIndex,
    kUsingHelp = 57668,
    kHomePage = 10098,
    kAbout = 57664,
    kAutoTracerSetup = 10052,
    // The image frame's tools and views that the main window's bars carry.
    kPan = picture::kPan,
    kPixelLocator = picture::kPixelLocator,
    kPixelDistance = picture::kPixelDistance,
    kCreateFrame = picture::kCreateFrame,
    kPreviousFrame = picture::kPreviousFrame,
    kMagnifier = picture::kMagnifier,
    kFitToWindow = picture::kFitToWindow,
    kMap = picture::kMap,
    kColorAdjust = picture::kColorAdjust,
    kRegionOfInterest = picture::kRegionOfInterest,
    kObjectSelect = picture::kObjectSelect,
    kObjectRotate = picture::kObjectRotate,
    kLine = picture::kLine,
    kPolyline = picture::kPolyline,
    kRectangle = picture::kRectangle,
    kPolygon = picture::kPolygon,
    kEllipse = picture::kEllipse,
    kRegion = picture::kRegion,
    kGrid = picture::kGrid,
    kText = picture::kText,
    kAutoTracer = picture::kAutoTracer,
    kCreateGraph = picture::kCreateGraph,
    kAreaReview = picture::kAreaReview,
    kVolumeReview = picture::kVolumeReview,
    kChannel1 = picture::kChannel1,
    kChannel2 = picture::kChannel2,
    kChannel3 = picture::kChannel3,
    kChannel4 = picture::kChannel4,
    kSideBySide = picture::kSideBySide,
    kOverlay = picture::kOverlay,
    // The image frame's own commands.
    kFileClose = 57602,
    kFileSaveAs = 57604,
    kSaveRegion = 10090,
    kCopyImageToFile = 5815,
    kExportDrawObjects = 15810,
    kInsertDrawObjects = 10027,
    kImageProperties = 10072,
    kPrintOptions = 10097,
    kEditRedo = 57644,
    kEditDelete = 5813,
    kDuplicate = 10044,
    kSelectAll = 5814,
    kCopyImage = 10053,
    kCopyWindowBitmap = 10094,
    kImpulseFilter = 10099,
    kActualSize = 5771,
    kZoomIn = 5773,
    kZoomOut = 5774,
    kMagnify800 = 10013, // 700%, 600% ... 25% follow, to 10023
    kViewChannel1 = 10081, // to 10084
    kEnlarge = 5808,
    kReduce = 5809,
    kResetFrame = 5823,
    kGroup = 5798,
    kUngroup = 5799,
    kAlignLeft = 10038, // right, top, bottom, top/bottom centre, left/right centre follow
    kMoveLeft = 10063, // right, up, down, then the fast moves in that order follow
    kSpaceAcross = 10048,
    kSpaceDown = 10049,
    kSetFont = 10035,
    kObjectAttributesPane = 10006,
    kObjectManager = 10005,
    kVolumeReport = 5835,
    kAutoVolumeReport = 10095,
    kImageVolumeReportSetup = 5834,
    kImageBackgroundCorrection = 5833,
    kSpotFinder = 10011,
    kCreateHistogram = 10054,
    // The graph frame's tools on the Graph bar.
    kGraphSelect = picture::kGraphSelect,
    kGraphCreateFrame = picture::kGraphCreateFrame,
    kGraphPreviousFrame = picture::kGraphPreviousFrame,
    kSplitGraphs = picture::kSplitGraphs,
    kMergeGraphs = picture::kMergeGraphs,
    kMaximizeGraph = picture::kMaximizeGraph,
    kRestoreGraphs = picture::kRestoreGraphs,
    kSplitPeaks = picture::kSplitPeaks,
    kDefinePeaks = picture::kDefinePeaks,
    // The graph frames' own commands.
    kGraphInfo = 32782,
    kAxisAttributes = 32840,
    kLineAttributes = 32841,
    kGraphResetFrame = 5826,
    kSelectBaseline = 32844,
    kPeakFinder = 5838,
    kGraphAreaReportSetup = 5837,
    kAreaReport = 10025,
    kAutoAreaReport = 10096,
    // The graph view's mode while no tool is chosen; no menu or key sends it.
    kGraphNullMode = 32843,
};
} // namespace action

/// The window id of the Merged Channel Display bar (its toggle is action::kToggleChannelBar).
inline constexpr int kChannelBarWindow = 103;

/// A key as the window system numbers it: a virtual-key code ('A'..'Z', '0'..'9', 0x08 Backspace,
/// 0x1B Escape, 0x25..0x28 the arrows, 0x2E Delete, 0x70 F1 ...) with the modifiers held. No key:
/// code 0.
struct ActionKey {
    enum : int { kNone = 0, kCtrl = 1, kShift = 2, kAlt = 4 };
    int modifiers = kNone;
    int virtualKey = 0;
};

/// Which frame keeps a toolbar button pressed for its mode; the main window releases it while
/// another kind of frame is active.
enum class ButtonMode { kNone, kImageFrame, kGraphFrame };

/// The frames whose key tables send an action's key.
enum KeyTables : unsigned {
    kNoKeyTable = 0,
    kMainKeys = 1,
    kImageKeys = 2,
    kBothKeys = 3,
    /// The graph frame's own table; the histogram frame has none, and the main window's keys
    /// serve both.
    kGraphKeys = 4,
};

struct Action {
    int id;
    /// The menu item's text, the key's text after "\t"; empty when no menu shows the command.
    /// The key's text is the key's own, or none for a key the toolkit writes no text for (the
    /// plain arrows).
    const char* text = "";
    /// The status line's text while a menu item or button is under the pointer.
    const char* prompt = "";
    /// The button's tool tip; empty when no bar carries the command.
    const char* tip = "";
    ActionKey key{};
    /// The menu item carries a check mark when its rule ticks it.
    bool checkable = false;
    ButtonMode mode = ButtonMode::kNone;
    /// The frames whose key tables hold `key`. None where only the item's text gives the key:
    /// Redo's Ctrl+R is Define Region of Interest's key, the view reads Delete itself.
    unsigned keyTables = kMainKeys;
    /// A second key of the image frame's table (Undo's Alt+Backspace).
    ActionKey imageAlternate{};
};

/// Where an action shows in a menu: its popup ("&Preferences|&Fonts") and its id, 0 for a
/// separator.
struct MenuPlace {
    const char* popup;
    int id = 0;
    /// False where the item shows no prompt though the command's button does.
    bool prompted = true;
    /// The item's text where this menu names the command its own way; null for the action's.
    const char* text = nullptr;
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

/// Every action of the program's main, image and graph frames, each id once.
std::span<const Action> MainFrameActions();
/// The action of `id`, or null.
const Action* FindMainFrameAction(int id);
/// The text `place` shows: its own or its action's.
const char* PlacedText(const MenuPlace& place, const Action& action);
/// The main menu bar's items, popups in the order they first come.
std::span<const MenuPlace> MainMenuPlaces();
/// The items of the toolbars' right-button menu, under its one popup.
std::span<const MenuPlace> ToolbarPopupPlaces();
/// The Window menu every frame's menu bar carries: the tiles and Close All.
std::span<const MenuPlace> WindowMenuPlaces();
/// The image frame's menu bar, shown while an image is the active tab.
std::span<const MenuPlace> ImageMenuPlaces();
/// The image frame's right-button menus: the "DrawObjects" popup, then the "Canvas" popup.
std::span<const MenuPlace> ImageContextPlaces();
/// The graph frame's menu bar, shown while a graph is the active tab.
std::span<const MenuPlace> GraphMenuPlaces();
/// The histogram frame's menu bar: the graph frame's without the baseline, the peaks and the
/// Analysis popup, which its view does not have.
std::span<const MenuPlace> HistogramMenuPlaces();
/// The graph frames' right-button menus: the "Graph" popup, then the "Histogram" popup.
std::span<const MenuPlace> GraphContextPlaces();
/// The six toolbars: Standard, Image, Draw Objects, Graph, Quantitation, Merged Channel Display.
std::span<const ToolbarRow> MainToolbars();

} // namespace blotara
