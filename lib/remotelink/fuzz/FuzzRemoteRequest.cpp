// FuzzRemoteRequest.cpp -- remote requests from the fuzzer's bytes: the decoder must refuse what
// does not fit, read nothing outside the body, and what it accepts must encode back to the same
// bytes and pass through the command operation's slots without a leak or a stray write.
#include <remotelink/TavikRemoteBase.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

class Probe : public CTavikRemoteBase {
public:
    HRESULT ExecuteCommand(void*, int* kind, int* command, int capacity, int* count, BSTR* strings) override
    {
        *kind = 0;
        const int passed = *count;
        *count = 0;
        if (command[0] == 4) {
            // Fill every slot offered, replacing what the caller put there.
            for (int i = 0; i < capacity; ++i) {
                SysFreeString(strings[i]);
                strings[i] = com::toBstr("name");
            }
            *count = capacity;
            return 0;
        }
        m_csErrorText = passed > 0 ? com::fromBstr(strings[0]) : std::string("Internal error");
        return static_cast<HRESULT>(0x80040206u);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    remotelink::RemoteRequest request;
    if (!remotelink::decodeRequest({data, size}, &request, nullptr))
        return 0;
    const std::vector<std::uint8_t> again = remotelink::encodeRequest(request);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data))
        std::abort();
    Probe probe;
    const remotelink::RemoteReply reply = probe.Serve(request);
    remotelink::RemoteReply back;
    if (!remotelink::decodeReply(remotelink::encodeReply(reply), &back, nullptr))
        std::abort();
    return 0;
}
