// Port.h -- the SCSI ports of the PC as the suite sees them: the device list of a port and one
// pass-through transfer to a target on it. A port is served by a Target: the simulated instrument
// over a local socket, or an object in the same process for tests.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace scsi {

constexpr int kPortCount = 10; ///< ports "Scsi0:" to "Scsi9:"
constexpr std::size_t kMaxCdb = 16;
constexpr std::size_t kDeviceListSize = 2048; ///< the buffer the device-list call fills
constexpr std::size_t kMaxTransfer = 65535; ///< the largest count a 6-byte command block can carry

enum class Direction : std::uint8_t { Out = 0, In = 1 };

/// One pass-through transfer.
struct Request {
    std::uint8_t target = 0;
    std::array<std::uint8_t, kMaxCdb> cdb{};
    std::size_t cdbLength = 6;
    Direction direction = Direction::In;
    std::span<const std::byte> dataOut; ///< the bytes written (Direction::Out)
    std::span<std::byte> dataIn; ///< room for the bytes read (Direction::In)
    std::chrono::seconds timeout{20}; ///< on the process clock
};

/// What a transfer did. `error` is 0 when the driver carried the request out, else an errno
/// value: ETIMEDOUT (nothing to read within the time-out), EIO (the target did not respond),
/// EINVAL (a bad request: command block over 16 bytes, transfer too large), EBADF (the port is
/// closed), ECONNABORTED (the port was closed while the transfer waited), ECONNRESET (the
/// instrument went away).
struct Result {
    int error = 0;
    std::uint8_t scsiStatus = 0; ///< the target's SCSI status when error is 0
    std::size_t moved = 0; ///< bytes moved
    bool ok() const { return error == 0 && scsiStatus == 0; }
};

/// The SCSI status a target gives for a command it refuses.
constexpr std::uint8_t kCheckCondition = 0x02;

/// An open port. Calls may come from several threads; transfers are carried out one at a time.
class Port {
public:
    virtual ~Port() = default;
    /// Fills `list` with the device list of the port's buses (the adapter's layout, DeviceList.h);
    /// 0 or an errno value.
    virtual int deviceList(std::span<std::byte> list) = 0;
    virtual Result passThrough(const Request& request) = 0;
    /// Closes the port: a transfer waiting in another thread ends at once with ECONNABORTED and
    /// later calls fail with EBADF.
    virtual void close() = 0;
};

/// The device side of a port: what answers the host.
class Target {
public:
    virtual ~Target() = default;
    /// The device list in the adapter's layout, at most kDeviceListSize bytes.
    virtual std::vector<std::byte> deviceList() = 0;
    /// Carries out one checked request (command block of at most 16 bytes, buffers within
    /// kMaxTransfer). It may wait on the process clock, up to the request's time-out.
    virtual Result execute(const Request& request) = 0;
    /// The host went away or closed the port: waits in execute end at once and the transfers the
    /// host had not collected are dropped (a bus reset).
    virtual void busReset() = 0;
};

/// The socket of port n: run/scsi/Scsi<n> under the root folder.
std::filesystem::path portSocketPath(int port);
/// The port number of a device name such as "Scsi3:" or "\\.\Scsi3:".
std::optional<int> portNumber(std::string_view deviceName);
/// Opens port n (0 to 9). Null, with the errno value in *error, when the number is out of range
/// (EINVAL) or nothing serves the port (ENOENT, ECONNREFUSED).
std::unique_ptr<Port> openPort(int port, int* error = nullptr);
/// A port served by `target` in this process; the target must outlive the port.
std::unique_ptr<Port> makeInProcessPort(Target& target);

/// 0 when the request may go to a target, else EINVAL.
int checkRequest(const Request& request);

} // namespace scsi
