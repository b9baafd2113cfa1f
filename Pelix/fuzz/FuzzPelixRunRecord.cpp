// FuzzPelixRunRecord.cpp -- the run record of data-set and run-length requests on arbitrary bytes.
#include <pelix/RunRecord.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Zero-filled, so input shorter than a record leaves zeros behind it; longer input is cut at
    // kScanMsgSize.
    std::array<std::byte, kScanMsgSize> wire{};
    std::memcpy(wire.data(), data, size < wire.size() ? size : wire.size());
    SCAN_MSG msg = SCAN_MSG::load(wire);
    RunRecord run = ReadRunRecord(msg);
    // A name must stay below kDataNameMax, and one marked not ok must come back empty.
    if (run.name.size() >= kDataNameMax || (!run.nameOk && !run.name.empty()))
        __builtin_trap();
    // The largest 32-bit signed value must survive the round trip.
    SetRunInterval(msg, 0x7fffffff);
    if (ReadRunRecord(msg).interval != 0x7fffffff)
        __builtin_trap();
    return 0;
}
