// ToolbarRows.cpp -- wrapping of the docked toolbars' rows to the frame's width.
#include "shellwx/ToolbarRows.h"

#include <wx/aui/aui.h>

#include <algorithm>
#include <vector>

namespace blotara {

namespace {

/// The width a docked bar takes in its row: its best size with the gripper and the pane border.
int rowWidth(wxAuiManager& manager, const wxAuiPaneInfo& pane)
{
    wxAuiDockArt* art = manager.GetArtProvider();
    const int best = pane.best_size.x > 0 ? pane.best_size.x : pane.window->GetBestSize().x;
    const int gripper = pane.HasGripper() ? art->GetMetric(wxAUI_DOCKART_GRIPPER_SIZE) : 0;
    const int border = pane.HasBorder() ? 2 * art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) : 0;
    return best + gripper + border;
}

} // namespace

bool FitToolbarRows(wxAuiManager& manager, int width, WrappedToolbars& wrapped)
{
    if (width <= 0)
        return false;
    wxAuiPaneInfoArray& panes = manager.GetAllPanes();
    bool moved = false;
    for (int side : {wxAUI_DOCK_TOP, wxAUI_DOCK_BOTTOM}) {
        std::vector<wxAuiPaneInfo*> bars;
        for (std::size_t i = 0; i < panes.GetCount(); ++i) {
            wxAuiPaneInfo& pane = panes[i];
            if (pane.IsToolbar() && pane.IsDocked() && pane.IsShown() && pane.dock_direction == side &&
                pane.window != nullptr)
                bars.push_back(&pane);
        }
        const auto rowUsed = [&](int row, const wxAuiPaneInfo* except) {
            int used = 0;
            for (const wxAuiPaneInfo* bar : bars)
                if (bar->dock_row == row && bar != except)
                    used += rowWidth(manager, *bar);
            return used;
        };
        // A bar moved earlier goes back, last in its row, when the row has room for it now.
        for (wxAuiPaneInfo* bar : bars)
            if (const auto it = wrapped.find(bar->window); it != wrapped.end()) {
                if (rowUsed(it->second, bar) + rowWidth(manager, *bar) > width)
                    continue;
                int last = -1;
                for (const wxAuiPaneInfo* other : bars)
                    if (other->dock_row == it->second)
                        last = std::max(last, other->dock_pos);
                bar->dock_row = it->second;
                bar->dock_pos = last + 1;
                wrapped.erase(it);
                moved = true;
            }
        // A row that reaches past the edge sends its bars from the first that does not fit to a
        // new row below the others; a bar alone in its row stays, whatever its width.
        for (int row = 0;; ++row) {
            std::vector<wxAuiPaneInfo*> inRow;
            int lastRow = -1;
            for (wxAuiPaneInfo* bar : bars) {
                lastRow = std::max(lastRow, bar->dock_row);
                if (bar->dock_row == row)
                    inRow.push_back(bar);
            }
            if (row > lastRow)
                break;
            std::sort(inRow.begin(), inRow.end(), [](const wxAuiPaneInfo* a, const wxAuiPaneInfo* b) {
                return a->dock_pos < b->dock_pos;
            });
            int used = 0;
            std::size_t fits = 0;
            while (fits < inRow.size() && (fits == 0 || used + rowWidth(manager, *inRow[fits]) <= width))
                used += rowWidth(manager, *inRow[fits++]);
            for (std::size_t i = fits; i < inRow.size(); ++i) {
                wrapped.emplace(inRow[i]->window, row);
                inRow[i]->dock_row = lastRow + 1;
                inRow[i]->dock_pos = static_cast<int>(i - fits);
                moved = true;
            }
        }
    }
    return moved;
}

} // namespace blotara
