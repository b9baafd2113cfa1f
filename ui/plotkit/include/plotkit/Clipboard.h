// plotkit/Clipboard.h -- copied series as clipboard payloads: whole graph files and text.
#pragma once

#include "plotkit/2DData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plotkit {

/// The registered format names of the two graph-file payloads.
inline constexpr const char* kLineProfileFormat = "Line Profile Data";
inline constexpr const char* kImageLineProfileFormat = "Image Line Profile Data";

/// The format for series whose first one is `first`: image line profiles, then the registered
/// kinds' own formats (plotkit/SeriesKinds.h), then other line series; none (null) for series that
/// have no graph-file payload.
const char* clipboardFormat(const C2DData* first);

/// The bytes of a graph file holding `series` numbered from 0 in order; empty when the file could
/// not be made. The file is built under a "~GR" temporary name and removed.
std::optional<std::string> graphFileBytes(const std::vector<C2DData*>& series);

/// The text payload: each series' text output in turn, ending in a zero byte.
std::string textPayload(const std::vector<C2DData*>& series);

/// The line profiles and registered kinds' series of a pasted graph file, new and owned by the
/// caller; none when the bytes are no graph file.
std::vector<C2DData*> pasteProfiles(std::string_view bytes);

/// Heights of `visible` panes stacked in `clientHeight`: the first takes the remainder.
std::vector<int> paneHeights(int clientHeight, int visible);

/// The slice of panel `index` of `count` over a wrapped x range.
CDblRange wrapSlice(const CDblRange& range, int index, int count);
/// The wrapped x range that makes panel `index` of `count` show [lo, hi] (a drag in that panel).
CDblRange wrapZoom(double x1, double x2, int index, int count);

} // namespace plotkit
