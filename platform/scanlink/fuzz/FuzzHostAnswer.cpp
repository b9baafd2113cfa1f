// FuzzHostAnswer.cpp -- any host record translates, and any node and code give texts, without
// reading outside the record.
#include <scanlink/HostAnswer.h>
#include <scanlink/NodeErrors.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HOST_STATUS host;
    std::copy_n(data, std::min(size, kHostStatusSize), host.bytes);
    HostAnswer a = TranslateHostRecord(host, size % 2 == 0);
    (void)HostRefusesScripts(host);
    std::string text;
    std::vector<std::string> lines;
    CNodeErrors().GetString(a.node, static_cast<std::uint16_t>(a.nodeCode), &text, lines);
    return 0;
}
