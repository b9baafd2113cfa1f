// plotkit/PaneSelection.h -- who hears that a plain press chose one graph pane of a data view:
// the program's panes that follow the chosen graph. The library names none of them.
#pragma once

#include <functional>

class C2DDataView;

namespace plotkit {

/// Told after a press without Shift or Ctrl selected one pane alone: the data view and the
/// pane's index in its pane order.
using PaneSelectionObserver = std::function<void(C2DDataView& view, int paneIndex)>;

/// Installs `observer` (an empty one removes it) and returns the one before.
PaneSelectionObserver setPaneSelectionObserver(PaneSelectionObserver observer);

} // namespace plotkit
