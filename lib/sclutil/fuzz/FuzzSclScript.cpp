// FuzzSclScript.cpp -- feeds arbitrary script files to the macro and script file parsers.
#include <sclutil/Scl.h>

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Setup {
    testkit::TempRoot root;
    std::filesystem::path script;
    Setup()
    {
        std::filesystem::path folder = root / "scl";
        std::filesystem::create_directories(folder);
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "SclPath", folder.string());
        script = folder / "fuzz.scl";
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    // A macro area holds 13 steps; files far longer only repeat the same line reading.
    if (size > 16384)
        return 0;
    testkit::writeFile(setup.script, std::string(reinterpret_cast<const char*>(data), size));
    SetNeedIndexPosition(size % 2 == 0);

    int id = 0;
    // Exactly sized areas, so any write past them is caught.
    std::vector<std::uint8_t> out(kSclOutputSize, 0);
    ParseSCL("MACRO FUZZ", &id, out.data(), nullptr);
    ParseSCL("MACRO FUZZ", &id, nullptr, nullptr);
    out.assign(kSclOutputSize, 0);
    ParseSCL("FUZZ", &id, out.data(), nullptr);
    ParseSCL("FUZZ", &id, nullptr, nullptr);
    return 0;
}
