// ImageFrameMenuTable.cpp -- every menu of the image frame from one table: the menu bar shown
// while an image is the active tab, and the two right-button menus. The frame's update handlers
// give each item its state; the rows only say which items carry a check mark.
#include "shellwx/CBlotaraImageMDI.h"
#include "chromewx/MenuTable.h"
#include "shellwx/ImageFrameHost.h"

#include <wx/menu.h>

namespace image_menu {

using M = CBlotaraImageMDI;
using blotara::MenuRow;
constexpr bool kCheck = true;

// Commands the main frame and the document handle (they climb the route from the frame).
enum : int {
    kFilePrintSetup = 57606,
    kFileDelete = 5811,
    kAppExit = 57665,
    kCopyImageToFile = 5815,
    kExportDrawObjects = 15810,
    kInsertDrawObjects = 10027,
    kCopyImage = 10053,
    kCopyWindowBitmap = 10094,
    kEditDelete = 5813,
    kObjectFont = 10050,
    kTextFont = 10051,
    kPrintFont = 4822,
    kAreaDefaultTemplate = 4826,
    kHelpIndex = 57667,
    kHelpUsing = 57668,
    kAbout = 57664,
};

// clang-format off
const MenuRow kBar[] = {
    {"&File", ImageFrameHost::ID_FILE_OPEN, "&Open...\tCtrl+O", "Open an existing document"},
    {"&File", M::ID_FILE_CLOSE, "&Close", "Close the active document"},
    {"&File", M::ID_FILE_SAVE, "&Save\tCtrl+S", "Save the active document"},
    {"&File", M::ID_FILE_SAVE_AS, "Save &As...", "Save the active document with a new name"},
    {"&File", M::ID_SAVE_REGION, "Save Re&gion of Interest as...", "Save the selected region as a new image"},
    {"&File"},
    {"&File", kCopyImageToFile, "Cop&y Image to File...", "Copy the image, or section of the image, to a file..."},
    {"&File", kExportDrawObjects, "&Export Draw Objects...", "Export Draw Objects to a separate file"},
    {"&File", kInsertDrawObjects, "I&nsert Draw Objects from File..", "Inserts draw objects from a file (*.do, *.dox)."},
    {"&File"},
    {"&File", M::ID_IMAGE_PROPERTIES, "Image P&roperties...\tShift+F2", "Calls Image Properties", kCheck},
    {"&File"},
    {"&File", M::ID_FILE_PRINT, "&Print...\tCtrl+P", "Print the active document"},
    {"&File", M::ID_PRINT_OPTIONS, "Print &Options...", "Set the centring and magnification of the printed image"},
    {"&File", kFilePrintSetup, "Print Se&tup...", "Change the printer and printing options"},
    {"&File"},
    {"&File", kFileDelete, "&Delete...", "Delete image files"},
    {"&File"},
    {"&File", kAppExit, "E&xit", "Quit the application"},

    {"&Edit", M::ID_EDIT_UNDO, "&Undo\tCtrl+Z", "Undo the last action"},
    {"&Edit", M::ID_EDIT_REDO, "&Redo\tCtrl+R", "Redo the previously undone action"},
    {"&Edit"},
    {"&Edit", M::ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cuts selected object(s) and copies to the Clipboard"},
    {"&Edit", M::ID_EDIT_COPY, "&Copy Object(s)\tCtrl+C", "Copy selected object(s) to the Clipboard"},
    {"&Edit", M::ID_EDIT_PASTE, "&Paste\tCtrl+V", "Insert Clipboard contents"},
    {"&Edit", kEditDelete, "&Delete\tDel", "Delete selected objects."},
    {"&Edit", M::ID_DUPLICATE, "Dupl&icate\tCtrl+D", "Duplicates selected object(s) on the image."},
    {"&Edit", M::ID_SELECT_ALL, "Select A&ll\tCtrl+A", "Select all objects on the image"},
    {"&Edit"},
    {"&Edit", kCopyImage, "Copy I&mage\tCtrl+Shift+C", "Copies the selected image to the clipboard"},
    {"&Edit", kCopyWindowBitmap, "Copy &Window Bitmap", "Copies selected region to the clipboard as a bitmap"},

    {"&View", M::ID_ACTUAL_SIZE, "&Actual Size", "Display image in actual size."},
    {"&View", M::ID_FIT_TO_WINDOW, "&Fit to Window", "Scale image to fit the currect window size."},
    {"&View", M::ID_ZOOM_IN, "&Zoom In\tF9", "Zoom in on the image by a factor of 2."},
    {"&View", M::ID_ZOOM_OUT, "Zoom &Out\tShift-F9", "Zoom out on the image by a factor of 2."},
    {"&View|Mag&nification", M::ID_MAGNIFY_800, "800%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 1, "700%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 2, "600%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 3, "500%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 4, "400%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 5, "300%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 6, "200%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 7, "100%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 8, "50%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 9, "30%", "Sets magnification", kCheck},
    {"&View|Mag&nification", M::ID_MAGNIFY_800 + 10, "25%", "Sets magnification", kCheck},
    {"&View"},
    {"&View", M::ID_COLOR_ADJUST, "&Gray/Color Adjust\tF8", "Toggles Gray/Color Adjust Window", kCheck},
    {"&View", M::ID_MAP, "&Map", "Toggles Map Window", kCheck},
    {"&View"},
    {"&View", M::ID_OVERLAY, "&Overlay", "Overlay channels of a multi-channel image.", kCheck},
    {"&View", M::ID_SIDE_BY_SIDE, "&Side by Side (Grayscale)",
     "Display the MultiChannel image with the channels in a side-by-side view.", kCheck},
    {"&View|Multi&channel", M::ID_CHANNEL_1, "Channel &1\tCtrl+1", "Channel 1", kCheck},
    {"&View|Multi&channel", M::ID_CHANNEL_1 + 1, "Channel &2\tCtrl+2", "Channel 2", kCheck},
    {"&View|Multi&channel", M::ID_CHANNEL_1 + 2, "Channel &3\tCtrl+3", "Channel 3", kCheck},
    {"&View|Multi&channel", M::ID_CHANNEL_1 + 3, "Channel &4\tCtrl+4", "Channel 4", kCheck},
    {"&View|View One &Channel", M::ID_VIEW_CHANNEL_1, "Channel &1", "View Channel 1 only"},
    {"&View|View One &Channel", M::ID_VIEW_CHANNEL_1 + 1, "Channel &2", "View Channel 2 only"},
    {"&View|View One &Channel", M::ID_VIEW_CHANNEL_1 + 2, "Channel &3", "View Channel 3 only"},
    {"&View|View One &Channel", M::ID_VIEW_CHANNEL_1 + 3, "Channel &4", "View Channel 4 only"},
    {"&View"},
    {"&View", ImageFrameHost::ID_VIEW_TOOLBARS, "&Toolbars...", "Show or hide Toolbars"},
    {"&View", ImageFrameHost::ID_VIEW_STATUS_BAR, "Status &Bar", "Show or hide the status bar", kCheck},

    {"&Tools", M::ID_ENLARGE, "&Enlarge", "Set Enlarge Mode", kCheck},
    {"&Tools", M::ID_REDUCE, "&Reduce", "Set Reduce Mode", kCheck},
    {"&Tools|&Zoom Area", M::ID_CREATE_FRAME, "&Create Frame", "Set Create Frame Mode", kCheck},
    {"&Tools|&Zoom Area", M::ID_PREVIOUS_FRAME, "&Previous Frame", "Set Previous Frame Mode", kCheck},
    {"&Tools|&Zoom Area", M::ID_RESET_FRAME, "Re&set", "Reset Frame"},
    {"&Tools", M::ID_MAGNIFIER, "Magnifier", "Set Magnifier Mode", kCheck},
    {"&Tools", M::ID_PAN, "&Pan", "Set Pan Mode", kCheck},
    {"&Tools"},
    {"&Tools", M::ID_PIXEL_LOCATOR, "Pixel &Locator", "Sets Pixel Locator mode", kCheck},
    {"&Tools", M::ID_PIXEL_DISTANCE, "Pixel &Distance", "Sets Pixel Distance mode", kCheck},
    {"&Tools"},
    {"&Tools", M::ID_REGION_OF_INTEREST, "Define Region of &Interest\tCtrl+R", "Creates a Region of Interest", kCheck},
    {"&Tools", ImageFrameHost::ID_AUTO_TRACER_SETUP, "Aut&o Tracer Setup...\tCtrl+T", "Brings up the AutoTracer Dialog box"},

    {"&Draw", M::ID_OBJECT_SELECT, "&Select\tCtrl+Shift+S", "Sets Object Select mode", kCheck},
    {"&Draw", M::ID_OBJECT_ROTATE, "Rota&te\tCtrl+Shift+Q", "Sets Object Rotate mode", kCheck},
    {"&Draw"},
    {"&Draw", M::ID_LINE, "&Line\tCtrl+Shift+L", "Sets Line mode", kCheck},
    {"&Draw", M::ID_RECTANGLE, "&Rectangle\tCtrl+Shift+R", "Sets Rectangle mode", kCheck},
    {"&Draw", M::ID_POLYLINE, "Pol&yline\tCtrl+Shift+P", "Sets Polyline mode", kCheck},
    {"&Draw", M::ID_POLYGON, "Polygo&n", "Sets Polygon mode", kCheck},
    {"&Draw", M::ID_ELLIPSE, "&Ellipse", "Set Ellipse mode", kCheck},
    {"&Draw", M::ID_REGION, "Reg&ion", "Set Region mode", kCheck},
    {"&Draw", M::ID_TEXT, "Te&xt Annotation\tCtrl+Shift+T", "Set Text mode", kCheck},
    {"&Draw", M::ID_AUTO_TRACER, "Auto Tra&cer", "Sets AutoTracer mode", kCheck},
    {"&Draw", M::ID_GRID, "&Grid", "Set Grid mode", kCheck},
    {"&Draw"},
    {"&Draw", M::ID_GROUP, "Grou&p\tCtrl+F8", "Group Objects"},
    {"&Draw", M::ID_UNGROUP, "&Ungroup\tCtrl+F9", "Ungroup Objects"},

    {"&Object|&Alignment", M::ID_ALIGN_LEFT, "&Left\tCtrl+Left"},
    {"&Object|&Alignment", M::ID_ALIGN_LEFT + 1, "&Right\tCtrl+Right"},
    {"&Object|&Alignment", M::ID_ALIGN_LEFT + 2, "&Top\tCtrl+Up"},
    {"&Object|&Alignment", M::ID_ALIGN_LEFT + 3, "&Bottom\tCtrl+Down"},
    {"&Object|&Alignment", M::ID_ALIGN_LEFT + 4, "T&op/Bottom Center"},
    {"&Object|&Alignment", M::ID_ALIGN_LEFT + 5, "L&eft/Right Center"},
    // The toolkit writes no unmodified arrow key after an item: the plain moves show none.
    {"&Object|&Move", M::ID_MOVE_LEFT, "&Left", "Moves selected objects left 1 pixel at a time"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 1, "&Right", "Moves selected objects right 1 pixel at a time"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 2, "&Up", "Moves selected objects up 1 pixel at a time"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 3, "&Down", "Moves selected objects down 1 pixel at a time"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 4, "&Fast Left\tShift+Left", "Moves selected objects left in large increments"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 5, "F&ast Right\tShift+Right", "Moves selected objects right in large increments"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 6, "Fa&st Up\tShift+Up", "Moves selected objects up in large increments"},
    {"&Object|&Move", M::ID_MOVE_LEFT + 7, "Fas&t Down\tShift+Down", "Moves selected objects down in large increments"},
    {"&Object|Space E&venly", M::ID_SPACE_ACROSS, "&Across"},
    {"&Object|Space E&venly", M::ID_SPACE_DOWN, "&Down"},
    {"&Object"},
    {"&Object", M::ID_SET_FONT, "&Font...", "Sets the font of the selected objects"},
    {"&Object"},
    {"&Object", M::ID_OBJECT_ATTRIBUTES, "Ob&ject Attributes...\tShift+F3", "Display object attributes", kCheck},
    {"&Object", M::ID_OBJECT_MANAGER, "O&bject Manager...\tF3", "Display object manager", kCheck},

    {"&Analysis", M::ID_CREATE_GRAPH, "&Create Graph\tCtrl+F", "Creates a line graph"},
    {"&Analysis", M::ID_CREATE_HISTOGRAM, "Create &Histogram \tCtrl+H"},
    {"&Analysis"},
    {"&Analysis", M::ID_VOLUME_REVIEW, "Volume &Review...\tShift+F10",
     "Display the Volume Quantitation statistics for each object", kCheck},
    {"&Analysis", M::ID_VOLUME_REPORT, "Volume R&eport...", "Volume Report", kCheck},
    {"&Analysis", M::ID_AUTO_VOLUME_REPORT, "&Auto Volume Report", "", kCheck},
    {"&Analysis", M::ID_VOLUME_REPORT_SETUP, "&Volume Report Setup...", "Volume Report Setup"},
    {"&Analysis"},
    {"&Analysis", M::ID_BACKGROUND_CORRECTION, "&Background Correction...",
     "Set the Background Correction mode for the objects on the image", kCheck},
    {"&Analysis", M::ID_SPOT_FINDER, "Spot &Finder...", "Spot Finder", kCheck},

    {"&Preferences|&Fonts", kObjectFont, "&Objects..."},
    {"&Preferences|&Fonts", kTextFont, "&Text Annotations..."},
    {"&Preferences|&Fonts", kPrintFont, "Printed &Reports...", "Print Font"},
    {"&Preferences", M::ID_PREF_OBJECT_ATTRIBUTES, "&Object Attributes...", "Object Attributes"},
    {"&Preferences", M::ID_GRID_COLUMN_MAJOR, "&Grid-Column Major", "Grid-Column Major", kCheck},
    {"&Preferences"},
    {"&Preferences", M::ID_PREF_AREA_REPORT_SETUP, "&Area Report Setup...", "Area Report Setup..."},
    {"&Preferences", kAreaDefaultTemplate, "A&rea Default Template...", "Area Default Template"},
    {"&Preferences"},
    {"&Preferences", M::ID_PREF_BACKGROUND_CORRECTION, "&Background Correction...", "Background Correction"},
    {"&Preferences", M::ID_PREF_VOLUME_REPORT_SETUP, "&Volume Report Setup...", "Volume Report Setup"},
    {"&Preferences", M::ID_PREF_VOLUME_TEMPLATE, "Vol&ume Default Template...", "Volume Default Template"},

    {"&Help", kHelpIndex, "&Index", "List Help topics"},
    {"&Help", kHelpUsing, "&Using Help...", "Display instructions about how to use help"},
    {"&Help"},
    {"&Help", kAbout, "&About Blotara...", "Display program information, version number and copyright"},
};

const MenuRow kContext[] = {
    {"DrawObjects", M::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {"DrawObjects", M::ID_EDIT_COPY, "&Copy Object(s)\tCtrl+C"},
    {"DrawObjects", M::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {"DrawObjects", M::ID_DUPLICATE, "Dupl&icate\tCtrl+D"},
    {"DrawObjects"},
    {"DrawObjects", M::ID_OBJECT_ATTRIBUTES, "Object &Attributes...\tShift+F3", "", kCheck},
    {"DrawObjects"},
    {"DrawObjects", M::ID_CREATE_GRAPH, "Create &Graph"},
    {"DrawObjects", M::ID_CREATE_HISTOGRAM, "Create &Histogram "},
    {"DrawObjects"},
    {"DrawObjects", M::ID_VOLUME_REPORT, "Volume R&eport...", "", kCheck},
    {"DrawObjects", M::ID_AUTO_VOLUME_REPORT, "Auto &Volume Report", "", kCheck},
    {"DrawObjects", M::ID_SPOT_FINDER, "Spot &Finder...", "", kCheck},

    {"Canvas", M::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {"Canvas"},
    {"Canvas", M::ID_ENLARGE, "Enlarge", "", kCheck},
    {"Canvas", M::ID_REDUCE, "Reduce", "", kCheck},
    {"Canvas|Zoom Area", M::ID_CREATE_FRAME, "Create Frame\t", "", kCheck},
    {"Canvas|Zoom Area", M::ID_PREVIOUS_FRAME, "Previous Frame\t", "", kCheck},
    {"Canvas|Zoom Area", M::ID_RESET_FRAME, "Reset\t"},
    {"Canvas"},
    {"Canvas", M::ID_ACTUAL_SIZE, "&Actual Size"},
    {"Canvas", M::ID_FIT_TO_WINDOW, "&Fit To Window"},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800, "800%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 1, "700%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 2, "600%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 3, "500%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 4, "400%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 5, "300%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 6, "200%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 7, "100%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 8, "50%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 9, "30%", "", kCheck},
    {"Canvas|Mag&nification\t", M::ID_MAGNIFY_800 + 10, "25%", "", kCheck},
    {"Canvas"},
    {"Canvas", M::ID_MAGNIFIER, "&Magnifier", "", kCheck},
    {"Canvas"},
    {"Canvas", M::ID_COLOR_ADJUST, "&Gray/Color Adjust\tF8", "", kCheck},
    {"Canvas"},
    {"Canvas", M::ID_PAN, "&Pan", "", kCheck},
    {"Canvas", M::ID_MAP, "&Map", "", kCheck},
    {"Canvas"},
    {"Canvas", M::ID_PIXEL_LOCATOR, "Pixel &Locator", "", kCheck},
    {"Canvas", M::ID_PIXEL_DISTANCE, "Pixel &Distance", "", kCheck},
    {"Canvas"},
    {"Canvas", M::ID_OVERLAY, "&Overlay", "", kCheck},
    {"Canvas", M::ID_SIDE_BY_SIDE, "&Side by Side (Grayscale)", "", kCheck},
};
// clang-format on

} // namespace image_menu

using image_menu::kBar;
using image_menu::kContext;

std::span<const blotara::MenuRow> CBlotaraImageMDI::MenuRows()
{
    return kBar;
}

std::span<const blotara::MenuRow> CBlotaraImageMDI::ContextMenuRows()
{
    return kContext;
}

std::unique_ptr<wxMenuBar> CBlotaraImageMDI::CreateMenuBar()
{
    return blotara::BuildMenuBar(kBar);
}

std::unique_ptr<wxMenu> CBlotaraImageMDI::CreateContextMenu(bool objects)
{
    return blotara::BuildPopupMenu(kContext, objects ? "DrawObjects" : "Canvas");
}
