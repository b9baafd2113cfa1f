// ZQStatus.h -- the status database: host and instrument status shared with monitoring programs.
#pragma once

#include <os/NamedObjects.h>

#include <cstddef>
#include <cstdint>
#include <span>

/// Sizes of the records the database keeps.
inline constexpr std::size_t kHostStatusSize = 884;
inline constexpr std::size_t kInstStatusSize = 29024;
inline constexpr std::size_t kOnLineSection0Size = 96 * 632;
inline constexpr std::size_t kOnLineSection1Size = 96 * 256;

/// Offsets of the records inside the named mapping "~$PelixStatusDB" (docs/hoststate.md).
inline constexpr std::size_t kHostStatusOffset = 0;
inline constexpr std::size_t kInstStatusOffset = 1024;
inline constexpr std::size_t kOnLineSection0Offset = kInstStatusOffset + kInstStatusSize;
inline constexpr std::size_t kOnLineSection1Offset = kOnLineSection0Offset + kOnLineSection0Size;
/// The version count of the host record (u64, little-endian; 0 before the first update) lies in
/// the unused tail of the host record's slot; every update stores its record in the ring as well,
/// at the slot of its version modulo kHostRingSize, so a client that was slow to look loses no
/// record of the last kHostRingSize.
inline constexpr std::size_t kHostVersionOffset = kHostStatusSize;
inline constexpr std::size_t kHostRingSize = 256;
inline constexpr std::size_t kHostRingOffset = kOnLineSection1Offset + kOnLineSection1Size;
inline constexpr std::size_t kStatusDbSize = kHostRingOffset + kHostRingSize * kHostStatusSize;

/// The 884-byte host status record, kept as bytes; its fields are read and written by their users.
struct HOST_STATUS {
    std::uint8_t bytes[kHostStatusSize] = {};
};

/// The status database. The scan controller creates it; monitoring programs open the same
/// objects with Open(). Every operation holds the database's named mutex while it copies. A
/// handle made by Open() waits at most kOpenedWaitMs of real time for that mutex and fails the
/// operation after it: a scan controller stopped while it held the mutex must not stop its
/// monitors with it. The scan controller's own handle waits as long as it takes.
class ZQStatus {
public:
    /// Far longer than any copy under the mutex takes, even on a loaded machine.
    static constexpr std::uint32_t kOpenedWaitMs = 2000;

    ZQStatus() = default;
    ~ZQStatus();
    ZQStatus(const ZQStatus&) = delete;
    ZQStatus& operator=(const ZQStatus&) = delete;

    /// Creates (or joins) the mapping, its mutex and the two events; nonzero on success. The
    /// security argument is accepted and ignored: the objects are the user's own (mode 0600).
    int Create(const void* securityAttributes = nullptr);
    /// Opens the database a running scan controller created; nonzero on success.
    int Open();
    void Close();
    bool IsOpen() const;

    /// Copy the whole host record out and in; nonzero on success.
    int RetrieveHost(HOST_STATUS* host);
    int UpdateHost(const HOST_STATUS* host);
    /// The number of host updates so far (0 when none, when the database is not open, or when
    /// the mutex could not be had in time).
    std::uint64_t HostVersion();
    /// The record of update `version` (1 is the first) while it is still in the ring; nonzero on
    /// success, 0 for a version not yet written or already overwritten.
    int RetrieveHostVersion(std::uint64_t version, HOST_STATUS* host);
    /// Store the latest instrument status packet (its first 29024 bytes at most; the rest of the
    /// record is cleared) and set "~$InstStatusEvent".
    int UpdateInst(std::span<const std::byte> packet);
    int RetrieveInst(std::span<std::byte> packet);
    /// Sets the auto-reset event "~$HostStatusEvent".
    int InformNewHostStatus();

    /// Section 0: the 96 per-capillary header records; section 1: the 96 file prefixes. size may
    /// be less than the section; more is refused (0).
    int ReadOnLineDB(void* buffer, std::size_t size, int section);
    int WriteOnLineDB(const void* buffer, std::size_t size, int section);

    /// Serialises a client's whole pipe exchange against other clients of the same machine.
    int LockCmdPool();
    int UnlockCmdPool();

private:
    bool take();
    bool copyOut(std::size_t offset, void* to, std::size_t size);
    bool copyIn(std::size_t offset, const void* from, std::size_t size, std::size_t clearTo);

    os::NamedMapping m_map;
    os::NamedMutex m_lock;
    os::NamedMutex m_cmdPool;
    os::NamedEvent m_hostEvent;
    os::NamedEvent m_instEvent;
    std::uint32_t m_waitMs = os::kWaitInfinite;
};
