// FuzzConfiguration.cpp -- any text as Corvex.ini, BaseCall.ini and SpectralMatrix.ini (the same
// bytes for all three), read on a one-pass and on a four-pass instrument.
#include "../tests/PlatformBoxes.h"

#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The readers take a folder and fixed file names, so the input is written into a private
    // folder, removed when the run ends.
    struct Folder {
        std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("tavik-fuzz-" + std::to_string(::getpid()));
        Folder()
        {
            ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
            routeBoxesToPlatform();
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "Protocols.ini") << "[Applications]\nSequencing\tS\n";
        }
        ~Folder()
        {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        }
    };
    static const Folder place;
    const std::string folder = place.dir.string() + "/";
    for (const char* name : {"Corvex.ini", "BaseCall.ini", "SpectralMatrix.ini"})
        std::ofstream(folder + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CSampleioNaming::SetInstrumentType(size % 2 ? kInstrument96On384 : kInstrument96);
    CProtocolOptions::Get() = CProtocolOptions();
    CPlateParamSettings::m_static_IniAttributes = {};
    CMacrosAndApps tables(folder);
    tables.LoadProtocols();
    CTavikDoc doc;
    doc.m_csDataSystemPath = folder;
    doc.m_csBaseCallingPath = folder;
    CTavikDoc::ReadInstalledArrays(size % 3 == 0 ? 3 : 0, folder + "Corvex.ini");
    if (doc.ReadOptions(tables)) {
        // The base call command is outside text the option string edits.
        const CBaseCallOptions& calls = CProtocolOptions::Get().m_BaseCallOptions;
        calls.GetCommandLine();
        calls.GetDiskSpaceFactor(TRUE, 1.0f);
    }
    doc.ReadBaseCallers();
    doc.ReadSpectralMatrices();
    return 0;
}
