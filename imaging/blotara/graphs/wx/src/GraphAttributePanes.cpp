// GraphAttributePanes.cpp -- the graph windows' pane classes join the graph panes' table.
#include "graphswx/CAreaReportPane.h"
#include "graphswx/CAreaReviewPane.h"
#include "graphswx/CAxisAttributePane.h"
#include "graphswx/CGraphAttributePane.h"
#include "graphswx/CGraphInfoPane.h"
#include "graphswx/CSlopeIntegPane.h"
#include "graphswx/GraphPanes.h"

namespace blotara {

// Enters the runtime classes of six panes in the table that graphPaneClasses returns, so that code
// holding only the table can create them; an entry is usable only after this has run.
void registerGraphPaneClasses()
{
    // Held by reference, so the assignments reach the shared table and not a copy.
    GraphPaneClasses& table = graphPaneClasses();
    table.slopeInteg = RUNTIME_CLASS(CSlopeIntegPane);
    table.areaReview = RUNTIME_CLASS(CAreaReviewPane);
    table.graphInfo = RUNTIME_CLASS(CGraphInfoPane);
    table.axisAttribute = RUNTIME_CLASS(CAxisAttributePane);
    table.lineAttribute = RUNTIME_CLASS(CGraphAttributePane);
    table.areaReport = RUNTIME_CLASS(CAreaReportPane);
}

} // namespace blotara
