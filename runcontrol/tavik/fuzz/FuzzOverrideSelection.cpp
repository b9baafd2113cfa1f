// FuzzOverrideSelection.cpp -- any text as the Preferences.ini that holds a saved command override
// selection, read as the override dialog reads it (at most 500 characters) and applied to lists of
// several lengths.
#include <tavikcore/OverrideSelection.h>

#include <os/Profile.h>
#include <testkit/MemoryFile.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    testkit::MemoryFile file("Preferences.ini", std::as_bytes(std::span(data, size)));
    char buffer[501] = {};
    const std::uint32_t read = GetPrivateProfileString("Override", "Run Module Sequencing Step 1", "", buffer,
                                                       sizeof buffer, file.path().c_str());
    const std::string_view value(buffer, read);
    for (std::size_t lines : {std::size_t(0), std::size_t(3), std::size_t(500), std::size_t(600)}) {
        std::vector<int> checks(lines, 2);
        tavik::ApplySelectionValue(checks, value);
        if (tavik::SelectionValue(checks).size() != lines)
            __builtin_trap();
    }
    return 0;
}
