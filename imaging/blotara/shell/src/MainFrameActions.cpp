// MainFrameActions.cpp -- the main window's actions, menus and toolbars.
#include <shell/MainFrameActions.h>

#include <array>

namespace blotara {

namespace {

using namespace action;
// Builds the key for a Ctrl combination from the plain upper-case letter, as in ctrl('C'). Keys
// without Ctrl are written out in the table with kNone or kShift.
constexpr ActionKey ctrl(int key)
{
    return {ActionKey::kCtrl, key};
}
// Short names for the last column of the action table, which ties a tool button to one kind of
// frame. Rows that leave the column out keep the default of the Action type.
constexpr ButtonMode kImage = ButtonMode::kImageFrame;
constexpr ButtonMode kGraph = ButtonMode::kGraphFrame;
// These are Windows virtual key codes. The function keys run upward from F1 at 0x70, so F6 is 0x70
// + 5 = 0x75.
constexpr int kEscape = 0x1B;
constexpr int kF1 = 0x70;
constexpr int kF6 = 0x75;
// Shared by the two rows that reset a template, area and volume, so both show the same prompt.
constexpr const char* kResetTemplatePrompt = "Resets to the system default template";

// One row per command, and the menus and toolbars below refer to it by id. The columns are filled
// by position: id, menu text, prompt, button tip, key, the flag set on toggles, and frame. A row
// may stop early and the rest take their defaults, but a later column needs the earlier ones
// written, hence the empty strings and braces. Where menu text spells out a key, as "\tCtrl+O"
// does, it is separate from the key column and both must be changed together.
const Action kActions[] = {
    // The commands with keys, in the order of their keys (the key tables keep it): File, Edit
    // and the keys every window of the program answers.
    {kEditCopy, "", "Copy selected object(s) to the Clipboard", "Copy", ctrl('C')},
    {kFileNew, "", "", "", ctrl('N')},
    {kFileOpen, "&Open...\tCtrl+O", "Open an existing document", "Open", ctrl('O')},
    {kFilePrint, "", "Print the active document", "Print", ctrl('P')},
    {kFileSave, "", "Save the active document", "Save", ctrl('S')},
    {kEditPaste, "", "Insert Clipboard contents", "Paste", ctrl('V')},
    {kEditCut, "", "Cuts selected object(s) and copies to the Clipboard", "Cut", ctrl('X')},
    {kEditUndo, "", "", "", ctrl('Z')},
    {kCancel, "", "", "", {ActionKey::kNone, kEscape}},
    {kHelp, "", "", "", {ActionKey::kNone, kF1}},
    {kNextPane, "", "", "", {ActionKey::kNone, kF6}},
    {kPreviousPane, "", "", "", {ActionKey::kShift, kF6}},
    {kFileDelete, "&Delete..."},
    {kFilePrintSetup, "Print Se&tup..."},
    {kRecentFile, "Recent &File"},
    {kAppExit, "E&xit"},
    // View and the bars.
    {kViewToolbars, "&Toolbars...", "Show or hide Toolbars"},
    {kViewStatusBar, "&Status Bar", "", "", {}, true},
    {kToggleMainBar, "&Main", "Toggles Main toolbar", "", {}, true},
    {kToggleImageBar, "&Image", "Toggles Image  toolbar", "", {}, true},
    {kToggleChannelBar, "Multi&channel", "Select Single channel", "", {}, true},
    {kToggleObjectBar, "&Draw Objects", "Toggles Object toolbar", "", {}, true},
    {kToggleGraphBar, "&Graph", "Toggles Graph  toolbar", "", {}, true},
    {kToggleQuantBar, "&Quant", "Toggles Qunatitationt toolbar", "", {}, true},
    // The toolkit's Window menu carries them.
    {kTileHorizontal},
    {kTileVertical},
    {kCloseAll},
    // Preferences.
    {kObjectFont, "&Objects..."},
    {kTextFont, "&Text Annotations..."},
    {kReportFont, "Printed &Reports...", "Print Font"},
    {kObjectAttributes, "&Object Attributes...", "Object Attributes"},
    {kGridColumnMajor, "&Grid-Column Major", "Grid-Column Major", "", {}, true},
    {kAreaReportSetup, "&Area Report Setup...", "Area Report Setup..."},
    {kAreaDefaultTemplate, "Area Default &Template...", "Area Default Template"},
    {kResetAreaTemplate, "&Reset Area Default Template", kResetTemplatePrompt},
    {kBackgroundCorrection, "&Background Correction...", "Background Correction"},
    {kVolumeReportSetup, "&Volume Report Setup...", "Volume Report Setup"},
    {kVolumeDefaultTemplate, "Volume &Default Template...", "Volume Default Template"},
    {kResetVolumeTemplate, "R&eset Volume Default Template", kResetTemplatePrompt},
    // Help.
    {kHelpIndex, "&Index", "List Help topics", "Help Index"},
    {kUsingHelp, "&Using Help"},
    {kHomePage, "&Vantorel Home Page"},
    {kAbout, "&About Blotara..."},
    {kAutoTracerSetup},
    // The image frame's tools.
    {kPan, "", "Set Pan Mode", "Pan", {}, false, kImage},
    {kPixelLocator, "", "Sets Pixel Locator mode", "Pixel Locator", {}, false, kImage},
    {kPixelDistance, "", "Sets Pixel Distance mode", "Pixel Distance", {}, false, kImage},
    {kCreateFrame, "", "Set Create Frame Mode", "Create Frame", {}, false, kImage},
    {kPreviousFrame, "", "Set Previous Frame Mode", "Previous Frame", {}, false, kImage},
    {kMagnifier, "", "Set Magnifier Mode", "Magnifier", {}, false, kImage},
    {kFitToWindow, "", "Scale image to fit the currect window size.", "Fit to Window"},
    {kMap, "", "Toggles Map Window", "Map", {}, false, kImage},
    {kColorAdjust, "", "Toggles Gray/Color Adjust Window", "Gray/Color Adjust", {}, false, kImage},
    {kRegionOfInterest, "", "Creates a Region of Interest", "Define Region of Interest", {}, false, kImage},
    {kObjectSelect, "", "Sets Object Select mode", "Object Select", {}, false, kImage},
    {kObjectRotate, "", "Sets Object Rotate mode", "Object Rotate", {}, false, kImage},
    {kLine, "", "Sets Line mode", "Line", {}, false, kImage},
    {kPolyline, "", "Sets Polyline mode", "Polyline", {}, false, kImage},
    {kRectangle, "", "Sets Rectangle mode", "Rectangle", {}, false, kImage},
    {kPolygon, "", "Sets Polygon mode", "Polygon", {}, false, kImage},
    {kEllipse, "", "Set Ellipse mode", "Ellipse", {}, false, kImage},
    {kRegion, "", "Set Region mode", "Region", {}, false, kImage},
    {kGrid, "", "Set Grid mode", "Grid", {}, false, kImage},
    {kText, "", "Set Text mode", "Text", {}, false, kImage},
    {kAutoTracer, "", "Sets AutoTracer mode", "AutoTracer", {}, false, kImage},
    {kCreateGraph, "", "Creates a line graph", "Create Graph (Ctrl+F)"},
    {kAreaReview, "", "Review the peak statistics for each peak in a graph.", "Area Review"},
    {kVolumeReview,
     "",
     "Display the Volume Quantitation statistics for each object",
     "Volume Review",
     {},
     false,
     kImage},
    {kChannel1, "", "Channel 1", "Channel 1", {}, false, kImage},
    {kChannel2, "", "Channel 2", "Channel 2", {}, false, kImage},
    {kChannel3, "", "Channel 3", "Channel 3", {}, false, kImage},
    {kChannel4, "", "Channel 4", "Channel 4", {}, false, kImage},
    {kSideBySide,
     "",
     "Display the MultiChannel image with the channels in a side-by-side view.",
     "Side-by-Side",
     {},
     false,
     kImage},
    {kOverlay, "", "Overlay channels of a multi-channel image.", "Overlay", {}, false, kImage},
    // The graph frame's tools.
    {kGraphSelect, "", "Set Graph in select mode", "Graph Select", {}, false, kGraph},
    {kGraphCreateFrame, "", "Set Create Frame Mode", "Create Frame", {}, false, kGraph},
    {kGraphPreviousFrame, "", "Set Previous Frame Mode", "Previous Frame", {}, false, kGraph},
    {kSplitGraphs,
     "",
     "Separate merged data from selected graphs into new individual graphs",
     "Split Graphs",
     {},
     false,
     kGraph},
    {kMergeGraphs,
     "",
     "Merge data from the selected graphs into a new combined graph",
     "Merge Graphs",
     {},
     false,
     kGraph},
    {kMaximizeGraph, "", "Maximize selected graph to fit the window", "Maximize Graph", {}, false, kGraph},
    {kRestoreGraphs, "", "Restore graphs to original view", "Restore Graphs", {}, false, kGraph},
    {kSplitPeaks, "", "Split a merged peak into two peaks", "Split peaks", {}, false, kGraph},
    {kDefinePeaks, "", "Freehand draw peaks", "Define peaks", {}, false, kGraph},
};

// Row order is menu order. The first column is the menu's path, with a bar between levels, so
// "&Preferences|&Fonts" is a Fonts menu inside Preferences. A row with a path and no id names no
// command and stands between two groups. The path must be spelled the same in every row of a menu,
// ampersand included. The ampersand marks the access letter, and these are distinct within each
// menu: the two reset commands in Preferences use R and E for that reason, so check the neighbours
// before adding an entry.
const MenuPlace kMainMenu[] = {
    {"&File", kFileOpen},
    {"&File", kFileDelete},
    {"&File", kFilePrintSetup},
    {"&File", kRecentFile},
    {"&File"},
    {"&File", kAppExit},
    {"&View", kViewToolbars},
    {"&View", kViewStatusBar},
    {"&Preferences|&Fonts", kObjectFont},
    {"&Preferences|&Fonts", kTextFont},
    {"&Preferences|&Fonts", kReportFont},
    {"&Preferences", kObjectAttributes},
    {"&Preferences", kGridColumnMajor},
    {"&Preferences"},
    {"&Preferences", kAreaReportSetup},
    {"&Preferences", kAreaDefaultTemplate},
    {"&Preferences", kResetAreaTemplate},
    {"&Preferences"},
    {"&Preferences", kBackgroundCorrection},
    {"&Preferences", kVolumeReportSetup},
    {"&Preferences", kVolumeDefaultTemplate},
    {"&Preferences", kResetVolumeTemplate},
    {"&Help", kHelpIndex, false},
    {"&Help", kUsingHelp},
    {"&Help"},
    {"&Help", kHomePage},
    {"&Help", kAbout},
};

// Uses the same row form as the main menu, with one toggle for each toolbar and, after the row
// without an id, the status bar. kViewStatusBar is the same action as in the View menu, so its
// text and its toggle flag come from a single row of the action table.
const MenuPlace kToolbarPopup[] = {
    {"&ToolBars", kToggleMainBar},
    {"&ToolBars", kToggleImageBar},
    {"&ToolBars", kToggleChannelBar},
    {"&ToolBars", kToggleObjectBar},
    {"&ToolBars", kToggleGraphBar},
    {"&ToolBars", kToggleQuantBar},
    {"&ToolBars"},
    {"&ToolBars", kViewStatusBar},
};

// In all the button lists a 0 is a gap, not a command, so code that walks a list must handle 0
// before it looks up an action. This one has seven buttons in four groups. Its ids are the same as
// those of the key and menu commands, so a button, its key and its menu entry lead to one action.
constexpr int kStandardButtons[] = {kFileOpen, kFileSave, 0,          kFilePrint, 0,
                                    kEditCut,  kEditCopy, kEditPaste, 0,          kHelpIndex};
// Ten buttons and five gaps. All of them are tied to the image frame in the action table except
// kFitToWindow, whose row leaves the frame at its default.
constexpr int kImageButtons[] = {kPan,
                                 0,
                                 kPixelLocator,
                                 kPixelDistance,
                                 0,
                                 kCreateFrame,
                                 kPreviousFrame,
                                 kMagnifier,
                                 kFitToWindow,
                                 0,
                                 kMap,
                                 0,
                                 kColorAdjust,
                                 0,
                                 kRegionOfInterest};
// Eleven buttons without a gap, all tied to the image frame.
constexpr int kObjectButtons[] = {kObjectSelect, kObjectRotate, kLine, kPolyline, kRectangle, kPolygon,
                                  kEllipse,      kRegion,       kGrid, kText,     kAutoTracer};
// The frame tools here have ids of their own, although their texts equal those on the image bar:
// an action row holds just one frame kind, so kCreateFrame serves the image frame and
// kGraphCreateFrame the graph frame.
constexpr int kGraphButtons[] = {
    kGraphSelect,   0, kGraphCreateFrame, kGraphPreviousFrame, 0, kSplitGraphs, kMergeGraphs, kMaximizeGraph,
    kRestoreGraphs, 0, kSplitPeaks,       kDefinePeaks};
// The three differ in their frame: kVolumeReview is tied to the image frame, while the other two
// keep the default.
constexpr int kQuantButtons[] = {kCreateGraph, kAreaReview, kVolumeReview};
// The channel box follows the last gap.
constexpr int kChannelButtons[] = {kChannel1, kChannel2, kChannel3, kChannel4, kSideBySide, kOverlay, 0};

// Each row joins a bar's window id, the action that toggles it, its title and its button list. The
// two ids are equal except for the channel bar, which has a window id of its own, so code must not
// use one in place of the other. Order matters: placeToolWindows picks Standard, Image, Draw
// Objects and Quantitation by the indices 0, 1, 2 and 4, which are their positions here. The size
// is part of the type, so a new row also needs the 6 raised.
const std::array<ToolbarRow, 6> kToolbars{{
    {kToggleMainBar, kToggleMainBar, "Standard", 145, 149, false, kStandardButtons},
    {kToggleImageBar, kToggleImageBar, "Image", 150, 151, false, kImageButtons},
    {kToggleObjectBar, kToggleObjectBar, "Draw Objects", 153, 152, true, kObjectButtons},
    {kToggleGraphBar, kToggleGraphBar, "Graph", 155, 154, false, kGraphButtons},
    {kToggleQuantBar, kToggleQuantBar, "Quantitation", 156, 157, false, kQuantButtons},
    {kChannelBarWindow, kToggleChannelBar, "Merged Channel Display", 190, 190, false, kChannelButtons},
}};

} // namespace

// This and the other span getters hand out views of constant tables that last as long as the
// program, so callers may keep them and must not free anything.
std::span<const Action> MainFrameActions()
{
    return kActions;
}

// Searches from the top and returns the first row with the id, so a second row with the same id
// would never be found. The pointer leads into the constant table and stays valid.
const Action* FindMainFrameAction(int id)
{
    for (const Action& row : kActions)
        if (row.id == id)
            return &row;
    // An id without a row gives null, which callers have to test before using the result.
    return nullptr;
}

// The rows come in display order and carry only ids; texts and toggle flags are looked up with
// FindMainFrameAction.
std::span<const MenuPlace> MainMenuPlaces()
{
    return kMainMenu;
}

std::span<const MenuPlace> ToolbarPopupPlaces()
{
    return kToolbarPopup;
}

// The fixed array converts to a span of six rows, in the order of the table.
std::span<const ToolbarRow> MainToolbars()
{
    return kToolbars;
}

} // namespace blotara
