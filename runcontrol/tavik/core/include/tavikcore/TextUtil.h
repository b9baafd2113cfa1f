// TextUtil.h -- the small text operations the configuration readers share.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavik {

std::string trim(std::string_view text);
std::string upper(std::string_view text);
std::string lower(std::string_view text);
bool iequals(std::string_view a, std::string_view b);
/// True when `text` begins with `prefix`, compared without regard to ASCII case.
bool istartsWith(std::string_view text, std::string_view prefix);
/// Splits at every character of `separators`; runs of separators count as one, empty tokens are
/// dropped.
std::vector<std::string> splitTokens(std::string_view text, std::string_view separators);
/// Splits at every backslash, keeping empty entries (as a string-table list is split).
std::vector<std::string> splitList(std::string_view text);

} // namespace tavik
