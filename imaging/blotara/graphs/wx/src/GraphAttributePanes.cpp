// GraphAttributePanes.cpp -- the describing and styling panes join the program's Inspector.
#include "graphswx/CAxisAttributePane.h"
#include "graphswx/CGraphAttributePane.h"
#include "graphswx/CGraphInfoPane.h"
#include "graphswx/GraphPanes.h"

#include <graphs/CBlotaraGraphDoc.h>
#include <shellwx/CBlotaraApp.h>

namespace blotara {

void registerGraphAttributePanes(CBlotaraApp& app)
{
    // Histogram documents are graph documents: one entry serves both.
    const CRuntimeClass* doc = RUNTIME_CLASS(CBlotaraGraphDoc);
    app.AddInspectorPane({doc, RUNTIME_CLASS(CGraphInfoPane), "Graph Info", CGraphInfoPane::kTemplateId});
    app.AddInspectorPane(
        {doc, RUNTIME_CLASS(CAxisAttributePane), "Axis Attributes", CAxisAttributePane::kTemplateId});
    app.AddInspectorPane(
        {doc, RUNTIME_CLASS(CGraphAttributePane), "Line Attributes", CGraphAttributePane::kTemplateId});
    GraphPaneClasses& table = graphPaneClasses();
    table.graphInfo = RUNTIME_CLASS(CGraphInfoPane);
    table.axisAttribute = RUNTIME_CLASS(CAxisAttributePane);
    table.lineAttribute = RUNTIME_CLASS(CGraphAttributePane);
}

} // namespace blotara
