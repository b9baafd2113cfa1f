// ZQStatus.cpp -- the status database on named shared objects.
#include <hoststate/ZQStatus.h>

#include <os/ByteOrder.h>

#include <cstring>

namespace {
// Keeps the status records in one named shared mapping and copies them in and out under a named
// mutex. Create or Open acquires the mapping, both mutexes and both events, or closes them all
// again, and sets how long take() may wait. Record access then runs as take(), copy, release. A
// host update writes the current record, a ring slot and the version count under one hold of the
// mutex. UpdateInst sets its event itself, while a host update is announced by a separate
// InformNewHostStatus call.
constexpr const char* kMapName = "~$PelixStatusDB";
constexpr const char* kMutexName = "~$PelixStatusDBMutex";
constexpr const char* kCmdPoolName = "~$PelixCmdPoolMutex";
constexpr const char* kHostEventName = "~$HostStatusEvent";
constexpr const char* kInstEventName = "~$InstStatusEvent";

bool owned(os::WaitStatus status)
{
    // An owner that died mid-copy leaves a record that is at worst half old, half new: still a
    // record of the right size, which the next update replaces.
    return status == os::WaitStatus::Signaled || status == os::WaitStatus::Abandoned;
}
} // namespace

ZQStatus::~ZQStatus()
{
    Close();
}

int ZQStatus::Create(const void*)
{
    Close();
    // The mapping is created last and Open looks for it first, so on a first creation a monitor
    // that finds the mapping also finds the mutex and events.
    if (!m_lock.create(kMutexName) || !m_cmdPool.create(kCmdPoolName) ||
        !m_hostEvent.create(kHostEventName, false, false) ||
        !m_instEvent.create(kInstEventName, false, false) || !m_map.create(kMapName, kStatusDbSize) ||
        m_map.size() < kStatusDbSize) {
        Close();
        return 0;
    }
    m_waitMs = os::kWaitInfinite;
    return 1;
}

int ZQStatus::Open()
{
    Close();
    // The command pool mutex is created here, not opened, so its absence does not make Open fail.
    if (!m_map.open(kMapName, true) || m_map.size() < kStatusDbSize || !m_lock.open(kMutexName) ||
        !m_cmdPool.create(kCmdPoolName) || !m_hostEvent.open(kHostEventName) ||
        !m_instEvent.open(kInstEventName)) {
        Close();
        return 0;
    }
    m_waitMs = kOpenedWaitMs;
    return 1;
}

void ZQStatus::Close()
{
    m_map.close();
    m_lock.close();
    m_cmdPool.close();
    m_hostEvent.close();
    m_instEvent.close();
}

bool ZQStatus::IsOpen() const
{
    return m_map.isOpen();
}

bool ZQStatus::take()
{
    // A closed handle fails before any wait. After true the caller holds m_lock and must release
    // it on every path.
    return m_map.isOpen() && owned(m_lock.wait(m_waitMs));
}

bool ZQStatus::copyOut(std::size_t offset, void* to, std::size_t size)
{
    if (!to || !take())
        return false;
    std::memcpy(to, m_map.data() + offset, size);
    m_lock.release();
    return true;
}

bool ZQStatus::copyIn(std::size_t offset, const void* from, std::size_t size, std::size_t clearTo)
{
    // A null source is accepted only with size 0, when there is nothing to copy and just the
    // clearing below is left.
    if ((!from && size) || !take())
        return false;
    if (size)
        std::memcpy(m_map.data() + offset, from, size);
    // A 40-byte packet with clearTo 29024 has the 28984 bytes after it zeroed. WriteOnLineDB
    // passes clearTo equal to size, so a short write leaves the rest of its section alone.
    if (clearTo > size)
        std::memset(m_map.data() + offset + size, 0, clearTo - size);
    m_lock.release();
    return true;
}

int ZQStatus::RetrieveHost(HOST_STATUS* host)
{
    return host && copyOut(kHostStatusOffset, host->bytes, kHostStatusSize);
}

