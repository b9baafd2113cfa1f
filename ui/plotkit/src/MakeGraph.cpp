// MakeGraph.cpp -- a series' graph: the registered kinds first, then the library's line series.
#include "plotkit/MakeGraph.h"

#include "plotkit/LineGraph.h"
#include "plotkit/SeriesKinds.h"

namespace plotkit {

std::unique_ptr<C2DGraph> makeGraph(C2DData& series)
{
    if (const SeriesKind* kind = kindOf(series); kind && kind->makeGraph)
        return kind->makeGraph(series);
    if (auto* line = dynamic_cast<CLineData*>(&series))
        return std::make_unique<CLineProfile>(line);
    return nullptr;
}

} // namespace plotkit
