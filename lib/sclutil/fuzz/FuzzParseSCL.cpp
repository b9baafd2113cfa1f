// FuzzParseSCL.cpp -- feeds arbitrary lines to the SCL line parser in every output form.
#include <sclutil/Scl.h>

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

/// A private root with a script folder holding two scripts, so names on lines reach the file parsers.
struct Setup {
    testkit::TempRoot root;
    Setup()
    {
        std::filesystem::path folder = root / "scl";
        std::filesystem::create_directories(folder);
        os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "SclPath", folder.string());
        testkit::writeFile(folder / "init.scl", "HV 5000\n  TMPR 40\n\nCATSTAGE RAISE TANK\n# done\n");
        testkit::writeFile(folder / "M.scl", "TIMER DOWN 9 PRINT \"x\nHIPRES 10\nMACRO Y\n");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Setup setup;
    // Lines longer than a SCAN_MSG payload never reach the parser in the system; keep runs fast.
    if (size > 4096)
        return 0;
    std::string line(reinterpret_cast<const char*>(data), size);
    SetNeedIndexPosition(size % 2 == 0);

    int id = 0;
    ParseSCL(line.c_str(), &id, nullptr, nullptr);

    // Exactly sized areas, so any write past them is caught.
    std::vector<std::uint8_t> out(kSclOutputSize, 0);
    ParseSCL(line.c_str(), &id, out.data(), nullptr);

    std::vector<std::uint8_t> first(36, 0), second(36, 0);
    ParseSCL(line.c_str(), &id, first.data(), second.data());

    char text[80];
    FormatSCLError(id, text);
    return 0;
}
