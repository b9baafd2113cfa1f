// FuzzPlaceholders.cpp -- arbitrary protocol lines expanded on every instrument type, with values
// that hold question marks and offsets.
#include "../tests/PlatformBoxes.h"

#include <tavikcore/TavikDoc.h>

#include <sampleio/CapNaming.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Runs each input as one protocol line through ExpandCommand and then FillPlaceholders, on a
// document shared by all calls; the input's length alone picks the instrument type and two flags.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        routeBoxesToPlatform();
        return true;
    }();
    (void)quiet;
    static CTavikDoc doc;
    // Built on the first input; later ones find the map filled and skip this.
    if (doc.GetPlaceholderMap().empty())
        doc.BuildPlaceholderMap();
    std::string line(reinterpret_cast<const char*>(data), size);
    doc.m_csRunFolder = "/runs/?a?";
    doc.m_csRunID = "?";
    CSampleioNaming::SetInstrumentType(CInstrumentType(size % 3));
    std::string out;
    // A 35-byte line gives type 2 with both flags true; 36 bytes give type 0 and both false.
    doc.ExpandCommand(out, line, 0, size % 5 == 0, size % 7 == 0);
    doc.FillPlaceholders(line, 0, FALSE, FALSE, TRUE);
    return 0;
}
