// GraphFrameMenuTable.cpp -- the menus of the graph and histogram frames from one table: the menu
// bar shown while a graph is the active tab (the histogram's leaves out the peaks and the area
// reports, which its view does not have), the document's file commands, and the right-button
// menus.
#include "graphswx/CBlotaraGraphMDI.h"
#include "graphswx/CBlotaraGraphView.h"

#include <graphs/CBlotaraGraphDoc.h>
#include <chromewx/CoolMenus.h>
#include <chromewx/MenuTable.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/menu.h>

#include <algorithm>
#include <vector>

namespace graph_menu {

using V = CBlotaraGraphView;
using blotara::MenuRow;
constexpr bool kCheck = true;

// The main window's command ids, which its own menus use too.
enum : int {
    kFileOpen = 57601,
    kFileClose = 57602,
    kFileSave = 57603,
    kFileSaveAs = 57604,
    kFilePrintSetup = 57606,
    kFileDelete = 5811,
    kAppExit = 57665,
    kHelpIndex = 57667,
    kAbout = 57664,
    kViewToolbars = 15771,
    kViewStatusBar = 59393,
};

// clang-format off
const MenuRow kBar[] = {
    {"&File", kFileOpen, "&Open...\tCtrl+O", "Open an existing document"},
    {"&File", kFileClose, "&Close", "Close the active document"},
    {"&File", kFileSave, "&Save\tCtrl+S", "Save the active document"},
    {"&File", kFileSaveAs, "Save &As...", "Save the active document with a new name"},
    {"&File", kFileDelete, "&Delete...", "Delete image files"},
    {"&File"},
    {"&File", V::ID_FILE_PRINT, "&Print...\tCtrl+P", "Print the active document"},
    {"&File", kFilePrintSetup, "Print Se&tup...", "Change the printer and printing options"},
    {"&File"},
    {"&File", kAppExit, "E&xit", "Quit the application"},

    {"&Edit", V::ID_EDIT_CUT, "Cu&t\tCtrl+X", "Cuts selected object(s) and copies to the Clipboard"},
    {"&Edit", V::ID_EDIT_COPY, "&Copy\tCtrl+C", "Copy selected object(s) to the Clipboard"},
    {"&Edit", V::ID_EDIT_PASTE, "&Paste\tCtrl+V", "Insert Clipboard contents"},
    {"&Edit", V::ID_EDIT_DELETE, "&Delete\tDel", "Delete selected objects."},

    {"&View", V::ID_GRAPH_INFO, "Graph &Info...", "View graph info", kCheck},
    {"&View", V::ID_AXIS_ATTRIBUTES, "&Axis Attributes...", "View Graph Axis Attributtes", kCheck},
    {"&View", V::ID_LINE_ATTRIBUTES, "&Line Attributes...", "View Graph Line Attributtes", kCheck},
    {"&View"},
    {"&View", V::ID_SPLIT, "S&plit", "Separate merged data from selected graphs into new individual graphs"},
    {"&View", V::ID_MERGE, "&Merge", "Merge data from the selected graphs into a new combined graph"},
    {"&View", V::ID_MAXIMIZE, "Ma&ximize", "Maximize selected graph to fit the window"},
    {"&View", V::ID_RESTORE, "&Restore", "Restore graphs to original view"},
    {"&View"},
    {"&View", kViewToolbars, "&Toolbars...", "Show or hide Toolbars"},
    {"&View", kViewStatusBar, "Status &Bar", "Show or hide the status bar", kCheck},

    {"&Tools", V::ID_SELECT, "&Select", "Set Graph in select mode", kCheck},
    {"&Tools|&Zoom Area", V::ID_CREATE_FRAME, "&Create Frame", "Set Create Frame Mode", kCheck},
    {"&Tools|&Zoom Area", V::ID_PREVIOUS_FRAME, "&Previous Frame", "Set Previous Frame Mode", kCheck},
    {"&Tools|&Zoom Area", V::ID_RESET_FRAME, "&Reset", "Reset Frame"},
    {"&Tools"},
    {"&Tools", V::ID_SELECT_BASELINE, "Select &Baseline", "Select Baseline"},
    {"&Tools", V::ID_SPLIT_PEAKS, "Sp&lit Peaks", "Split a merged peak into two peaks", kCheck},
    {"&Tools", V::ID_DEFINE_PEAKS, "&Define Peaks", "Freehand draw peaks", kCheck},

    {"&Analysis", V::ID_PEAK_FINDER, "&Peak Finder...\tF10", "Peak Finder", kCheck},
    {"&Analysis", V::ID_AREA_REVIEW, "Area Re&view...\tShift+F10",
     "Review the peak statistics for each peak in a graph.", kCheck},
    {"&Analysis"},
    {"&Analysis", V::ID_AREA_REPORT_SETUP, "Area Report &Setup...", "Area Report Setup"},
    {"&Analysis", V::ID_AREA_REPORT, "Area &Report...", "Generate an Area Report", kCheck},
    {"&Analysis", V::ID_AUTO_AREA_REPORT, "A&uto Area Report"},

    {"&Help", kHelpIndex, "&Index", "List Help topics"},
    {"&Help", CBlotaraGraphMDI::ID_HELP_USING, "&Using Help...", "Display instructions about how to use help"},
    {"&Help"},
    {"&Help", kAbout, "&About Blotara...", "Display program information, version number and copyright"},
};

const MenuRow kContext[] = {
    {"Graph", V::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {"Graph", V::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {"Graph", V::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {"Graph"},
    {"Graph", V::ID_PEAK_FINDER, "&Peak Finder...\tF10", "", kCheck},
    {"Graph"},
    {"Graph", V::ID_GRAPH_INFO, "Graph &Info...", "", kCheck},
    {"Graph", V::ID_AXIS_ATTRIBUTES, "&Axis Attributes...", "", kCheck},
    {"Graph", V::ID_LINE_ATTRIBUTES, "&Line Attributes...", "", kCheck},
    {"Graph"},
    {"Graph", V::ID_SPLIT, "S&plit"},
    {"Graph", V::ID_MERGE, "&Merge"},

    {"Histogram", V::ID_EDIT_CUT, "Cu&t\tCtrl+X"},
    {"Histogram", V::ID_EDIT_COPY, "&Copy\tCtrl+C"},
    {"Histogram", V::ID_EDIT_PASTE, "&Paste\tCtrl+V"},
    {"Histogram"},
    {"Histogram", V::ID_GRAPH_INFO, "Histogram &Info...", "", kCheck},
    {"Histogram", V::ID_AXIS_ATTRIBUTES, "&Axis Attributes...", "", kCheck},
    {"Histogram", V::ID_LINE_ATTRIBUTES, "&Line Attributes...", "", kCheck},
    {"Histogram"},
    {"Histogram", V::ID_MAXIMIZE, "Ma&ximize"},
    {"Histogram", V::ID_RESTORE, "&Restore"},
};
// clang-format on

// The histogram view has no baseline, peaks or area reports.
bool histogramHas(const MenuRow& row)
{
    constexpr int peaks[] = {V::ID_SELECT_BASELINE, V::ID_SPLIT_PEAKS, V::ID_DEFINE_PEAKS};
    return std::string_view(row.popup) != "&Analysis" &&
           std::find(std::begin(peaks), std::end(peaks), row.command) == std::end(peaks);
}

std::vector<MenuRow> histogramRows()
{
    std::vector<MenuRow> rows;
    for (const MenuRow& row : kBar)
        if (histogramHas(row))
            rows.push_back(row);
    // No separator is left at the end of the Tools popup.
    const auto last = std::find_if(rows.rbegin(), rows.rend(), [](const MenuRow& row) {
        return std::string_view(row.popup) == "&Tools";
    });
    if (last != rows.rend() && last->command == 0)
        rows.erase(std::next(last).base());
    return rows;
}

} // namespace graph_menu

using blotara::MenuRow;
using graph_menu::histogramRows;
using graph_menu::kBar;
using graph_menu::kContext;
using graph_menu::kFileClose;
using graph_menu::kFileSave;
using graph_menu::kFileSaveAs;

std::span<const MenuRow> CBlotaraGraphMDI::MenuRows() const
{
    return kBar;
}

std::span<const MenuRow> CBlotaraHistogramMDI::MenuRows() const
{
    static const std::vector<MenuRow> rows = histogramRows();
    return rows;
}

std::unique_ptr<wxMenu> CBlotaraGraphMDI::CreateContextMenu() const
{
    return blotara::BuildPopupMenu(kContext, "Graph");
}

std::unique_ptr<wxMenu> CBlotaraHistogramMDI::CreateContextMenu() const
{
    return blotara::BuildPopupMenu(kContext, "Histogram");
}

BOOL CBlotaraGraphMDI::OnCreateClient(CCreateContext* context)
{
    if (!CMDIChildWnd::OnCreateClient(context))
        return FALSE;
    // As the image frame's: only beside a main window that has a menu of its own.
    wxFrame* main = GetMDIParentFrame();
    if (main == nullptr || main->GetMenuBar() == nullptr)
        return TRUE;
    std::unique_ptr<wxMenuBar> bar = blotara::BuildMenuBar(MenuRows());
    ApplyToolbarImages(*bar);
    SetMenuBar(bar.release());
    return TRUE;
}

void CBlotaraGraphMDI::bindFileCommands()
{
    const auto document = [this] {
        CView* view = GetActiveView() ? GetActiveView() : FrameView();
        return view ? dynamic_cast<CBlotaraGraphDoc*>(view->GetDocument()) : nullptr;
    };
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraGraphDoc* doc = document())
                doc->OnFileClose();
        },
        ui::wxIdOf(kFileClose));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraGraphDoc* doc = document()) {
                ui::CWaitCursor wait;
                doc->OnFileSave();
            }
        },
        ui::wxIdOf(kFileSave));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraGraphDoc* doc = document())
                doc->OnFileSaveAs();
        },
        ui::wxIdOf(kFileSaveAs));
}
