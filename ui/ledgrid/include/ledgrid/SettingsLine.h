// SettingsLine.h -- one line of a named-settings section: "name=flag|int|...|string|...".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ledgrid {

/// The name: the text before the first '=' (the whole line when there is none).
std::string SettingName(std::string_view line);

/// Whether the line marks the default setting. A line with a name must have '|' as the second
/// character after "name="; `broken` is set when it has not. A line without a name is neither
/// default nor examined.
bool IsDefaultSettingLine(std::string_view line, bool& broken);

/// The values of a line into `ints` and `strs`, whose sizes say how many are wanted: the fields
/// after the flag, split at '|' with empty fields skipped; ints as by atoi, a single space as the
/// empty string. Missing values keep 0 or the empty string; surplus ones are ignored.
void ParseSetting(std::string_view line, std::vector<int>& ints, std::vector<std::string>& strs);

/// "name=flag", then "|" and each int, then "|" and each string (an empty one as " ").
std::string BuildSettingLine(const std::string& name, char flag, const std::vector<int>& ints,
                             const std::vector<std::string>& strs);

/// The line with its flag character replaced (nothing for a line without "name=" and a flag).
std::string WithSettingFlag(std::string_view line, char flag);

} // namespace ledgrid
