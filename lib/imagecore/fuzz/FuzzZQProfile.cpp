// FuzzZQProfile.cpp -- feeds arbitrary bytes to CZQProfile's reader as a file: lists, values,
// numbers, a section, and a rewrite of the text in memory.
#include <core/ZQProfile.h>
#include <testkit/MemoryFile.h>

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile file("fuzz-profile", {reinterpret_cast<const std::byte*>(data), size});
    if (!file.ok())
        return 0;
    const std::string path = file.path();
    CZQProfile profile;
    char buffer[300];
    profile.ZQGetPrivateProfileString(nullptr, nullptr, "", buffer, sizeof buffer, path.c_str());
    // Ask for the first section and key the file names, and a few fixed ones.
    std::string section = buffer;
    profile.ZQGetPrivateProfileString(section.c_str(), nullptr, "", buffer, sizeof buffer, path.c_str());
    std::string key = buffer;
    profile.ZQGetPrivateProfileString(section.c_str(), key.c_str(), "d", buffer, sizeof buffer, path.c_str());
    profile.ZQGetPrivateProfileString(section.c_str(), key.c_str(), "d", buffer, 3, path.c_str());
    profile.ZQGetPrivateProfileInt(section.c_str(), key.c_str(), 5, path.c_str());
    profile.ZQGetPrivateProfileSection(section.c_str(), buffer, sizeof buffer, path.c_str());
    profile.ZQGetPrivateProfileSection("Log", buffer, 7, path.c_str());

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int replace = 0; replace <= 1; ++replace) {
        std::istringstream in(text);
        std::ostringstream out;
        profile.FindWriteSection(in, out, section.empty() ? "S" : section.c_str(), replace ? nullptr : "k",
                                 replace ? nullptr : "v", replace ? "a=1\0b=2\0" : nullptr, replace);
    }
    return 0;
}
