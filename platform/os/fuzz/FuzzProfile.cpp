// FuzzProfile.cpp -- the INI reader on arbitrary bytes: every query, then edits that must read back.
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using os::detail::ProfileFile;
    ProfileFile ini = ProfileFile::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    // Parsing and writing back without a change keeps every byte.
    if (ini.text() != std::string_view(reinterpret_cast<const char*>(data), size))
        std::abort();
    for (const auto& section : ini.sectionNames()) {
        for (const auto& key : ini.keyNames(section))
            if (!ini.value(section, key))
                std::abort();
        ini.entries(section);
    }
    ini.set("Fuzz", "Key", "Value");
    ini.set("fuzz", "key", "Other");
    ProfileFile again = ProfileFile::parse(ini.text());
    if (again.value("FUZZ", "KEY") != std::optional<std::string>("Other"))
        std::abort();
    again.removeKey("Fuzz", "Key");
    again.removeSection("Fuzz");
    if (!ini.sectionNames().empty())
        ini.removeSection(ini.sectionNames().front());
    return 0;
}
