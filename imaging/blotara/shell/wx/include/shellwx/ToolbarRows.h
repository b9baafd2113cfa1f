// shellwx/ToolbarRows.h -- docked toolbars kept within the frame's width, as a docking frame's rows
// wrap: a bar that would reach past the edge moves to a row of its own below the others (its
// buttons and controls stay in sight), and goes back to its row once that row has room again.
#pragma once

#include <map>

class wxAuiManager;
class wxWindow;

namespace blotara {

/// Bars moved to a row of their own, with the row they came from.
using WrappedToolbars = std::map<const wxWindow*, int>;

/// Fits the toolbars docked at the top and bottom of `manager` into `width` pixels; answers
/// whether a bar moved (the caller then updates the layout).
bool FitToolbarRows(wxAuiManager& manager, int width, WrappedToolbars& wrapped);

} // namespace blotara
