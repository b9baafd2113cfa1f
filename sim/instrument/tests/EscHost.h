// EscHost.h -- a small host for the tests: seals and sends packets, receives and checks them.
#pragma once

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/Port.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace esctest {

using Bytes = std::vector<std::byte>;

// Builds packets for the simulated instrument and carries them over a SCSI port. The two builders
// lay out the command and its data but leave magic, count, sequence number and sum at zero;
// Host::send fills those in. Host::sendRaw sends the bytes as they are, which lets a test send a
// packet with a bad sum.
inline Bytes instrumentPacket(std::uint16_t code, std::uint16_t node, const Bytes& data = {},
                              std::uint32_t host = 0)
{
    Bytes p(32 + data.size());
    p[4] = std::byte{0x80};
    os::storeLE32(p, 20, host);
    os::storeLE16(p, 24, code);
    os::storeLE16(p, 26, node);
    os::storeLE16(p, 30, static_cast<std::uint16_t>(data.size()));
    std::copy(data.begin(), data.end(), p.begin() + 32);
    return p;
}

inline Bytes targetPacket(std::uint8_t cmd, const Bytes& body = {})
{
    Bytes p(24 + body.size());
    p[4] = std::byte{cmd};
    std::copy(body.begin(), body.end(), p.begin() + 24);
    return p;
}

/// A file i/o body: subcommand, handle, data (its length rounded up to whole words).
inline Bytes fileBody(std::uint8_t sub, std::uint16_t handle, const Bytes& data = {}, std::uint16_t asked = 0)
{
    // Rounds up to a multiple of four: 1 byte becomes 4, 512 stays 512. The added bytes are zero,
    // and the length field holds the rounded size.
    const std::size_t rounded = (data.size() + 3) & ~std::size_t{3};
    Bytes b(12 + rounded);
    b[0] = std::byte{sub};
    os::storeLE16(b, 2, handle);
    os::storeLE16(b, 8, static_cast<std::uint16_t>(rounded));
    os::storeLE16(b, 10, asked);
    std::copy(data.begin(), data.end(), b.begin() + 12);
    return b;
}

inline Bytes textBytes(const std::string& text, bool terminated = true)
{
    Bytes b;
    for (char c : text)
        b.push_back(static_cast<std::byte>(c));
    if (terminated)
        b.push_back(std::byte{0});
    return b;
}

// Keeps a reference to the port, which must outlive it. The sequence number starts at 0 for each
// Host and wraps after 65535.
class Host {
public:
    explicit Host(scsi::Port& port, std::uint8_t target = 4) : m_port(port), m_target(target) { }

    // Takes a copy because it writes into the header. The packet must hold at least the 24 header
    // bytes, or the count would wrap; sealing follows the last change.
    scsi::Result send(Bytes packet)
    {
        os::storeLE32(packet, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
        os::storeLE16(packet, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(packet.size() - 24));
        os::storeLE16(packet, pktcodec::hdr::kSeqs, m_seqs++);
        pktcodec::sealPacket(packet);
        return sendRaw(packet);
    }

    scsi::Result sendRaw(const Bytes& packet)
    {
        scsi::Request r;
        r.target = m_target;
        // The length goes high byte first into bytes 3 and 4: 1068 becomes 4 and 44.
        r.cdb = {0x0A, 0, 0, static_cast<std::uint8_t>(packet.size() >> 8),
                 static_cast<std::uint8_t>(packet.size())};
        r.direction = scsi::Direction::Out;
        r.dataOut = packet;
        return m_port.passThrough(r);
    }

    /// One RECEIVE of up to `size` bytes; the packet (cut to what moved) or empty on failure.
    Bytes receive(scsi::Result* result = nullptr, std::chrono::seconds timeout = std::chrono::seconds(23),
                  std::size_t size = 29024)
    {
        Bytes room(size);
        scsi::Request r;
        r.target = m_target;
        r.cdb = {0x08, 0, 0, static_cast<std::uint8_t>(size >> 8), static_cast<std::uint8_t>(size)};
        r.dataIn = room;
        r.timeout = timeout;
        const scsi::Result got = m_port.passThrough(r);
        // Handed over before the failure check, so a caller that gets an empty packet can still
        // see the error.
        if (result)
            *result = got;
        if (!got.ok())
            return {};
        room.resize(got.moved);
        return room;
    }

    // The allocation length and the buffer size are separate, so a test can ask for more than it
    // has room for.
    scsi::Result inquiry(Bytes& out, std::uint8_t allocation = 64, std::size_t room = 64)
    {
        out.assign(room, std::byte{0});
        scsi::Request r;
        r.target = m_target;
        r.cdb = {0x12, 0, 0, 0, allocation};
        r.dataIn = out;
        return m_port.passThrough(r);
    }

private:
    scsi::Port& m_port;
    std::uint8_t m_target;
    std::uint16_t m_seqs = 0;
};

inline std::string textAt(const Bytes& b, std::size_t at, std::size_t n)
{
    std::string s;
    for (std::size_t i = at; i < at + n && i < b.size(); ++i)
        s.push_back(std::to_integer<char>(b[i]));
    return s;
}

} // namespace esctest
