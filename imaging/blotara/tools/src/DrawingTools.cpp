// DrawingTools.cpp -- one maker per drawing tool for the tool manager.
#include "tools/DrawingTools.h"

#include "tools/ClickTools.h"
#include "tools/DragTools.h"
#include "tools/MagicWandTool.h"
#include "tools/SelectTools.h"
#include "tools/TextTool.h"
#include "tools/TraceTools.h"

#include <drawobj/MToolMgr.h>

#include <memory>

namespace tools {

namespace {

// Ties each action number to a maker that builds a new tool on every call, so the tool manager can
// create tools without naming their classes.
template <class T>
void add(unsigned id)
{
    MToolMgr::registerTool(id, [] { return std::make_unique<T>(); });
}

} // namespace

// Each number must equal the class's getId(); 909, 910, 911 and 914 get no maker here.
void registerDrawingTools()
{
    add<LineTool>(901);
    add<RectTool>(902);
    add<PolylineTool>(903);
    add<GroupTool>(904);
    add<EllipseTool>(905);
    add<FreehandTool>(906);
    add<PolygonTool>(907);
    add<GridTool>(908);
    add<TextTool>(912);
    add<PointTool>(913);
    add<RegGridTool>(915);
    add<SelectTool>(916);
    add<RegionTool>(917);
    add<MagicWandTool>(918);
}

} // namespace tools
