// graphs/GraphSeriesKinds.h -- the image program's series kinds that the graph library learns
// from it: region histograms, read from graph files after the line profiles, drawn by
// CHistogramGraph and copied under their own clipboard format.
#pragma once

namespace blotara {

/// The registered clipboard format of copied region histograms.
inline constexpr const char* kHistogramProfileFormat = "Histogram Profile Data";

/// Registers the program's kinds with the graph library once; later calls do nothing. Every graph
/// document calls it when it is made, so documents and their views always know the kinds.
void registerGraphSeriesKinds();

} // namespace blotara
