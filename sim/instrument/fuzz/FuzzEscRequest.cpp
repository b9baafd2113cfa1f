// FuzzEscRequest.cpp -- the simulated scan controller's request handler on arbitrary port messages:
// every message is decoded as the port server decodes it and carried out, and what the target
// answers is received; nothing may read outside the packets.
#include <siminstrument/EscInstrument.h>

#include <os/Clock.h>

#include <cstdint>
#include <vector>

#include <scsi/Wire.h>

namespace {

siminstrument::EscInstrument& instrument()
{
    static os::ManualClock clock;
    static siminstrument::EscInstrument* esc = [] {
        os::setClock(&clock);
        siminstrument::EscConfig c;
        c.content.lines = 50;
        return new siminstrument::EscInstrument(c);
    }();
    return *esc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    siminstrument::EscInstrument& esc = instrument();
    std::vector<std::byte> message(size);
    for (std::size_t i = 0; i < size; ++i)
        message[i] = static_cast<std::byte>(data[i]);
    auto decoded = scsi::wire::decodeRequest(message);
    if (!decoded || scsi::checkRequest(decoded->request) != 0)
        return 0;
    std::vector<std::byte> in(decoded->request.direction == scsi::Direction::In ? decoded->readSize : 0);
    decoded->request.dataIn = in;
    decoded->request.timeout = std::chrono::seconds(0);
    esc.execute(decoded->request);
    // Collect what the request made the target queue.
    std::vector<std::byte> room(29024);
    scsi::Request receive;
    receive.target = decoded->request.target;
    receive.cdb = {0x08, 0, 0, 0x71, 0x60};
    receive.dataIn = room;
    receive.timeout = std::chrono::seconds(0);
    for (int i = 0; i < 4 && esc.execute(receive).ok(); ++i) { }
    esc.busReset();
    return 0;
}
