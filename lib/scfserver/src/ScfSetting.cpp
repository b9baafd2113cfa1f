// ScfSetting.cpp -- reads the "SCF FORMAT" line of the base-calling settings file.
#include "ScfSetting.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace scfserver {

// Scans the file once, with one flag for being inside the section and one for its first line, and
// returns at the first line that carries the key.
std::optional<std::string> readScfFormatSetting(const std::filesystem::path& iniFile)
{
    std::ifstream in(iniFile, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string line;
    bool inGeneral = false;
    bool firstLine = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            std::string name = line;
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            // Only a prefix test, so text after the closing bracket does no harm; a header with
            // another name ends the section.
            inGeneral = name.rfind("[GENERAL]", 0) == 0;
            firstLine = inGeneral;
            continue;
        }
        if (!inGeneral)
            continue;
        // The section's first line is compared in upper case; later keys must be written so.
        if (firstLine) {
            std::transform(line.begin(), line.end(), line.begin(),
                           [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
            firstLine = false;
        }
        std::size_t tab = line.find('\t');
        // The text before the first tab must equal the key in full: "SCF FORMAT2" does not match.
        if (tab == std::string::npos || line.compare(0, tab, "SCF FORMAT") != 0)
            continue;
        // A key followed by nothing but tabs gives an empty string, not nullopt.
        std::size_t value = line.find_first_not_of('\t', tab);
        return value == std::string::npos ? std::string() : line.substr(value);
    }
    return std::nullopt;
}

} // namespace scfserver
