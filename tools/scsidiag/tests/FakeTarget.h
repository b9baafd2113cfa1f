// FakeTarget.h -- a target for the tests that keeps every packet sent and answers each RECEIVE with
// the next packet a test queued (or with what a rule makes of the last packet sent).
#pragma once

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/DeviceList.h>
#include <scsi/Port.h>

namespace scsidiagtest {

using Bytes = std::vector<std::byte>;

inline Bytes inquiryData(const std::string& vendorAndProduct)
{
    Bytes d(64);
    d[4] = std::byte{59};
    std::memcpy(d.data() + 8, vendorAndProduct.data(), std::min<std::size_t>(vendorAndProduct.size(), 56));
    return d;
}

/// A packet as a target sends it: magic, command, status, count and body, sealed.
inline Bytes packet(std::uint8_t cmd, std::uint8_t stat, const Bytes& body = {})
{
    Bytes p(24 + body.size());
    os::storeLE32(p, 0, pktcodec::kPacketMagic);
    p[4] = std::byte{cmd};
    p[5] = std::byte{stat};
    os::storeLE16(p, 6, static_cast<std::uint16_t>(body.size()));
    std::copy(body.begin(), body.end(), p.begin() + 24);
    pktcodec::sealPacket(p);
    return p;
}

class FakeTarget final : public scsi::Target {
public:
    std::vector<scsi::Device> devices{{4, 0, true, inquiryData("QVTX    SCAN CONTROLLER")}};
    std::vector<Bytes> sent;
    std::vector<std::chrono::seconds> timeouts; ///< of each packet sent
    std::deque<Bytes> replies;
    /// When set, answers a RECEIVE that finds no queued reply from the last packet sent.
    std::function<Bytes(const Bytes& request)> echo;
    int requests = 0;
    int inquiryAllocation = -1; ///< the last INQUIRY's allocation length
    std::size_t inquiryTransfer = 0; ///< and the bytes it asked to move

    std::vector<std::byte> deviceList() override { return scsi::buildDeviceList(devices); }
    scsi::Result execute(const scsi::Request& r) override
    {
        ++requests;
        if (r.cdb[0] == 0x12) {
            inquiryAllocation = r.cdb[4];
            inquiryTransfer = r.dataIn.size();
            const Bytes d = devices.front().inquiry;
            const std::size_t n = std::min(d.size(), r.dataIn.size());
            std::memcpy(r.dataIn.data(), d.data(), n);
            return {0, 0, n};
        }
        if (r.direction == scsi::Direction::Out) {
            sent.emplace_back(r.dataOut.begin(), r.dataOut.end());
            timeouts.push_back(r.timeout);
            return {0, 0, r.dataOut.size()};
        }
        Bytes reply;
        if (!replies.empty()) {
            reply = std::move(replies.front());
            replies.pop_front();
        } else if (echo && !sent.empty()) {
            reply = echo(sent.back());
        } else {
            return {ETIMEDOUT};
        }
        const std::size_t n = std::min(reply.size(), r.dataIn.size());
        std::memcpy(r.dataIn.data(), reply.data(), n);
        return {0, 0, n};
    }
    void busReset() override { }
};

} // namespace scsidiagtest
