// MainFrameActions.cpp -- the program's actions, the frames' menus and the main window's toolbars.
#include <chrome/MainFrameActions.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

namespace blotara {

namespace {

using namespace action;
// Pairs a key with Ctrl alone. Letters and digits are passed as upper-case character literals,
// because their character codes equal the virtual key codes: ctrl('C') stores 0x43, while a
// lower-case 'c' would store 0x63, which is another key. The key shown after the tab in a row's
// text is written by hand and is separate from this value, so a changed shortcut has to be changed
// in both places.
constexpr ActionKey ctrl(int key)
{
    return {ActionKey::kCtrl, key};
}
// The mode is the seventh value of an action row and is separate from the check flag before it.
// kPan has both, kSplitGraphs has the graph mode without the flag, and kGraphInfo has the flag
// without a mode.
constexpr ButtonMode kImage = ButtonMode::kImageFrame;
constexpr ButtonMode kGraph = ButtonMode::kGraphFrame;
// The row that uses Escape has empty texts and stands in no menu table, as do the rows for Ctrl+N,
// F1 and F6. Such rows exist for their keys, so an empty text in kActions is not a menu item
// waiting for its caption.
constexpr int kEscape = 0x1B;
// F1 raises kHelp, which is a different id from the kHelpIndex of the Help menus and the standard
// toolbar. A handler tied to one of them does not answer the other.
constexpr int kF1 = 0x70;
// One key serves two rows that differ in the modifier: F6 alone is kNextPane and Shift+F6 is
// kPreviousPane.
constexpr int kF6 = 0x75;
// Shared by the rows that reset the area template and the volume template, so an edit here changes
// the prompt of both.
constexpr const char* kResetTemplatePrompt = "Resets to the system default template";
// Both tiling commands show this prompt, so it names neither direction; only their menu texts tell
// horizontal from vertical.
constexpr const char* kTilePrompt = "Arranges the windows as non-overlapping tiles";

// The general form of ctrl(), for a key with any set of modifiers or none. A modifier value of 0
// stands for the key pressed alone, as in key(0, kF8) for the row whose text ends in F8. It also
// fills the last value of the Undo row, where Alt+Backspace is a second key beside Ctrl+Z.
constexpr ActionKey key(int modifiers, int virtualKey)
{
    return {modifiers, virtualKey};
}
// Modifiers are flags joined by OR, and the full combination tells rows with the same letter
// apart. 'S' with Ctrl is Save, but with Ctrl+Shift it is Object Select; 'R' with Ctrl is Define
// Region of Interest, but with Ctrl+Shift it is Rectangle. A lookup that tested for the Ctrl flag
// alone would confuse these pairs.
constexpr int kCtrlShift = ActionKey::kCtrl | ActionKey::kShift;
constexpr int kShift = ActionKey::kShift;
// Used once, with Alt, as the second key of Undo. The menu text names Ctrl+Z only, so this key is
// not visible to the user there.
constexpr int kBackspace = 0x08;
// The arrow codes run left, up, right, down, whereas the align and move ids run left, right, up,
// down. An id therefore can't be computed from a key code: the right arrow is kLeft + 2, but its
// plain move command is kMoveLeft + 1. The table pairs each id with its key explicitly for that
// reason. Each arrow has three rows: Ctrl aligns, no modifier moves by a pixel and Shift moves in
// large steps.
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
// The row records this key but names kNoKeyTable, the same value that the Redo and Copy Image rows
// give. A key in a row is thus not enough to conclude that one of the frames' key tables holds it.
constexpr int kDelete = 0x2E;
constexpr int kF2 = 0x71;
// F3 alone opens the object manager and Shift+F3 the object attributes, both in the image key
// table.
constexpr int kF3 = 0x72;
// Alone it toggles the colour adjust window; with Ctrl it groups objects.
constexpr int kF8 = 0x77;
// Three image commands share this key: alone it zooms in, with Shift it zooms out and with Ctrl it
// ungroups objects.
constexpr int kF9 = 0x78;
// Shift+F10 occurs in two rows, kAreaReview under kGraphKeys and kVolumeReview under kImageKeys.
// Key and modifiers alone do not identify an action, then; the key table has to be part of the
// match. F10 without Shift is the Peak Finder, in the graph table.
constexpr int kF10 = 0x79;
// Gives the bare true in the sixth value of a row a name. Rows that need a later value but no
// check mark have to write false in this place, since the values are matched by position.
constexpr bool kCheck = true;
// A placeholder for rows that have no mode but go on to name a key table. The Copy row, for
// example, writes false and kNoMode only to reach kBothKeys; dropping either would shift the
// values after it into the wrong fields.
constexpr ButtonMode kNoMode = ButtonMode::kNone;

// clang-format off
const Action kActions[] = {
    // The commands with keys, in the order of their keys (the key tables keep it): File, Edit
    // and the keys every window of the program answers.
    {kEditCopy, "&Copy Object(s)\tCtrl+C", "Copy selected object(s) to the Clipboard", "Copy", ctrl('C'), false, kNoMode, kBothKeys},
    {kFileNew, "", "", "", ctrl('N')},
    {kFileOpen, "&Open...\tCtrl+O", "Open an existing document", "Open", ctrl('O')},
    {kFilePrint, "&Print...\tCtrl+P", "Print the active document", "Print", ctrl('P'), false, kNoMode, kBothKeys},
    {kFileSave, "&Save\tCtrl+S", "Save the active document", "Save", ctrl('S')},
    {kEditPaste, "&Paste\tCtrl+V", "Insert Clipboard contents", "Paste", ctrl('V'), false, kNoMode, kBothKeys},
    {kEditCut, "Cu&t\tCtrl+X", "Cuts selected object(s) and copies to the Clipboard", "Cut", ctrl('X'), false, kNoMode, kBothKeys},
    {kEditUndo, "&Undo\tCtrl+Z", "Undo the last action", "", ctrl('Z'), false, kNoMode, kBothKeys, key(ActionKey::kAlt, kBackspace)},
    {kCancel, "", "", "", {ActionKey::kNone, kEscape}},
    {kHelp, "", "", "", {ActionKey::kNone, kF1}},
    {kNextPane, "", "", "", {ActionKey::kNone, kF6}},
    {kPreviousPane, "", "", "", {ActionKey::kShift, kF6}},
    {kFileDelete, "&Delete...", "Delete image files"},
    {kFilePrintSetup, "Print Se&tup...", "Change the printer and printing options"},
    {kRecentFile, "Recent &File"},
    {kAppExit, "E&xit", "Quit the application"},
    // View and the bars.
    {kViewToolbars, "&Toolbars...", "Show or hide Toolbars"},
    {kViewStatusBar, "&Status Bar", "Show or hide the status bar", "", {}, kCheck},
    {kToggleMainBar, "&Main", "Toggles Main toolbar", "", {}, kCheck},
    {kToggleImageBar, "&Image", "Toggles Image  toolbar", "", {}, kCheck},
    {kToggleChannelBar, "Multi&channel", "Select Single channel", "", {}, kCheck},
    {kToggleObjectBar, "&Draw Objects", "Toggles Object toolbar", "", {}, kCheck},
    {kToggleGraphBar, "&Graph", "Toggles Graph  toolbar", "", {}, kCheck},
    {kToggleQuantBar, "&Quant", "Toggles Qunatitationt toolbar", "", {}, kCheck},
    // The Window menu, which stands in for the toolkit's own.
    {kTileHorizontal, "Tile &Horizontally", kTilePrompt},
    {kTileVertical, "Tile &Vertically", kTilePrompt},
    {kCloseAll, "Close &All", "Close All"},
    // Preferences.
    {kObjectFont, "&Objects..."},
    {kTextFont, "&Text Annotations..."},
    {kReportFont, "Printed &Reports...", "Print Font"},
    {kObjectAttributes, "&Object Attributes...", "Object Attributes"},
    {kGridColumnMajor, "&Grid-Column Major", "Grid-Column Major", "", {}, kCheck},
    {kAreaReportSetup, "&Area Report Setup...", "Area Report Setup..."},
    {kAreaDefaultTemplate, "Area Default &Template...", "Area Default Template"},
    {kResetAreaTemplate, "&Reset Area Default Template", kResetTemplatePrompt},
    {kBackgroundCorrection, "&Background Correction...", "Background Correction"},
    {kVolumeReportSetup, "&Volume Report Setup...", "Volume Report Setup"},
    {kVolumeDefaultTemplate, "Volume &Default Template...", "Volume Default Template"},
    {kResetVolumeTemplate, "R&eset Volume Default Template", kResetTemplatePrompt},
    // Help.
    {kHelpIndex, "&Index", "List Help topics", "Help Index"},
    {kUsingHelp, "&Using Help", "Display instructions about how to use help"},
    {kHomePage, "&Vantorel Home Page"},
    {kAbout, "&About Blotara...", "Display program information, version number and copyright"},
    {kAutoTracerSetup, "Aut&o Tracer Setup...\tCtrl+T", "Brings up the AutoTracer Dialog box", "", ctrl('T'), false, kNoMode, kImageKeys},
    // The image frame's tools.
    {kPan, "&Pan", "Set Pan Mode", "Pan", {}, kCheck, kImage},
    {kPixelLocator, "Pixel &Locator", "Sets Pixel Locator mode", "Pixel Locator", {}, kCheck, kImage},
    {kPixelDistance, "Pixel &Distance", "Sets Pixel Distance mode", "Pixel Distance", {}, kCheck, kImage},
    {kCreateFrame, "&Create Frame", "Set Create Frame Mode", "Create Frame", {}, kCheck, kImage},
    {kPreviousFrame, "&Previous Frame", "Set Previous Frame Mode", "Previous Frame", {}, kCheck, kImage},
    {kMagnifier, "Magnifier", "Set Magnifier Mode", "Magnifier", {}, kCheck, kImage},
    {kFitToWindow, "&Fit to Window", "Scale image to fit the currect window size.", "Fit to Window"},
    {kMap, "&Map", "Toggles Map Window", "Map", {}, kCheck, kImage},
    {kColorAdjust, "&Gray/Color Adjust\tF8", "Toggles Gray/Color Adjust Window", "Gray/Color Adjust", key(0, kF8), kCheck, kImage, kImageKeys},
    {kRegionOfInterest, "Define Region of &Interest\tCtrl+R", "Creates a Region of Interest", "Define Region of Interest", ctrl('R'), kCheck, kImage, kImageKeys},
    {kObjectSelect, "&Select\tCtrl+Shift+S", "Sets Object Select mode", "Object Select", key(kCtrlShift, 'S'), kCheck, kImage, kImageKeys},
    {kObjectRotate, "Rota&te\tCtrl+Shift+Q", "Sets Object Rotate mode", "Object Rotate", key(kCtrlShift, 'Q'), kCheck, kImage, kImageKeys},
    {kLine, "&Line\tCtrl+Shift+L", "Sets Line mode", "Line", key(kCtrlShift, 'L'), kCheck, kImage, kImageKeys},
    {kPolyline, "Pol&yline\tCtrl+Shift+P", "Sets Polyline mode", "Polyline", key(kCtrlShift, 'P'), kCheck, kImage, kImageKeys},
    {kRectangle, "&Rectangle\tCtrl+Shift+R", "Sets Rectangle mode", "Rectangle", key(kCtrlShift, 'R'), kCheck, kImage, kImageKeys},
    {kPolygon, "Polygo&n", "Sets Polygon mode", "Polygon", {}, kCheck, kImage},
    {kEllipse, "&Ellipse", "Set Ellipse mode", "Ellipse", {}, kCheck, kImage},
    {kRegion, "Reg&ion", "Set Region mode", "Region", {}, kCheck, kImage},
    {kGrid, "&Grid", "Set Grid mode", "Grid", {}, kCheck, kImage},
    {kText, "Te&xt Annotation\tCtrl+Shift+T", "Set Text mode", "Text", key(kCtrlShift, 'T'), kCheck, kImage, kImageKeys},
    {kAutoTracer, "Auto Tra&cer", "Sets AutoTracer mode", "AutoTracer", {}, kCheck, kImage},
    {kCreateGraph, "&Create Graph\tCtrl+F", "Creates a line graph", "Create Graph (Ctrl+F)", ctrl('F'), false, kNoMode, kImageKeys},
    {kAreaReview, "Area Re&view...\tShift+F10", "Review the peak statistics for each peak in a graph.", "Area Review", key(kShift, kF10), kCheck, kNoMode, kGraphKeys},
    {kVolumeReview, "Volume &Review...\tShift+F10", "Display the Volume Quantitation statistics for each object", "Volume Review", key(kShift, kF10), kCheck, kImage, kImageKeys},
    {kChannel1, "Channel &1\tCtrl+1", "Channel 1", "Channel 1", ctrl('1'), kCheck, kImage, kImageKeys},
    {kChannel2, "Channel &2\tCtrl+2", "Channel 2", "Channel 2", ctrl('2'), kCheck, kImage, kImageKeys},
    {kChannel3, "Channel &3\tCtrl+3", "Channel 3", "Channel 3", ctrl('3'), kCheck, kImage, kImageKeys},
    {kChannel4, "Channel &4\tCtrl+4", "Channel 4", "Channel 4", ctrl('4'), kCheck, kImage, kImageKeys},
    {kSideBySide, "&Side by Side (Grayscale)", "Display the MultiChannel image with the channels in a side-by-side view.", "Side-by-Side", {}, kCheck, kImage},
    {kOverlay, "&Overlay", "Overlay channels of a multi-channel image.", "Overlay", {}, kCheck, kImage},
    // The graph frame's tools; their menu items carry check marks, their buttons stay pressed.
    {kGraphSelect, "&Select", "Set Graph in select mode", "Graph Select", {}, kCheck, kGraph},
    {kGraphCreateFrame, "&Create Frame", "Set Create Frame Mode", "Create Frame", {}, kCheck, kGraph},
    {kGraphPreviousFrame, "&Previous Frame", "Set Previous Frame Mode", "Previous Frame", {}, kCheck, kGraph},
    {kSplitGraphs, "S&plit", "Separate merged data from selected graphs into new individual graphs", "Split Graphs", {}, false, kGraph},
    {kMergeGraphs, "&Merge", "Merge data from the selected graphs into a new combined graph", "Merge Graphs", {}, false, kGraph},
    {kMaximizeGraph, "Ma&ximize", "Maximize selected graph to fit the window", "Maximize Graph", {}, false, kGraph},
    {kRestoreGraphs, "&Restore", "Restore graphs to original view", "Restore Graphs", {}, false, kGraph},
    {kSplitPeaks, "Sp&lit Peaks", "Split a merged peak into two peaks", "Split peaks", {}, kCheck, kGraph},
    {kDefinePeaks, "&Define Peaks", "Freehand draw peaks", "Define peaks", {}, kCheck, kGraph},
    // The graph frame's own commands: View, Tools and Analysis.
    {kGraphInfo, "Graph &Info...", "View graph info", "", {}, kCheck},
    {kAxisAttributes, "&Axis Attributes...", "View Graph Axis Attributtes", "", {}, kCheck},
    {kLineAttributes, "&Line Attributes...", "View Graph Line Attributtes", "", {}, kCheck},
    {kGraphResetFrame, "&Reset", "Reset Frame"},
    {kSelectBaseline, "Select &Baseline", "Select Baseline"},
    {kPeakFinder, "&Peak Finder...\tF10", "Peak Finder", "", key(0, kF10), kCheck, kNoMode, kGraphKeys},
    {kGraphAreaReportSetup, "Area Report &Setup...", "Area Report Setup"},
    {kAreaReport, "Area &Report...", "Generate an Area Report", "", {}, kCheck},
    {kAutoAreaReport, "A&uto Area Report"},
    // The image frame's own commands: File and Edit.
    {kFileClose, "&Close", "Close the active document"},
    {kFileSaveAs, "Save &As...", "Save the active document with a new name"},
    {kSaveRegion, "Save Re&gion of Interest as...", "Save the selected region as a new image"},
    {kCopyImageToFile, "Cop&y Image to File...", "Copy the image, or section of the image, to a file..."},
    {kExportDrawObjects, "&Export Draw Objects...", "Export Draw Objects to a separate file"},
    {kInsertDrawObjects, "I&nsert Draw Objects from File..", "Inserts draw objects from a file (*.do, *.dox)."},
    {kImageProperties, "Image P&roperties...\tShift+F2", "Calls Image Properties", "", key(kShift, kF2), kCheck, kNoMode, kImageKeys},
    {kPrintOptions, "Print &Options...", "Set the centring and magnification of the printed image"},
    // Ctrl+R is Define Region of Interest's key; Redo's text names it all the same.
    {kEditRedo, "&Redo\tCtrl+R", "Redo the previously undone action", "", ctrl('R'), false, kNoMode, kNoKeyTable},
    // The view reads Delete itself.
    {kEditDelete, "&Delete\tDel", "Delete selected objects.", "", key(0, kDelete), false, kNoMode, kNoKeyTable},
    {kDuplicate, "Dupl&icate\tCtrl+D", "Duplicates selected object(s) on the image.", "", ctrl('D'), false, kNoMode, kImageKeys},
    {kSelectAll, "Select A&ll\tCtrl+A", "Select all objects on the image", "", ctrl('A'), false, kNoMode, kImageKeys},
    {kCopyImage, "Copy I&mage\tCtrl+Shift+C", "Copies the selected image to the clipboard", "", key(kCtrlShift, 'C'), false, kNoMode, kNoKeyTable},
    {kCopyWindowBitmap, "Copy &Window Bitmap", "Copies selected region to the clipboard as a bitmap"},
    // View.
    {kActualSize, "&Actual Size", "Display image in actual size."},
    {kImpulseFilter, "&Impulse Filter...", "Writes a copy of the image with its impulse noise filtered out"},
    {kZoomIn, "&Zoom In\tF9", "Zoom in on the image by a factor of 2.", "", key(0, kF9), false, kNoMode, kImageKeys},
    {kZoomOut, "Zoom &Out\tShift-F9", "Zoom out on the image by a factor of 2.", "", key(kShift, kF9), false, kNoMode, kImageKeys},
    {kMagnify800, "800%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 1, "700%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 2, "600%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 3, "500%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 4, "400%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 5, "300%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 6, "200%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 7, "100%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 8, "50%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 9, "30%", "Sets magnification", "", {}, kCheck},
    {kMagnify800 + 10, "25%", "Sets magnification", "", {}, kCheck},
    {kViewChannel1, "Channel &1", "View Channel 1 only"},
    {kViewChannel1 + 1, "Channel &2", "View Channel 2 only"},
    {kViewChannel1 + 2, "Channel &3", "View Channel 3 only"},
    {kViewChannel1 + 3, "Channel &4", "View Channel 4 only"},
    // Tools and Draw.
    {kEnlarge, "&Enlarge", "Set Enlarge Mode", "", {}, kCheck},
    {kReduce, "&Reduce", "Set Reduce Mode", "", {}, kCheck},
    {kResetFrame, "Re&set", "Reset Frame"},
    {kGroup, "Grou&p\tCtrl+F8", "Group Objects", "", ctrl(kF8), false, kNoMode, kImageKeys},
    {kUngroup, "&Ungroup\tCtrl+F9", "Ungroup Objects", "", ctrl(kF9), false, kNoMode, kImageKeys},
    // Object: the arrows align, move and move fast; the toolkit writes no plain arrow's text.
    {kAlignLeft, "&Left\tCtrl+Left", "", "", ctrl(kLeft), false, kNoMode, kImageKeys},
    {kAlignLeft + 1, "&Right\tCtrl+Right", "", "", ctrl(kRight), false, kNoMode, kImageKeys},
    {kAlignLeft + 2, "&Top\tCtrl+Up", "", "", ctrl(kUp), false, kNoMode, kImageKeys},
    {kAlignLeft + 3, "&Bottom\tCtrl+Down", "", "", ctrl(kDown), false, kNoMode, kImageKeys},
    {kAlignLeft + 4, "T&op/Bottom Center"},
    {kAlignLeft + 5, "L&eft/Right Center"},
    {kMoveLeft, "&Left", "Moves selected objects left 1 pixel at a time", "", key(0, kLeft), false, kNoMode, kImageKeys},
    {kMoveLeft + 1, "&Right", "Moves selected objects right 1 pixel at a time", "", key(0, kRight), false, kNoMode, kImageKeys},
    {kMoveLeft + 2, "&Up", "Moves selected objects up 1 pixel at a time", "", key(0, kUp), false, kNoMode, kImageKeys},
    {kMoveLeft + 3, "&Down", "Moves selected objects down 1 pixel at a time", "", key(0, kDown), false, kNoMode, kImageKeys},
    {kMoveLeft + 4, "&Fast Left\tShift+Left", "Moves selected objects left in large increments", "", key(kShift, kLeft), false, kNoMode, kImageKeys},
    {kMoveLeft + 5, "F&ast Right\tShift+Right", "Moves selected objects right in large increments", "", key(kShift, kRight), false, kNoMode, kImageKeys},
    {kMoveLeft + 6, "Fa&st Up\tShift+Up", "Moves selected objects up in large increments", "", key(kShift, kUp), false, kNoMode, kImageKeys},
    {kMoveLeft + 7, "Fas&t Down\tShift+Down", "Moves selected objects down in large increments", "", key(kShift, kDown), false, kNoMode, kImageKeys},
    {kSpaceAcross, "&Across"},
    {kSpaceDown, "&Down"},
    {kSetFont, "&Font...", "Sets the font of the selected objects"},
    {kObjectAttributesPane, "Ob&ject Attributes...\tShift+F3", "Display object attributes", "", key(kShift, kF3), kCheck, kNoMode, kImageKeys},
    {kObjectManager, "O&bject Manager...\tF3", "Display object manager", "", key(0, kF3), kCheck, kNoMode, kImageKeys},
    // Analysis.
    {kCreateHistogram, "Create &Histogram \tCtrl+H", "", "", ctrl('H'), false, kNoMode, kImageKeys},
    {kVolumeReport, "Volume R&eport...", "Volume Report", "", {}, kCheck},
    {kAutoVolumeReport, "&Auto Volume Report", "", "", {}, kCheck},
    {kImageVolumeReportSetup, "&Volume Report Setup...", "Volume Report Setup"},
    {kImageBackgroundCorrection, "&Background Correction...", "Set the Background Correction mode for the objects on the image", "", {}, kCheck},
    {kSpotFinder, "Spot &Finder...", "Spot Finder", "", {}, kCheck},
};
// clang-format on

const MenuPlace kMainMenu[] = {
    {"&File", kFileOpen},
    {"&File", kFileDelete, false},
    {"&File", kFilePrintSetup, false},
    {"&File", kRecentFile},
    {"&File"},
    {"&File", kAppExit, false},
    {"&View", kViewToolbars},
    {"&View", kViewStatusBar, false},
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
    {"&Help", kUsingHelp, false},
    {"&Help"},
    {"&Help", kHomePage},
    {"&Help", kAbout, false},
};

// A place that gives a popup and nothing else is a separator, recognised by an id of 0. Here it
// sets Close All apart from the two tiling commands. The popup's name is repeated in each place
// because the table is flat: a place belongs to a popup by its text, not by nesting.
const MenuPlace kWindowMenu[] = {
    {"&Window", kTileHorizontal},
    {"&Window", kTileVertical},
    {"&Window"},
    {"&Window", kCloseAll},
};

// The toggles are listed in a different order from the rows of kToolbars: the channel bar is third
// here and last there. Match the two tables by command id, never by index. The status bar is not a
// toolbar and has no row there, so it follows a separator; its third value, false, leaves out the
// prompt, as kUnprompted does in the tables below.
const MenuPlace kToolbarPopup[] = {
    {"&ToolBars", kToggleMainBar},
    {"&ToolBars", kToggleImageBar},
    {"&ToolBars", kToggleChannelBar},
    {"&ToolBars", kToggleObjectBar},
    {"&ToolBars", kToggleGraphBar},
    {"&ToolBars", kToggleQuantBar},
    {"&ToolBars"},
    {"&ToolBars", kViewStatusBar, false},
};

// The image frame's menu bar.
constexpr bool kUnprompted = false;
// A bar inside the popup text leads into a submenu, so "&View|Mag&nification" is Magnification
// within View. The magnification ids count up from kMagnify800 as the scale falls: +1 is 700% and
// +7 is 100%, but then +8, +9 and +10 are 50%, 30% and 25%, so no single formula turns an offset
// into a percentage. A fourth value replaces the action's own text in this menu. For the status
// bar it moves the mnemonic to B, as S is already taken by Side by Side in the same popup.
const MenuPlace kImageMenu[] = {
    {"&File", kFileOpen},
    {"&File", kFileClose},
    {"&File", kFileSave},
    {"&File", kFileSaveAs},
    {"&File", kSaveRegion},
    {"&File"},
    {"&File", kCopyImageToFile},
    {"&File", kExportDrawObjects},
    {"&File", kInsertDrawObjects},
    {"&File"},
    {"&File", kImageProperties},
    {"&File"},
    {"&File", kFilePrint},
    {"&File", kPrintOptions},
    {"&File", kFilePrintSetup},
    {"&File"},
    {"&File", kFileDelete},
    {"&File"},
    {"&File", kAppExit},
    {"&Edit", kEditUndo},
    {"&Edit", kEditRedo},
    {"&Edit"},
    {"&Edit", kEditCut},
    {"&Edit", kEditCopy},
    {"&Edit", kEditPaste},
    {"&Edit", kEditDelete},
    {"&Edit", kDuplicate},
    {"&Edit", kSelectAll},
    {"&Edit"},
    {"&Edit", kCopyImage},
    {"&Edit", kCopyWindowBitmap},
    {"&View", kActualSize},
    {"&View", kFitToWindow},
    {"&View", kZoomIn},
    {"&View", kZoomOut},
    {"&View|Mag&nification", kMagnify800},
    {"&View|Mag&nification", kMagnify800 + 1},
    {"&View|Mag&nification", kMagnify800 + 2},
    {"&View|Mag&nification", kMagnify800 + 3},
    {"&View|Mag&nification", kMagnify800 + 4},
    {"&View|Mag&nification", kMagnify800 + 5},
    {"&View|Mag&nification", kMagnify800 + 6},
    {"&View|Mag&nification", kMagnify800 + 7},
    {"&View|Mag&nification", kMagnify800 + 8},
    {"&View|Mag&nification", kMagnify800 + 9},
    {"&View|Mag&nification", kMagnify800 + 10},
    {"&View"},
    {"&View", kColorAdjust},
    {"&View", kImpulseFilter},
    {"&View", kMap},
    {"&View"},
    {"&View", kOverlay},
    {"&View", kSideBySide},
    {"&View|Multi&channel", kChannel1},
    {"&View|Multi&channel", kChannel2},
    {"&View|Multi&channel", kChannel3},
    {"&View|Multi&channel", kChannel4},
    {"&View|View One &Channel", kViewChannel1},
    {"&View|View One &Channel", kViewChannel1 + 1},
    {"&View|View One &Channel", kViewChannel1 + 2},
    {"&View|View One &Channel", kViewChannel1 + 3},
    {"&View"},
    {"&View", kViewToolbars},
    {"&View", kViewStatusBar, true, "Status &Bar"},
    {"&Tools", kEnlarge},
    {"&Tools", kReduce},
    {"&Tools|&Zoom Area", kCreateFrame},
    {"&Tools|&Zoom Area", kPreviousFrame},
    {"&Tools|&Zoom Area", kResetFrame},
    {"&Tools", kMagnifier},
    {"&Tools", kPan},
    {"&Tools"},
    {"&Tools", kPixelLocator},
    {"&Tools", kPixelDistance},
    {"&Tools"},
    {"&Tools", kRegionOfInterest},
    {"&Tools", kAutoTracerSetup},
    {"&Draw", kObjectSelect},
    {"&Draw", kObjectRotate},
    {"&Draw"},
    {"&Draw", kLine},
    {"&Draw", kRectangle},
    {"&Draw", kPolyline},
    {"&Draw", kPolygon},
    {"&Draw", kEllipse},
    {"&Draw", kRegion},
    {"&Draw", kText},
    {"&Draw", kAutoTracer},
    {"&Draw", kGrid},
    {"&Draw"},
    {"&Draw", kGroup},
    {"&Draw", kUngroup},
    {"&Object|&Alignment", kAlignLeft},
    {"&Object|&Alignment", kAlignLeft + 1},
    {"&Object|&Alignment", kAlignLeft + 2},
    {"&Object|&Alignment", kAlignLeft + 3},
    {"&Object|&Alignment", kAlignLeft + 4},
    {"&Object|&Alignment", kAlignLeft + 5},
    {"&Object|&Move", kMoveLeft},
    {"&Object|&Move", kMoveLeft + 1},
    {"&Object|&Move", kMoveLeft + 2},
    {"&Object|&Move", kMoveLeft + 3},
    {"&Object|&Move", kMoveLeft + 4},
    {"&Object|&Move", kMoveLeft + 5},
    {"&Object|&Move", kMoveLeft + 6},
    {"&Object|&Move", kMoveLeft + 7},
    {"&Object|Space E&venly", kSpaceAcross},
    {"&Object|Space E&venly", kSpaceDown},
    {"&Object"},
    {"&Object", kSetFont},
    {"&Object"},
    {"&Object", kObjectAttributesPane},
    {"&Object", kObjectManager},
    {"&Analysis", kCreateGraph},
    {"&Analysis", kCreateHistogram},
    {"&Analysis"},
    {"&Analysis", kVolumeReview},
    {"&Analysis", kVolumeReport},
    {"&Analysis", kAutoVolumeReport},
    {"&Analysis", kImageVolumeReportSetup},
    {"&Analysis"},
    {"&Analysis", kImageBackgroundCorrection},
    {"&Analysis", kSpotFinder},
    {"&Preferences|&Fonts", kObjectFont},
    {"&Preferences|&Fonts", kTextFont},
    {"&Preferences|&Fonts", kReportFont},
    {"&Preferences", kObjectAttributes},
    {"&Preferences", kGridColumnMajor},
    {"&Preferences"},
    {"&Preferences", kAreaReportSetup},
    {"&Preferences", kAreaDefaultTemplate, true, "A&rea Default Template..."},
    {"&Preferences"},
    {"&Preferences", kBackgroundCorrection},
    {"&Preferences", kVolumeReportSetup},
    {"&Preferences", kVolumeDefaultTemplate, true, "Vol&ume Default Template..."},
    {"&Help", kHelpIndex},
    {"&Help", kUsingHelp, true, "&Using Help..."},
    {"&Help"},
    {"&Help", kAbout},
};

// The right-button menus show no prompts; several name their commands more briefly.
const MenuPlace kImageContext[] = {
    {"DrawObjects", kEditCut, kUnprompted},
    {"DrawObjects", kEditCopy, kUnprompted},
    {"DrawObjects", kEditPaste, kUnprompted},
    {"DrawObjects", kDuplicate, kUnprompted},
    {"DrawObjects"},
    {"DrawObjects", kObjectAttributesPane, kUnprompted, "Object &Attributes...\tShift+F3"},
    {"DrawObjects"},
    {"DrawObjects", kCreateGraph, kUnprompted, "Create &Graph"},
    {"DrawObjects", kCreateHistogram, kUnprompted, "Create &Histogram "},
    {"DrawObjects"},
    {"DrawObjects", kVolumeReport, kUnprompted},
    {"DrawObjects", kAutoVolumeReport, kUnprompted, "Auto &Volume Report"},
    {"DrawObjects", kSpotFinder, kUnprompted},
    {"Canvas", kEditPaste, kUnprompted},
    {"Canvas"},
    {"Canvas", kEnlarge, kUnprompted, "Enlarge"},
    {"Canvas", kReduce, kUnprompted, "Reduce"},
    {"Canvas|Zoom Area", kCreateFrame, kUnprompted, "Create Frame\t"},
    {"Canvas|Zoom Area", kPreviousFrame, kUnprompted, "Previous Frame\t"},
    {"Canvas|Zoom Area", kResetFrame, kUnprompted, "Reset\t"},
    {"Canvas"},
    {"Canvas", kActualSize, kUnprompted},
    {"Canvas", kFitToWindow, kUnprompted, "&Fit To Window"},
    {"Canvas|Mag&nification\t", kMagnify800, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 1, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 2, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 3, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 4, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 5, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 6, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 7, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 8, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 9, kUnprompted},
    {"Canvas|Mag&nification\t", kMagnify800 + 10, kUnprompted},
    {"Canvas"},
    {"Canvas", kMagnifier, kUnprompted, "&Magnifier"},
    {"Canvas"},
    {"Canvas", kColorAdjust, kUnprompted},
    {"Canvas"},
    {"Canvas", kPan, kUnprompted},
    {"Canvas", kMap, kUnprompted},
    {"Canvas"},
    {"Canvas", kPixelLocator, kUnprompted},
    {"Canvas", kPixelDistance, kUnprompted},
    {"Canvas"},
    {"Canvas", kOverlay, kUnprompted},
    {"Canvas", kSideBySide, kUnprompted},
};

// The graph frame's menu bar: the main window's File and Help commands, with the graph's own.
const MenuPlace kGraphMenu[] = {
    {"&File", kFileOpen},
    {"&File", kFileClose},
    {"&File", kFileSave},
    {"&File", kFileSaveAs},
    {"&File", kFileDelete},
    {"&File"},
    {"&File", kFilePrint},
    {"&File", kFilePrintSetup},
    {"&File"},
    {"&File", kAppExit},
    {"&Edit", kEditCut},
    {"&Edit", kEditCopy, true, "&Copy\tCtrl+C"},
    {"&Edit", kEditPaste},
    {"&Edit", kEditDelete},
    {"&View", kGraphInfo},
    {"&View", kAxisAttributes},
    {"&View", kLineAttributes},
    {"&View"},
    {"&View", kSplitGraphs},
    {"&View", kMergeGraphs},
    {"&View", kMaximizeGraph},
    {"&View", kRestoreGraphs},
    {"&View"},
    {"&View", kViewToolbars},
    {"&View", kViewStatusBar, true, "Status &Bar"},
    {"&Tools", kGraphSelect},
    {"&Tools|&Zoom Area", kGraphCreateFrame},
    {"&Tools|&Zoom Area", kGraphPreviousFrame},
    {"&Tools|&Zoom Area", kGraphResetFrame},
    {"&Tools"},
    {"&Tools", kSelectBaseline},
    {"&Tools", kSplitPeaks},
    {"&Tools", kDefinePeaks},
    {"&Analysis", kPeakFinder},
    {"&Analysis", kAreaReview},
    {"&Analysis"},
    {"&Analysis", kGraphAreaReportSetup},
    {"&Analysis", kAreaReport},
    {"&Analysis", kAutoAreaReport},
    {"&Help", kHelpIndex},
    {"&Help", kUsingHelp, true, "&Using Help..."},
    {"&Help"},
    {"&Help", kAbout},
};

// The histogram view has no baseline, peaks or area reports.
std::vector<MenuPlace> histogramPlaces()
{
    // Commands to drop from the Tools popup. They are named by id because the popup itself stays,
    // with its select and zoom commands, whereas Analysis is dropped whole by its name.
    constexpr int peaks[] = {kSelectBaseline, kSplitPeaks, kDefinePeaks};
    // Filled by copying from kGraphMenu, so a command added to the graph menu also appears in the
    // histogram menu unless it is in Analysis or listed above.
    std::vector<MenuPlace> places;
    // The popup names go through string_view so that their characters are compared; comparing the
    // const char pointers would only compare addresses. This needs a popup text that is not null
    // in every place. The match is on the whole path, so a submenu written as "&Analysis|..."
    // would not be dropped by this test. Separators have the id 0, which is not among the peak
    // ids, and so pass through; that is how one can end up with nothing after it.
    for (const MenuPlace& place : kGraphMenu)
        if (std::string_view(place.popup) != "&Analysis" &&
            std::find(std::begin(peaks), std::end(peaks), place.id) == std::end(peaks))
            places.push_back(place);
    // No separator is left at the end of the Tools popup.
    const auto last = std::find_if(places.rbegin(), places.rend(), [](const MenuPlace& place) {
        // Searching from the back finds the last place directly in Tools. The whole path has to
        // match, so the places in "&Tools|&Zoom Area" are passed over.
        return std::string_view(place.popup) == "&Tools";
    });
    // The test against rend() must come first, since without a Tools place there is nothing to
    // dereference. An id of 0 means the popup now ends in a separator. A reverse iterator's base()
    // points one element past the one it denotes, so the iterator is advanced before the
    // conversion. With the present table the separator is at index 29: last.base() would be index
    // 30, the Help Index command, and std::next(last).base() is 29. Just one separator is removed,
    // so two in a row would leave one behind.
    if (last != places.rend() && last->id == 0)
        places.erase(std::next(last).base());
    // Of the 43 places in kGraphMenu, six go with Analysis, three as peak commands and one as the
    // trailing separator, which leaves 33. The order of the rest is unchanged.
    return places;
}

// Two menus share this table and are told apart by their popup text, "Graph" or "Histogram"; a
// caller has to pick the places of the one it wants. The histogram's part is written out by hand
// and does not come from histogramPlaces(), so a change to one does not reach the other. The
// replacement text for Copy repeats its Ctrl+C because a replacement takes the place of the whole
// text, key included.
const MenuPlace kGraphContext[] = {
    {"Graph", kEditCut, kUnprompted},
    {"Graph", kEditCopy, kUnprompted, "&Copy\tCtrl+C"},
    {"Graph", kEditPaste, kUnprompted},
    {"Graph"},
    {"Graph", kPeakFinder, kUnprompted},
    {"Graph"},
    {"Graph", kGraphInfo, kUnprompted},
    {"Graph", kAxisAttributes, kUnprompted},
    {"Graph", kLineAttributes, kUnprompted},
    {"Graph"},
    {"Graph", kSplitGraphs, kUnprompted},
    {"Graph", kMergeGraphs, kUnprompted},
    {"Histogram", kEditCut, kUnprompted},
    {"Histogram", kEditCopy, kUnprompted, "&Copy\tCtrl+C"},
    {"Histogram", kEditPaste, kUnprompted},
    {"Histogram"},
    {"Histogram", kGraphInfo, kUnprompted, "Histogram &Info..."},
    {"Histogram", kAxisAttributes, kUnprompted},
    {"Histogram", kLineAttributes, kUnprompted},
    {"Histogram"},
    {"Histogram", kMaximizeGraph, kUnprompted},
    {"Histogram", kRestoreGraphs, kUnprompted},
};

// A 0 is a gap between buttons, as it is a separator in the menus, and must be handled before an
// id is looked up among the actions. These ten entries make seven buttons and three gaps.
constexpr int kStandardButtons[] = {kFileOpen, kFileSave, 0,          kFilePrint, 0,
                                    kEditCut,  kEditCopy, kEditPaste, 0,          kHelpIndex};
// The buttons here carry the check flag and the image mode in their action rows, with one
// exception: kFitToWindow has neither, being a command that acts once and leaves no state to show.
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
// These eleven tools are all checkable and all belong to the image mode. There is no gap among
// them.
constexpr int kObjectButtons[] = {kObjectSelect, kObjectRotate, kLine, kPolyline, kRectangle, kPolygon,
                                  kEllipse,      kRegion,       kGrid, kText,     kAutoTracer};
// The frame commands are the graph's own ids. kCreateFrame and kGraphCreateFrame have the same
// text and prompt but different modes, so the image id placed here would tie the button to the
// image frame. Split, Merge, Maximize and Restore have the graph mode without the check flag; the
// other buttons have both.
constexpr int kGraphButtons[] = {
    kGraphSelect,   0, kGraphCreateFrame, kGraphPreviousFrame, 0, kSplitGraphs, kMergeGraphs, kMaximizeGraph,
    kRestoreGraphs, 0, kSplitPeaks,       kDefinePeaks};
// This bar mixes commands of both frames: Create Graph and Volume Review have their keys in the
// image table, Area Review in the graph table.
constexpr int kQuantButtons[] = {kCreateGraph, kAreaReview, kVolumeReview};
// The channel box follows the last gap.
constexpr int kChannelButtons[] = {kChannel1, kChannel2, kChannel3, kChannel4, kSideBySide, kOverlay, 0};

// The first id names the bar's window and the second the command that shows or hides it. They are
// equal in five rows but not in the last, where kChannelBarWindow is toggled by kToggleChannelBar;
// code that goes from a menu command to a bar must therefore use the second. The size is written
// out: a seventh row would not compile, but a removed row without a smaller size would leave an
// empty one at the end.
const std::array<ToolbarRow, 6> kToolbars{{
    {kToggleMainBar, kToggleMainBar, "Standard", 145, 149, false, kStandardButtons},
    {kToggleImageBar, kToggleImageBar, "Image", 150, 151, false, kImageButtons},
    {kToggleObjectBar, kToggleObjectBar, "Draw Objects", 153, 152, true, kObjectButtons},
    {kToggleGraphBar, kToggleGraphBar, "Graph", 155, 154, false, kGraphButtons},
    {kToggleQuantBar, kToggleQuantBar, "Quantitation", 156, 157, false, kQuantButtons},
    {kChannelBarWindow, kToggleChannelBar, "Merged Channel Display", 190, 190, false, kChannelButtons},
}};

} // namespace

// Gives a view of the static table without copying it, so the span and pointers to its rows hold
// for as long as the program runs. The rows come in table order, on which the key tables rely;
// sorting them by id or by text here would disturb that.
std::span<const Action> MainFrameActions()
{
    return kActions;
}

// Scans the table from the front and returns the first row with the id, so a second row with the
// same id would never be found. Ids formed by an offset have rows of their own: kMagnify800 + 3
// finds the 500% row. The result points into the static table and the caller does not own it.
const Action* FindMainFrameAction(int id)
{
    // The rows are taken by reference so that the address returned is that of the table's element;
    // a copy would be gone when the function returns.
    for (const Action& row : kActions)
        if (row.id == id)
            return &row;
    // Reached for an id that has no row. Callers need to test for this before they pass the row
    // on, for instance to PlacedText(), which takes a reference.
    return nullptr;
}

// This menu has no Edit popup, and its Window commands come separately from WindowMenuPlaces().
// Places such as Exit and About carry false as their third value here, while the image and graph
// menus list the same commands without it, so whether a prompt is shown belongs to the place and
// not to the action.
std::span<const MenuPlace> MainMenuPlaces()
{
    return kMainMenu;
}

// These places form the popup of bar toggles. The kViewToolbars item in the View menus is a single
// command and does not contain them.
std::span<const MenuPlace> ToolbarPopupPlaces()
{
    return kToolbarPopup;
}

// Kept apart from the other menus: neither the image menu nor the graph menu lists a Window popup.
std::span<const MenuPlace> WindowMenuPlaces()
{
    return kWindowMenu;
}

// Some commands here have a twin with the same text and another id. "&Volume Report Setup..." is
// kImageVolumeReportSetup under Analysis and kVolumeReportSetup under Preferences, and Background
// Correction is doubled in the same way. Find a command by its id, since its text does not single
// it out.
std::span<const MenuPlace> ImageMenuPlaces()
{
    return kImageMenu;
}

// Holds two menus in one span, "DrawObjects" and "Canvas", which the caller separates by the first
// part of the popup text; the Canvas menu also has submenus, such as "Canvas|Zoom Area". Paste
// occurs in both, so an id alone does not give a single place. Some replacement texts leave out
// the key: Create Graph has no Ctrl+F here, although its action keeps it.
std::span<const MenuPlace> ImageContextPlaces()
{
    return kImageContext;
}

// This same table is the source of the histogram menu, so an edit to it changes both.
std::span<const MenuPlace> GraphMenuPlaces()
{
    return kGraphMenu;
}

// Unlike the other tables this one is computed, by filtering the graph menu, and so has to be
// stored somewhere that outlives the call.
std::span<const MenuPlace> HistogramMenuPlaces()
{
    // Built on the first call and kept; the language runs this initialisation once, even if
    // several threads arrive together. A span does not own its elements, so without static the
    // vector would be destroyed on return and the caller left with a dangling view. As the vector
    // is const and never grows, its storage does not move between calls.
    static const std::vector<MenuPlace> places = histogramPlaces();
    return places;
}

// Covers both the graph's and the histogram's right-button menu in one span, to be separated by
// popup text.
std::span<const MenuPlace> GraphContextPlaces()
{
    return kGraphContext;
}

const char* PlacedText(const MenuPlace& place, const Action& action)
{
    // Only a null pointer falls back to the action's text; an empty string would count as a
    // replacement and give a blank item. The result is one of the two stored pointers, not a new
    // string, so there is nothing to free.
    return place.text != nullptr ? place.text : action.text;
}

// The rows keep a fixed order that differs from that of the toggles in ToolbarPopupPlaces(). Their
// button lists hold ids only; texts, keys and modes come from the action with the same id, through
// FindMainFrameAction().
std::span<const ToolbarRow> MainToolbars()
{
    return kToolbars;
}

} // namespace blotara