int ZQStatus::UpdateHost(const HOST_STATUS* host)
{
    if (!host || !take())
        return 0;
    std::span<std::byte> db(reinterpret_cast<std::byte*>(m_map.data()), kStatusDbSize);
    std::uint64_t version = os::loadLE64(db, kHostVersionOffset) + 1;
    std::memcpy(db.data() + kHostStatusOffset, host->bytes, kHostStatusSize);
    // Version 256 goes to slot 0 and version 257 to slot 1, over version 1.
    std::memcpy(db.data() + kHostRingOffset + (version % kHostRingSize) * kHostStatusSize, host->bytes,
                kHostStatusSize);
    // Stored after both copies, so an update cut short by the death of its process is not counted.
    os::storeLE64(db, kHostVersionOffset, version);
    m_lock.release();
    return 1;
}

std::uint64_t ZQStatus::HostVersion()
{
    std::uint8_t word[8];
    if (!copyOut(kHostVersionOffset, word, sizeof word))
        return 0;
    return os::loadLE64(os::bytesOf(std::span(word)), 0);
}

int ZQStatus::RetrieveHostVersion(std::uint64_t version, HOST_STATUS* host)
{
    if (!host || version == 0 || !take())
        return 0;
    std::span<const std::byte> db(reinterpret_cast<const std::byte*>(m_map.data()), kStatusDbSize);
    std::uint64_t latest = os::loadLE64(db, kHostVersionOffset);
    // The first test keeps the unsigned subtraction from wrapping. With latest 266, version 11 is
    // 255 behind and kept; version 10 is 256 behind, and its slot 10 now holds version 266.
    bool kept = version <= latest && latest - version < kHostRingSize;
    if (kept)
        std::memcpy(host->bytes, db.data() + kHostRingOffset + (version % kHostRingSize) * kHostStatusSize,
                    kHostStatusSize);
    m_lock.release();
    return kept ? 1 : 0;
}

int ZQStatus::UpdateInst(std::span<const std::byte> packet)
{
    std::size_t n = packet.size() < kInstStatusSize ? packet.size() : kInstStatusSize;
    if (!copyIn(kInstStatusOffset, packet.data(), n, kInstStatusSize))
        return 0;
    // copyIn has released the mutex by now, so a reader woken by the event need not wait for this
    // writer. A 0 from here means the packet was stored but not announced.
    return m_instEvent.set() ? 1 : 0;
}

int ZQStatus::RetrieveInst(std::span<std::byte> packet)
{
    std::size_t n = packet.size() < kInstStatusSize ? packet.size() : kInstStatusSize;
    return copyOut(kInstStatusOffset, packet.data(), n);
}

int ZQStatus::InformNewHostStatus()
{
    return m_hostEvent.isOpen() && m_hostEvent.set() ? 1 : 0;
}

int ZQStatus::ReadOnLineDB(void* buffer, std::size_t size, int section)
{
    if (section == 0 && size <= kOnLineSection0Size)
        return copyOut(kOnLineSection0Offset, buffer, size);
    if (section == 1 && size <= kOnLineSection1Size)
        return copyOut(kOnLineSection1Offset, buffer, size);
    return 0;
}

int ZQStatus::WriteOnLineDB(const void* buffer, std::size_t size, int section)
{
    if (section == 0 && size <= kOnLineSection0Size)
        return copyIn(kOnLineSection0Offset, buffer, size, size);
    if (section == 1 && size <= kOnLineSection1Size)
        return copyIn(kOnLineSection1Offset, buffer, size, size);
    return 0;
}

int ZQStatus::LockCmdPool()
{
    // m_waitMs is not passed, so the bound Open sets does not govern this wait. A mutex left by a
    // dead owner counts as taken.
    return m_cmdPool.isOpen() && owned(m_cmdPool.wait()) ? 1 : 0;
}

int ZQStatus::UnlockCmdPool()
{
    return m_cmdPool.isOpen() && m_cmdPool.release() ? 1 : 0;
}
