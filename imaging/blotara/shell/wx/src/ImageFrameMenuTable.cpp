// ImageFrameMenuTable.cpp -- the image frame's menu bar, shown while an image is the active tab,
// and its two right-button menus, made from the program's actions. The frame's update handlers
// give each item its state.
#include "shellwx/CBlotaraImageMDI.h"
#include "chromewx/MenuTable.h"
#include "chromewx/ActionMenus.h"

#include <chrome/MainFrameActions.h>

#include <wx/menu.h>

#include <memory>
#include <span>
#include <vector>

std::span<const blotara::MenuRow> CBlotaraImageMDI::MenuRows()
{
    static const std::vector<blotara::MenuRow> rows = blotara::MenuRowsOf(blotara::ImageMenuPlaces());
    return rows;
}

std::span<const blotara::MenuRow> CBlotaraImageMDI::ContextMenuRows()
{
    static const std::vector<blotara::MenuRow> rows = blotara::MenuRowsOf(blotara::ImageContextPlaces());
    return rows;
}

std::unique_ptr<wxMenuBar> CBlotaraImageMDI::CreateMenuBar()
{
    return blotara::BuildMenuBar(MenuRows());
}

std::unique_ptr<wxMenu> CBlotaraImageMDI::CreateContextMenu(bool objects)
{
    return blotara::BuildPopupMenu(ContextMenuRows(), objects ? "DrawObjects" : "Canvas");
}

std::vector<ui::Accelerator> CBlotaraImageMDI::Accelerators()
{
    return blotara::KeyTableOf(blotara::kImageKeys);
}
