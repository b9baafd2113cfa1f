// plotkit/MakeGraph.h -- the graph that draws a series in a pane, whatever its kind.
#pragma once

#include <memory>

class C2DData;
class C2DGraph;

namespace plotkit {

/// The graph that draws `series` in a pane: its registered kind's (plotkit/SeriesKinds.h), a line
/// profile graph for line series, else null.
std::unique_ptr<C2DGraph> makeGraph(C2DData& series);

} // namespace plotkit
