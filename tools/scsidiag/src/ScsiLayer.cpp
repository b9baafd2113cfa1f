// ScsiLayer.cpp -- the port, its device list and the four requests, each turned into one result
// code. The packet header is filled and checked by pktcodec, the one owner of its layout.
#include "scsidiag/ScsiLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <pktcodec/PacketHeader.h>
#include <scsi/DeviceList.h>

#include "scsidiag/ResultCode.h"

namespace scsidiag {

namespace {

// Turns requests on one SCSI port into single result numbers: 0 for success, otherwise an error
// code, which request joins with the bit of the operation that failed. busScan and openInstruments
// open the port themselves before they walk the device list, and the later requests go through
// that same port. request checks sizes, fills the packet header on the way out and has the packet
// checked on the way in. m_received then tells how much of the caller's buffer holds a checked
// packet; it is 0 when the transfer or the check failed.
constexpr std::uint8_t kInquiryOp = 0x12, kSendOp = 0x0A, kReceiveOp = 0x08;

scsi::Request makeRequest(std::uint8_t target, std::uint8_t opcode, std::size_t count,
                          std::uint32_t timeoutSeconds)
{
    scsi::Request r;
    r.target = target;
    // The count goes high byte first into bytes 3 and 4, so 512 is sent as 0x02, 0x00. Only 16
    // bits fit, and request checks a packet's size before it gets here.
    r.cdb = {opcode, 0, 0, static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count), 0};
    r.cdbLength = 6;
    r.timeout = std::chrono::seconds(timeoutSeconds);
    return r;
}

std::uint32_t operationBit(Operation operation)
{
    switch (operation) {
    case Operation::Open:
        return op::kOpen;
    case Operation::Inquiry:
        return op::kInquiry;
    case Operation::Send:
        return op::kSend;
    case Operation::Receive:
        return op::kReceive;
    // Other has no bit, so its errors come back as bare codes.
    case Operation::Other:
        break;
    }
    return 0;
}

} // namespace

std::string identification(std::span<const std::byte> inquiry)
{
    if (inquiry.size() <= 8 || inquiry.size() <= 4)
        return {};
    const int additional = std::to_integer<int>(inquiry[4]);
    // Below 3 the difference taken next would be negative and turn into a huge size_t.
    if (additional < 3)
        return {};
    // Byte 4 counts the bytes after itself, so the text from byte 8 on is additional - 3 long. A
    // value of 31 gives 28 characters when the span holds 36 bytes; a shorter span cuts the text.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(additional - 3), inquiry.size() - 8);
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text.push_back(std::to_integer<char>(inquiry[8 + i]));
    return text;
}

bool ScsiLayer::openPort()
{
    // A port already open is kept, even after nextPort has changed the number, so the old one must
    // be closed first.
    if (!m_port)
        m_port = m_opener ? m_opener(m_portNumber) : nullptr;
    return m_port != nullptr;
}

bool ScsiLayer::nextPort()
{
    if (m_portNumber >= kLastPort)
        return false;
    ++m_portNumber;
    return true;
}

