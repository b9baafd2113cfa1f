// OverrideSelection.h -- a saved command override selection: one character per command line, "1"
// for a line that runs.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

/// The saved form of `checks` (1 checked, anything else not).
std::string SelectionValue(const std::vector<int>& checks);
/// Sets check i to 1 exactly when character i of `value` is "1", for i below both lengths; the
/// lines beyond a shorter value keep their checks.
void ApplySelectionValue(std::vector<int>& checks, std::string_view value);

} // namespace tavik
