// FuzzScsidiagPacket.cpp -- every reply decoder of the console (status, answers, uploads, port
// reads, link tests) fed a hostile packet as the target's every answer.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <os/Clock.h>
#include <scsi/DeviceList.h>
#include <scsi/Port.h>
#include <scsidiag/Scsidiag.h>
#include <testkit/InstantClock.h>

namespace {

class HostileTarget final : public scsi::Target {
public:
    explicit HostileTarget(std::vector<std::byte> reply) : m_reply(std::move(reply)) { }
    std::vector<std::byte> deviceList() override
    {
        std::vector<std::byte> inquiry(64);
        inquiry[4] = std::byte{59};
        std::memcpy(inquiry.data() + 8, "QVTX", 4);
        const scsi::Device devices[] = {{4, 0, true, inquiry}};
        return scsi::buildDeviceList(devices);
    }
    scsi::Result execute(const scsi::Request& r) override
    {
        if (r.direction == scsi::Direction::Out)
            return {0, 0, r.dataOut.size()};
        // A target that answers for ever would keep an upload going for ever: after a hundred
        // answers (enough for every loop to go round many times) it falls silent, which ends
        // every loop and keeps the target at hundreds of inputs a second.
        if (r.cdb[0] == 0x08 && ++m_answers > 100)
            return {ETIMEDOUT};
        const std::size_t n = std::min(m_reply.size(), r.dataIn.size());
        if (n > 0)
            std::memcpy(r.dataIn.data(), m_reply.data(), n);
        return {0, 0, n};
    }
    void busReset() override { }

private:
    std::vector<std::byte> m_reply;
    int m_answers = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static testkit::InstantClock clock; // the pauses between polls pass at once, not in microseconds
    static const bool rooted = [] {
        // The uploaded file lands under a root of its own, one per user, reused by every run.
        const auto folder =
            std::filesystem::temp_directory_path() / ("fuzz-scsidiag-" + std::to_string(::getuid()));
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        return !ec && ::setenv("CORVEX_ROOT", folder.c_str(), 1) == 0;
    }();
    (void)rooted;
    os::setClock(&clock);
    std::vector<std::byte> reply(size);
    if (size)
        std::memcpy(reply.data(), data, size);
    HostileTarget target(reply);
    // Keys: receive, port read, a DOS line, the instrument commands that read replies, the link
    // tests that check them, the board menus' read-outs, the interface board's failure and sensor displays, the system tests, the stop of a scan, a macro, and last an upload.
    scsidiag::ScriptConsole console("rp\n\n\n\nf1\nexit\n"
                                    "ia\n8\n9\nc\n12\n11\np\n4\n\n2\n2\n3\n5\n7\n1\n4\n"
                                    "51\n5\n6\n6\n255\n52\n3\n4\n22\n255\n55\n5\n6\n7\n255\n7\n255\n"
                                    "53\n3\n31\n32\n34\n35\n255\n10\n3\n255\nf\n16\n1\n99\n99\nnx");
    scsidiag::Scsidiag program(console, [&](int) { return scsi::makeInProcessPort(target); });
    program.settings().target = 4;
    program.layer().openPort();
    try {
        program.commandLoop();
    } catch (const scsidiag::ProgramEnd&) { }
    os::setClock(nullptr);
    return 0;
}
