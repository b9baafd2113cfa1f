// GraphFrameMenuTable.cpp -- the menus and keys of the graph and histogram frames, made from the
// program's actions: the menu bar shown while a graph is the active tab (the histogram's leaves
// out the peaks and the area reports, which its view does not have), the right-button menus, the
// graph frame's keys and the document's file commands.
#include "graphswx/CBlotaraGraphMDI.h"
#include "graphswx/CBlotaraGraphView.h"

#include <graphs/CBlotaraGraphDoc.h>
#include <chrome/MainFrameActions.h>
#include <chromewx/ActionMenus.h>
#include <chromewx/CoolMenus.h>
#include <chromewx/MenuTable.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/menu.h>

#include <memory>
#include <span>
#include <vector>

using blotara::MenuRow;
namespace action = blotara::action;

namespace {

std::span<const MenuRow> contextRows()
{
    static const std::vector<MenuRow> rows = blotara::MenuRowsOf(blotara::GraphContextPlaces());
    return rows;
}

} // namespace

std::span<const MenuRow> CBlotaraGraphMDI::MenuRows() const
{
    static const std::vector<MenuRow> rows = blotara::MenuRowsOf(blotara::GraphMenuPlaces());
    return rows;
}

std::span<const MenuRow> CBlotaraHistogramMDI::MenuRows() const
{
    static const std::vector<MenuRow> rows = blotara::MenuRowsOf(blotara::HistogramMenuPlaces());
    return rows;
}

std::unique_ptr<wxMenu> CBlotaraGraphMDI::CreateContextMenu() const
{
    return blotara::BuildPopupMenu(contextRows(), "Graph");
}

std::unique_ptr<wxMenu> CBlotaraHistogramMDI::CreateContextMenu() const
{
    return blotara::BuildPopupMenu(contextRows(), "Histogram");
}

std::vector<ui::Accelerator> CBlotaraGraphMDI::Accelerators() const
{
    return blotara::KeyTableOf(blotara::kGraphKeys);
}

std::vector<ui::Accelerator> CBlotaraHistogramMDI::Accelerators() const
{
    return {};
}

BOOL CBlotaraGraphMDI::OnCreateClient(CCreateContext* context)
{
    if (!CMDIChildWnd::OnCreateClient(context))
        return FALSE;
    ui::installAccelerators(this, Accelerators());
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
        ui::wxIdOf(action::kFileClose));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraGraphDoc* doc = document()) {
                ui::CWaitCursor wait;
                doc->OnFileSave();
            }
        },
        ui::wxIdOf(action::kFileSave));
    Bind(
        wxEVT_MENU,
        [document](wxCommandEvent&) {
            if (CBlotaraGraphDoc* doc = document())
                doc->OnFileSaveAs();
        },
        ui::wxIdOf(action::kFileSaveAs));
}