std::uint32_t ScsiLayer::request(std::uint8_t target, Operation operation, std::uint32_t timeoutSeconds,
                                 std::span<std::byte> buffer, std::size_t size)
{
    std::uint32_t result = 0;
    if (buffer.empty()) {
        result = code::kNullBuffer;
    } else if (operation == Operation::Inquiry) {
        // inquiry sets its own operation bit; the mask takes it off, and the return at the end
        // adds the bit for every operation alike.
        result = inquiry(target, timeoutSeconds, buffer, size) & code::kMask;
    } else if (operation == Operation::Receive) {
        // Cleared before the checks, so a refused or failed receive cannot leave an older packet's
        // length behind.
        m_received = 0;
        if (size < kMinPacket || size > kMaxReceive || size > buffer.size()) {
            result = code::kBadCount;
        } else if (!m_port) {
            result = code::kCommError;
        } else {
            scsi::Request r = makeRequest(target, kReceiveOp, size, timeoutSeconds);
            r.direction = scsi::Direction::In;
            r.dataIn = buffer.first(size);
            const scsi::Result got = m_port->passThrough(r);
            if (!got.ok()) {
                result = code::kCommError;
            } else {
                // The device may move fewer bytes than asked for, and only those that came are
                // checked.
                const std::span<const std::byte> packet = buffer.first(std::min(got.moved, size));
                switch (pktcodec::checkPacket(packet)) {
                case pktcodec::PacketCheck::Ok:
                    m_received = packet.size();
                    // A packet that passes the check can still carry an error of the target: its
                    // status byte becomes the result, and the length is kept so that the caller
                    // can read the details.
                    result = std::to_integer<std::uint32_t>(packet[pktcodec::hdr::kStat]);
                    break;
                case pktcodec::PacketCheck::Short:
                    // A byte count beyond what came is refused before anything is summed.
                    result = code::kBadCount;
                    break;
                case pktcodec::PacketCheck::BadChecksum:
                    result = code::kBadChecksum;
                    break;
                case pktcodec::PacketCheck::BadMagic:
                    result = code::kBadMagic;
                    break;
                }
            }
        }
    } else if (operation == Operation::Send) {
        if (size < kMinPacket || size > kMaxSend || size > buffer.size()) {
            result = code::kBadCount;
        } else {
            // The header is written into the caller's own buffer; the command byte and the body
            // must already be there.
            const std::span<std::byte> packet = buffer.first(size);
            os::storeLE32(packet, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
            packet[pktcodec::hdr::kStat] = std::byte{0};
            os::storeLE16(packet, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(size - kMinPacket));
            // The number moves on even if the send then fails, so a repeated send goes out under a
            // new one.
            os::storeLE16(packet, pktcodec::hdr::kSeqs, m_sequence++);
            os::storeLE16(packet, pktcodec::hdr::kSeqr, 0);
            os::storeLE32(packet, pktcodec::hdr::kNext, 0);
            // Must follow all the stores above, which change the packet being sealed.
            pktcodec::sealPacket(packet);
            scsi::Request r = makeRequest(target, kSendOp, size, timeoutSeconds);
            r.direction = scsi::Direction::Out;
            r.dataOut = packet;
            if (!m_port || !m_port->passThrough(r).ok())
                result = code::kCommError;
        }
    } else {
        result = code::kBadCmd;
    }
    return result == 0 ? 0 : (result | operationBit(operation));
}

std::uint32_t ScsiLayer::inquiry(std::uint8_t target, std::uint32_t timeoutSeconds,
                                 std::span<std::byte> buffer, std::size_t allocation)
{
    if (buffer.empty())
        return op::kInquiry | code::kNullBuffer;
    if (!m_port)
        return op::kInquiry | code::kCommError;
    scsi::Request r = makeRequest(target, kInquiryOp, 0, timeoutSeconds);
    // The length for this command is put in byte 4 alone, which is why makeRequest was given 0.
    r.cdb[4] = static_cast<std::uint8_t>(allocation);
    r.direction = scsi::Direction::In;
    r.dataIn = buffer.first(std::min(buffer.size(), kInquiryTransfer));
    return m_port->passThrough(r).ok() ? 0 : (op::kInquiry | code::kCommError);
}

std::uint32_t ScsiLayer::sendReceive(std::uint8_t target, std::uint32_t timeoutSeconds, unsigned pauseMs,
                                     std::span<std::byte> send, std::size_t sendSize,
                                     std::span<std::byte> receive, std::size_t receiveSize)
{
    // An empty span skips its half. A failed send returns at once without a receive, and the
    // operation bit in the result shows which half failed.
    if (!send.empty()) {
        const std::uint32_t sent = request(target, Operation::Send, timeoutSeconds, send, sendSize);
        if (sent != 0)
            return sent;
    }
    if (pauseMs != 0)
        os::clock().sleepFor(std::chrono::milliseconds(pauseMs));
    if (!receive.empty())
        return request(target, Operation::Receive, timeoutSeconds, receive, receiveSize);
    return 0;
}

bool ScsiLayer::readDeviceList(std::vector<std::byte>& list, int* error)
{
    list.assign(scsi::kDeviceListSize, std::byte{0});
    // EBADF gives the caller an error number to print when no port is open.
    const int e = m_port ? m_port->deviceList(list) : EBADF;
    if (error)
        *error = e;
    return e == 0;
}

std::uint32_t ScsiLayer::openInstruments(std::vector<InstrumentEntry>& entries)
{
    entries.clear();
    if (!openPort())
        return op::kOpen | code::kOpenFailed;
    std::vector<std::byte> list;
    if (!readDeviceList(list, nullptr))
        return op::kOpen | code::kCommError;
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& record) {
        if (scsi::vendorIs(record.inquiry, "QVTX")) {
            InstrumentEntry entry;
            entry.target = record.targetId;
            std::copy_n(record.inquiry.begin(), std::min(record.inquiry.size(), entry.inquiry.size()),
                        entry.inquiry.begin());
            entries.push_back(entry);
        }
        // Tested after the push, so the walk ends as soon as the list is full.
        return entries.size() < kMaxEntries;
    });
    return entries.empty() ? (op::kOpen | code::kNotFound) : 0;
}

std::uint32_t ScsiLayer::busScan(Io& io, std::optional<FoundInstrument>& found)
{
    found.reset();
    if (!openPort()) {
        io.put("\n SCSI open fail\n");
        return code::kOpenFailed;
    }
    std::vector<std::byte> list;
    int error = 0;
    if (!readDeviceList(list, &error)) {
        io.print("Error reading inquiry data info; error #%d\n", error);
        io.print("%s\n", std::strerror(error));
        return code::kCommError;
    }
    io.print("SCSI Bus Number: %d\n", m_portNumber);
    io.put("  ID  Inquiry Info\n");
    io.put(" --- -----------------------\n");
    bool listed = false;
    bool first = true;
    scsi::walkFirstBus(list, [&](const scsi::DeviceRecord& record) {
        // A first record with id 8 or above counts as an empty bus; once a record has been
        // accepted, higher ids are listed too.
        if (first && record.targetId >= 8)
            return false;
        first = false;
        listed = true;
        io.print("%4d ", record.targetId);
        io.put(identification(record.inquiry));
        io.put("\n");
        // A later match overwrites an earlier one, so of two instruments the last one listed is
        // found.
        if (scsi::vendorIs(record.inquiry, "QVTX"))
            found = FoundInstrument{record.targetId, {record.inquiry.begin(), record.inquiry.end()}};
        return true;
    });
    if (!listed) {
        io.put(" NO DEVICES FOUND ON THIS BUS");
        return code::kNotFound;
    }
    // Says only that devices were listed; whether an instrument is among them is told by found.
    return 0;
}

std::uint32_t report(Io& io, std::uint32_t result)
{
    io.print("SCSI_%s=%s\n", operationText(result), codeText(result));
    return result & code::kMask;
}

} // namespace scsidiag
