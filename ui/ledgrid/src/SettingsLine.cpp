// SettingsLine.cpp -- reading and writing the lines of named settings.
#include <ledgrid/SettingsLine.h>

#include <os/Numbers.h>

namespace ledgrid {

// Converts between a setting's values and its text: the name up to the first '=', a one-character
// flag, then the integers and the strings, each behind a '|'. The line does not tell how many
// values it has, so ParseSetting goes by the sizes of the caller's vectors, which must match those
// used for writing.
std::string SettingName(std::string_view line)
{
    return std::string(line.substr(0, line.find('=')));
}

bool IsDefaultSettingLine(std::string_view line, bool& broken)
{
    broken = false;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return false;
    const std::string_view rest = line.substr(eq + 1);
    // The flag must be one character followed by a bar: "A=1|5" is a default line, "A=15" is
    // broken.
    if (rest.size() < 2 || rest[1] != '|') {
        broken = true;
        return false;
    }
    return rest[0] == '1';
}

void ParseSetting(std::string_view line, std::vector<int>& ints, std::vector<std::string>& strs)
{
    for (int& v : ints)
        v = 0;
    for (std::string& s : strs)
        s.clear();
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    std::string_view rest = line.substr(eq + 1);
    std::vector<std::string_view> fields;
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view field = rest.substr(0, bar);
        if (!field.empty())
            fields.push_back(field);
        if (bar == std::string_view::npos)
            break;
        rest.remove_prefix(bar + 1);
    }
    // fields[0] is the flag.
    std::size_t f = 1;
    // Missing fields leave the remaining values at 0 or empty, and surplus fields are ignored.
    for (std::size_t i = 0; i < ints.size() && f < fields.size(); ++i, ++f)
        ints[i] = os::atoi(std::string(fields[f]).c_str());
    for (std::size_t i = 0; i < strs.size() && f < fields.size(); ++i, ++f)
        strs[i] = fields[f] == " " ? std::string() : std::string(fields[f]);
}

std::string BuildSettingLine(const std::string& name, char flag, const std::vector<int>& ints,
                             const std::vector<std::string>& strs)
{
    std::string line = name + "=" + flag;
    for (int v : ints)
        line += "|" + std::to_string(v);
    // An empty string goes out as one blank: ParseSetting drops empty fields, so the values behind
    // it would move up by one.
    for (const std::string& s : strs)
        line += "|" + (s.empty() ? std::string(" ") : s);
    return line;
}

std::string WithSettingFlag(std::string_view line, char flag)
{
    std::string out(line);
    const std::size_t eq = out.find('=');
    if (eq != std::string::npos && eq + 1 < out.size())
        out[eq + 1] = flag;
    return out;
}

} // namespace ledgrid
