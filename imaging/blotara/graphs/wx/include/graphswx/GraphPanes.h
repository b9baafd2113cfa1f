// graphswx/GraphPanes.h -- the six Inspector panes of the graph windows as the graph views know
// them: their classes, filled in by the program as the panes are registered, and how a pane
// hears which graph was chosen.
#pragma once

#include <plotkit/PaneSelection.h>
#include <ui/Object.h>

namespace blotara {

/// The pane classes of the graph windows; null while the program has not registered one.
struct GraphPaneClasses {
    const CRuntimeClass* slopeInteg = nullptr; // "Slope Integration" (the peak finder)
    const CRuntimeClass* areaReview = nullptr; // "Area Review"
    const CRuntimeClass* graphInfo = nullptr; // "Graph Info"
    const CRuntimeClass* axisAttribute = nullptr; // "Axis Attributes"
    const CRuntimeClass* lineAttribute = nullptr; // "Line Attributes"
    const CRuntimeClass* areaReport = nullptr; // "Area Report"
};

/// The program's one table (user-interface thread only).
GraphPaneClasses& graphPaneClasses();
/// Whether `paneClass` is one of the six (null never is).
bool isGraphPaneClass(const CRuntimeClass* paneClass);

/// A graph pane that follows the graph chosen in the active graph view. The Inspector's shown
/// pane is told when a plain press selects one graph pane alone, and the Line Attributes pane
/// when its command opens it.
class GraphSelectionFollower {
public:
    virtual ~GraphSelectionFollower() = default;
    /// `paneIndex`: the chosen pane's index in the view's pane order (the number of panes when
    /// none is selected).
    virtual void GraphChosen(int paneIndex) = 0;
};

/// The observer that tells the Inspector's shown pane of a chosen graph; the program installs it.
plotkit::PaneSelectionObserver graphSelectionObserver();

/// Fills the table with the pane classes the graph windows bring (Slope Integration, Area Review,
/// Graph Info, Axis Attributes, Line Attributes, Area Report). The main window's pane table registers them
/// with the Inspector by class name; this also keeps their classes in the program.
void registerGraphPaneClasses();

} // namespace blotara
