// FuzzMorvelRecords.cpp -- host records, node error words and scan strokes from arbitrary bytes
// through the monitor's decoders, the node dialogs' readouts and its scan line assembly.
#include <morvel/CurrentMonitor.h>
#include <morvel/NodeErrors.h>
#include <morvel/NodeStatus.h>
#include <morvel/Readback.h>
#include <morvel/ScanLine.h>

#include <hoststate/ZQStatus.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HOST_STATUS host;
    std::memcpy(host.bytes, data, std::min(size, kHostStatusSize));
    (void)morvel::ReadbackTexts(host);
    (void)morvel::HostBarTextsOf(host);
    (void)morvel::AllNodeStatusFields(host);
    for (int node = 0; node < morvel::kNodeCount; ++node)
        (void)morvel::NodeStatusRow(host, static_cast<morvel::NodeIndex>(node));
    (void)morvel::AcquisitionNodeFields(host, morvel::kNodeAdaq);
    (void)morvel::AcquisitionNodeFields(host, morvel::kNodePDio);
    (void)morvel::HighVoltageNodeFields(host, 0.5f);
    (void)morvel::InterfaceNodeFields(host);
    (void)morvel::InterfaceIndicators(host);
    (void)morvel::ScanNodeFields(host);
    (void)morvel::TemperatureNodeFields(host);
    if (size >= 2) {
        const auto word = static_cast<std::uint16_t>(data[0] | data[1] << 8);
        for (int kind = 0; kind <= static_cast<int>(morvel::NodeKind::CurrentMonitor); ++kind)
            (void)morvel::NodeErrorText(static_cast<morvel::NodeKind>(kind), word);
    }
    // The input as one stroke record of its own length, then as the reverse twin of itself, so
    // both the hold and the line building run on hostile lengths and directions.
    morvel::ScanLineAssembler assembler;
    if (size > 0)
        assembler.SetFixedScale(data[0] & 1);
    std::span<const std::byte> record(reinterpret_cast<const std::byte*>(data), size);
    (void)morvel::ReadCurrents(record);
    assembler.Take(record);
    if (size > 74) {
        std::vector<std::byte> twin(record.begin(), record.end());
        twin[74] = twin[74] == std::byte{'F'} ? std::byte{'R'} : std::byte{'F'};
        assembler.Take(twin);
    }
    return 0;
}
