// FuzzPelixAnswer.cpp -- the SCL task's reading of instrument answers and MultiCast's decoding of
// node and status packets, on arbitrary packets.
#include <pelix/PelixTasks.h>

#include <capscan/Irsp.h>
#include <hoststate/ZQStatus.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <algorithm>

namespace {
void initTasks()
{
    Tasks().scl.Init();
    Tasks().multiCast.Init();
    Tasks().proc.Init();
    Tasks().test.Init();
    Tasks().watchDog.Init();
}

// Release frees every record a hand-over left in the queues, as the tasks would.
void releaseTasks()
{
    Tasks().scl.Release();
    Tasks().multiCast.Release();
    Tasks().proc.Release();
    Tasks().test.Release();
    Tasks().watchDog.Release();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        // Traces of every odd answer would flood the fuzzer's output; what the answers store
        // (identifier, template) goes to a root folder of its own.
        std::freopen("/dev/null", "w", stdout);
        static char root[] = "/tmp/corvex-fuzz-answer-XXXXXX";
        if (::mkdtemp(root)) {
            ::setenv("CORVEX_ROOT", root, 1);
            std::atexit([] {
                std::error_code error;
                std::filesystem::remove_all(root, error);
            });
        }
        return true;
    }();
    (void)ready;
    initTasks();
    // The first byte picks the message MultiCast gets; the rest is the packet, zero-padded as a
    // receive buffer is.
    static const MSGID kIds[] = {kMsgInquiry, kMsgNodeStatusAll, kMsgShowPacket, kMsgNodePacket,
                                 kMsgNodeErrorPacket};
    const MSGID id = size ? kIds[data[0] % 5] : kMsgNodePacket;
    std::unique_ptr<IRSP_TYPE> packet = NewPacket();
    if (size > 1)
        std::memcpy(packet->bytes, data + 1, std::min(size - 1, sizeof packet->bytes));

    HOST_STATUS host;
    MultiCast multiCast(Tasks().LinksForMultiCast());
    QMSG msg(id, std::make_unique<IRSP_TYPE>(*packet), size > 2 ? data[2] % 12 : 0, 4, 0);
    multiCast.HandleOn(host, msg);

    Tasks().scl.HandleResponse(packet, 0, 4, 0); // takes the packet when it hands it on
    releaseTasks();
    return 0;
}
