// ScsiLayer.h -- the program's one door to the instrument: a SCSI port, its device list, and the
// INQUIRY, SEND, RECEIVE and OPEN requests, each answered with one result code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <scsi/Port.h>

#include "scsidiag/Console.h"

namespace scsidiag {

/// Opens port n, or null when nothing serves it.
using PortOpener = std::function<std::unique_ptr<scsi::Port>(int port)>;

constexpr std::size_t kInquiryTransfer = 64;
constexpr std::size_t kMinPacket = 24;
constexpr std::size_t kMaxReceive = 32792; ///< header and 32768 body bytes
constexpr std::size_t kMaxSend = 65530;
constexpr int kLastPort = 8;
constexpr std::size_t kMaxEntries = 8;

enum class Operation { Open, Inquiry, Send, Receive, Other };

/// A device the OPEN request found: its target id and the first 64 bytes of its inquiry data.
struct InstrumentEntry {
    std::uint32_t target = 0;
    std::array<std::byte, kInquiryTransfer> inquiry{};
};

/// What the bus scan found: the last instrument listed.
struct FoundInstrument {
    std::uint8_t target = 0;
    std::vector<std::byte> inquiry;
};

/// The identification text of inquiry data: from byte 8, (additional length - 3) bytes, cut to
/// the data present.
std::string identification(std::span<const std::byte> inquiry);

class ScsiLayer {
public:
    explicit ScsiLayer(PortOpener opener) : m_opener(std::move(opener)) { }

    bool openPort();
    void closePort() { m_port.reset(); }
    /// Moves to the next port while ports 0 to 8 are not used up.
    bool nextPort();
    int portNumber() const { return m_portNumber; }
    bool isOpen() const { return m_port != nullptr; }

    /// One request on `target`. SEND fills the packet's transport fields and seals it; RECEIVE
    /// checks the packet (byte count, then sum, then magic) and gives its status. `size` bytes of
    /// `buffer` take part; an empty buffer gives the null-buffer code.
    std::uint32_t request(std::uint8_t target, Operation operation, std::uint32_t timeoutSeconds,
                          std::span<std::byte> buffer, std::size_t size);
    /// INQUIRY with `allocation` in the command block; 64 bytes move whatever it asks.
    std::uint32_t inquiry(std::uint8_t target, std::uint32_t timeoutSeconds, std::span<std::byte> buffer,
                          std::size_t allocation);
    /// SEND (when `send` is not empty), a pause, then RECEIVE (when `receive` is not empty).
    std::uint32_t sendReceive(std::uint8_t target, std::uint32_t timeoutSeconds, unsigned pauseMs,
                              std::span<std::byte> send, std::size_t sendSize, std::span<std::byte> receive,
                              std::size_t receiveSize);
    /// The OPEN request: instrument entries of the first bus, at most 8.
    std::uint32_t openInstruments(std::vector<InstrumentEntry>& entries);
    /// Lists the first bus of the port; 0 when a device was listed.
    std::uint32_t busScan(Io& io, std::optional<FoundInstrument>& found);

    /// Bytes of the last RECEIVE that passed its checks (0 after a failed one).
    std::size_t received() const { return m_received; }

private:
    bool readDeviceList(std::vector<std::byte>& list, int* error);

    PortOpener m_opener;
    std::unique_ptr<scsi::Port> m_port;
    int m_portNumber = 0;
    std::uint16_t m_sequence = 0;
    std::size_t m_received = 0;
};

/// Prints "SCSI_%s=%s\n" for the result and returns its code.
std::uint32_t report(Io& io, std::uint32_t result);

} // namespace scsidiag
