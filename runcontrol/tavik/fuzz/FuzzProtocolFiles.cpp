// FuzzProtocolFiles.cpp -- one input split into Protocols.ini, Macro.ini and instructions.ini (at
// the first two NUL bytes), loaded into the protocol tables with their conditional clauses.
#include "../tests/PlatformBoxes.h"

#include <tavikcore/Conditional.h>
#include <tavikcore/MacrosAndApps.h>

#include <sampleio/CapNaming.h>
#include <testkit/MemoryFile.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Feeds one input through the three table loaders, walks the macro ranges they produced, then runs
// the clause resolver on the raw macro part. A rejected file is a normal outcome; a macro range
// that does not end in NUL traps.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initializer installs the handlers once per process, not once per input.
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        routeBoxesToPlatform();
        return true;
    }();
    (void)quiet;
    std::string input(reinterpret_cast<const char*>(data), size);
    std::string parts[3];
    std::size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        // The third part takes the rest, further NULs included. For "A\0B" the parts are "A", "B"
        // and empty.
        std::size_t end = i < 2 ? input.find('\0', start) : std::string::npos;
        parts[i] = input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    CSampleioNaming::SetInstrumentType(size % 2 ? kInstrument384 : kInstrument96);
    auto bytes = [](const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); };
    testkit::MemoryFile protocols("Protocols.ini", bytes(parts[0]));
    testkit::MemoryFile macros("Macro.ini", bytes(parts[1]));
    testkit::MemoryFile instructions("instructions.ini", bytes(parts[2]));
    CMacrosAndApps tables("");
    tables.m_csProtocolsFile = protocols.path();
    tables.m_csMacroFile = macros.path();
    tables.m_csInstructionsFile = instructions.path();
    if (tables.LoadProtocols() && tables.LoadMacros() && tables.LoadInstructions()) {
        for (int a = 0; a < tables.GetApplicationCount(); ++a) {
            tables.SetCurrentApplication(a);
            // The index equal to the count is asked too, and step 0 even of a protocol without
            // steps, so the getters must cope with both.
            for (int p = 0; p <= CMacrosAndApps::GetProtocolCount(); ++p)
                for (int s = 0; s < CMacrosAndApps::GetStepCount(p) || s == 0; ++s) {
                    const char* b = CMacrosAndApps::GetMacroStart(p, TRUE, s);
                    const char* e = CMacrosAndApps::GetMacroEnd(p, TRUE, s);
                    // The end is exclusive; null and empty ranges pass.
                    if (b && e > b && e[-1] != '\0')
                        __builtin_trap();
                }
        }
    }
    // The clause resolver on the raw input too, with both conditions.
    std::string text = parts[1];
    // Runs even when loading failed. Size 3 gives the 384 instrument with a true condition, size 4
    // the 96 with a false one.
    tavik::applyConditional(text, "#384", size % 3 == 0);
    return 0;
}
