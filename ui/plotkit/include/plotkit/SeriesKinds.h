// plotkit/SeriesKinds.h -- the kinds of series a program adds to the graph library: how their
// series are recognised in a graph file and created, which graph draws them, and the clipboard
// format that carries them. The library itself knows only its line series; plotkit/MakeGraph.h makes
// the graph of a series of any kind.
#pragma once

#include "plotkit/2DData.h"

#include <functional>
#include <memory>
#include <string>

class C2DGraph;

namespace plotkit {

struct SeriesKind {
    /// Names the kind; registering a name again replaces the kind.
    std::string name;
    /// Whether series `index` of an open graph file is of this kind.
    std::function<bool(int file, int index)> recognise;
    /// A new series read from series `index` of the open file.
    std::function<std::unique_ptr<C2DData>(int file, int index)> create;
    /// Whether `series` is of this kind (usually its class).
    std::function<bool(const C2DData& series)> holds;
    /// A new graph drawing `series`, which `holds` accepted; the series is not owned by it.
    std::function<std::unique_ptr<C2DGraph>(C2DData& series)> makeGraph;
    /// The registered clipboard format of the kind's copied series.
    std::string clipboardFormat;
};

/// Adds `kind` after those registered before, or replaces the one of its name.
void registerSeriesKind(SeriesKind kind);

/// The registered kind that recognises series `index` of an open graph file, in registration
/// order; null when none does. The data documents ask after the line profiles.
const SeriesKind* recogniseSeries(int file, int index);

/// The registered kind that holds `series`, or null.
const SeriesKind* kindOf(const C2DData& series);

} // namespace plotkit
