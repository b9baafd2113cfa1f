// FuzzLastRunRecord.cpp -- any text as the Preferences.ini file that holds a last-run record and
// the buffer offset, read on a four-pass instrument.
#include "../tests/PlatformBoxes.h"

#include <tavikcore/LastRunRecord.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/CapNaming.h>
#include <testkit/MemoryFile.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        routeBoxesToPlatform();
        CSampleioNaming::SetInstrumentType(kInstrument96On384);
        return true;
    }();
    (void)quiet;
    testkit::MemoryFile file("Preferences.ini", std::as_bytes(std::span(data, size)));
    CTavikDoc doc;
    CLastRunRecord record;
    record.Init("Sequencing", &doc);
    record.m_csFile = file.path();
    record.ReadOffset();
    record.Read();
    record.IsComplete();
    record.IsFinished("P", "R");
    return 0;
}
