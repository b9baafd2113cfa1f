// FuzzMacroScript.cpp -- an arbitrary step script parsed and executed on the dry-run and listing
// ids (no instrument), and its lines through the first-pass and last-pass clauses.
#include "../tests/PlatformBoxes.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/CapNaming.h>
#include <testkit/MemoryFile.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace {
const char* kRequired[] = {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                           "Store Capillaries",      "Replace Capillaries",    "Focus Capillaries"};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        routeBoxesToPlatform();
        return true;
    }();
    (void)quiet;
    const std::string script(reinterpret_cast<const char*>(data), size);
    for (bool first : {false, true})
        for (bool last : {false, true}) {
            std::string line = script;
            ApplyStepConditions(line, first, last);
        }
    CSampleioNaming::SetInstrumentType(size % 2 ? kInstrument384 : kInstrument96);
    std::string protocols = "[Applications]\nSeq\ts\n[Seq Protocols]\nN/A\t2000000\n";
    std::string macros = "[Sleep After Run]\nTMPR 25\n[Abort: Sleep After Run]\nhv 0\n";
    std::string instructions;
    for (const char* name : kRequired) {
        protocols += std::string(name) + "\t0000000\n";
        macros += "[" + std::string(name) + "]\nuser\n[Abort: " + name + "]\nhv 0\n";
        instructions += "[" + std::string(name) + "]\ntext\n";
    }
    protocols += "Run\t0000001\n";
    macros += "[Abort: Run]\n" + script + "\n[Run]\n" + script + "\n";
    instructions += "[Run]\ntext\n";
    auto bytes = [](const std::string& s) { return std::as_bytes(std::span(s.data(), s.size())); };
    testkit::MemoryFile p("Protocols.ini", bytes(protocols));
    testkit::MemoryFile m("Macro.ini", bytes(macros));
    testkit::MemoryFile i("instructions.ini", bytes(instructions));
    CMacrosAndApps tables("");
    tables.m_csProtocolsFile = p.path();
    tables.m_csMacroFile = m.path();
    tables.m_csInstructionsFile = i.path();
    if (!tables.LoadProtocols() || !tables.LoadMacros())
        return 0;
    tables.SetCurrentApplication(0);
    CTavikDoc doc;
    doc.BuildPlaceholderMap();
    CEventInOut::SetDocument(&doc);
    const int run = CMacrosAndApps::GetProtocolCount() - 1;
    std::vector<CTavikDoc::CommandPair> listing;
    doc.GetProtocolCommands(run, 0, listing, FALSE);
    CEventInOut::BeginCheck();
    // An answer that moves nothing (the same event, no further command sent: one waiting for the
    // operator after a message) is answered the same way every time, so twice in a row ends the run
    // instead of repeating it to the cap.
    if (CEventSendNew::Create(CEventInOut::kCheckId, 0, 0, run)->Start()) {
        int still = 0;
        for (int n = 0; n < 10000 && still < 2; ++n) {
            const CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kCheckId);
            if (!event)
                break;
            const int sent = event->GetCommandsSent();
            CEventInOut::DeliverCommandDone(CEventInOut::kCheckId);
            const CEventInOut* after = CEventInOut::FindEvent(CEventInOut::kCheckId);
            still = after == event && after->GetCommandsSent() == sent ? still + 1 : 0;
        }
    }
    CEventInOut::EndCheck();
    CEventInOut::DeleteAllEvents();
    CEventInOut::SetDocument(nullptr);
    return 0;
}
