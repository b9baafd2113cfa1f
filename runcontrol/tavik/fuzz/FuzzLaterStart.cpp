// FuzzLaterStart.cpp -- any bytes a peer sends the running copy's window class socket, as a later
// start's request: read, answered over a real socket, and the command line it offers split and
// parsed. Only a request to come forward is answered yes; an offered command line reads back to
// the same bytes; the socket answers the next peer whatever came before.
#include <tavikcore/TavikCommandLine.h>

#include <os/CommandLine.h>
#include <os/InstanceSocket.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

struct Listener {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tavik-later-start-" + std::to_string(::getpid()));
    std::filesystem::path path = dir / "TavikClass";
    os::InstanceSocket socket;
    Listener()
    {
        std::filesystem::create_directories(dir);
        if (!socket.Listen(path, [](std::string_view message) {
                return tavik::acceptsLaterStart(tavik::readLaterStartRequest(message));
            }))
            std::abort();
    }
    ~Listener()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Listener listener;
    const std::string_view message(reinterpret_cast<const char*>(data), size);

    const tavik::LaterStartRequest request = tavik::readLaterStartRequest(message);
    if (request.kind != tavik::LaterStartRequest::kUnknown &&
        tavik::encodeLaterStartRequest(request) != message)
        std::abort();
    if (request.kind == tavik::LaterStartRequest::kOpen)
        (void)tavik::parseTavikCommandLine(os::splitCommandLine(request.commandLine));

    // An empty record may never arrive as one: the socket then gives up on that peer in time, and
    // one too long is not sent.
    const std::optional<bool> answer = os::InstanceSocket::Send(listener.path, message, 2000);
    const bool expected =
        size > 0 && size <= os::InstanceSocket::kMaxMessage && tavik::acceptsLaterStart(request);
    if (!answer || *answer != expected)
        std::abort();
    return 0;
}
