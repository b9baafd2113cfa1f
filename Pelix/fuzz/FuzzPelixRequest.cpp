// FuzzPelixRequest.cpp -- request processing of the pipe server on arbitrary records.
#include <pelix/PelixIPC.h>
#include <pelix/PelixTasks.h>

#include <scanlink/ScanMsg.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        // Traces of ignored ids would flood the fuzzer's output.
        std::freopen("/dev/null", "w", stdout);
        Tasks().scl.Init();
        Tasks().multiCast.Init();
        return true;
    }();
    (void)ready;
    std::array<std::byte, kScanMsgSize> wire{};
    std::memcpy(wire.data(), data, size < wire.size() ? size : wire.size());
    SCAN_MSG msg = SCAN_MSG::load(wire);
    Tasks().ipc->ProcessRequest(msg);
    if (msg.status != kScanMsgAccepted && msg.status != kScanMsgIgnored)
        __builtin_trap();
    // Hand-overs are freed with their messages, as their tasks would free them.
    QMSG queued;
    while (Tasks().scl.RequestQueue()->Dequeue(queued, 0)) {
        const SCAN_MSG* request = queued.Get<SCAN_MSG>();
        if (!request || ScanMsgText(*request).size() > kScanMsgPayloadSize)
            __builtin_trap();
    }
    while (Tasks().multiCast.Queue()->Dequeue(queued, 0)) { }
    return 0;
}
