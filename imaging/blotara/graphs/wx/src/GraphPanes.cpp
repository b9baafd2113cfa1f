// GraphPanes.cpp -- the graph pane table and the selection observer the program installs.
#include "graphswx/GraphPanes.h"

#include <inspector/CInspectorWnd.h>
#include <graphs/GraphHost.h>
#include <plotkit/PaneSelection.h>

namespace blotara {

// Keeps one program-wide table of pane classes, which isGraphPaneClass compares by pointer, and
// makes the callback that hands a chosen pane index to the Inspector's current pane.
GraphPaneClasses& graphPaneClasses()
{
    static GraphPaneClasses table;
    return table;
}

bool isGraphPaneClass(const CRuntimeClass* paneClass)
{
    // Without this check a null class would match any slot of the table that is null.
    if (paneClass == nullptr)
        return false;
    const GraphPaneClasses& t = graphPaneClasses();
    for (const CRuntimeClass* known :
         {t.slopeInteg, t.areaReview, t.graphInfo, t.axisAttribute, t.lineAttribute, t.areaReport})
        if (known == paneClass)
            return true;
    return false;
}

plotkit::PaneSelectionObserver graphSelectionObserver()
{
    return [](C2DDataView&, int paneIndex) {
        CInspectorWnd* inspector = programInspector();
        if (inspector == nullptr || !inspector->IsShown())
            return;
        // The cast gives null when there is no current pane or it is not a follower.
        if (auto* follower = dynamic_cast<GraphSelectionFollower*>(inspector->m_pCurrentPane))
            follower->GraphChosen(paneIndex);
    };
}

} // namespace blotara
