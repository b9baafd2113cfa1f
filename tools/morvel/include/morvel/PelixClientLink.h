// PelixClientLink.h -- the monitor's link to the scan controller: the pipe client thread, which
// forwards queued requests, and the status thread, which copies the status records out of the
// status database whenever the scan controller signals them.
#pragma once

#include <hoststate/Hoststate.h>
#include <hoststate/ZQStatus.h>
#include <scanlink/ScanMsg.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace morvel {

/// Messages the link posts to its owner window.
inline constexpr unsigned kMsgInstStatus = 0x464;
inline constexpr unsigned kMsgHostStatus = 0x465;
inline constexpr unsigned kMsgConnected = 0x466;
inline constexpr unsigned kMsgShutDown = 0x467;

/// Ids that exist only in the link's own queues.
inline constexpr MSGID kLinkQuit = 51;
inline constexpr MSGID kLinkReconnect = 55;
inline constexpr MSGID kClientHello = 52;
inline constexpr MSGID kSclLine = 25;

/// The window the link reports to. Posts come from the link's threads: an owner hands them on to
/// its own thread and reads the records under LinkLock().
class LinkOwner {
public:
    virtual ~LinkOwner() = default;
    /// `record` is the shared host or instrument record for 0x465 and 0x464, else null.
    virtual void PostLinkMessage(unsigned message, const void* record) = 0;
};

/// The link's process-wide lock (re-entrant): it guards the status database and both records.
std::recursive_mutex& LinkLock();
/// The latest host status record; read under LinkLock().
HOST_STATUS& LinkHostRecord();
/// The latest instrument status record (29024 bytes); read under LinkLock().
std::span<std::byte, kInstStatusSize> LinkInstRecord();

/// The link object: its two threads and the wake-up event of the status thread.
class CPelixClientLink {
public:
    /// Creates the wake-up event "ProcID<pid>"; LastError() tells when that failed.
    CPelixClientLink();
    /// Stops the threads that still run.
    ~CPelixClientLink();
    CPelixClientLink(const CPelixClientLink&) = delete;
    CPelixClientLink& operator=(const CPelixClientLink&) = delete;

    /// Starts the pipe client thread; with an owner it posts 0x466 on each connection and the owner
    /// starts the status thread, without one the pipe thread starts it. False when one runs.
    bool StartPipeThread(LinkOwner* owner);
    bool StartStatusThread(LinkOwner* owner);

    /// Queues a request for the pipe; 0 (and `msg` is freed) until both threads have made their
    /// queues, that is until the first connection.
    int Send(std::unique_ptr<SCAN_MSG> msg);
    /// Ends both threads and waits for them. Returns 1.
    int Stop();
    /// The pipe thread found the scan controller gone without its shutdown event: ends the status
    /// thread and posts 0x467 to `owner`, as the shutdown event does; the pipe thread then
    /// connects again.
    void PeerLost(LinkOwner* owner);

    int LastError() const { return m_lastError; }
    bool PipeThreadRunning() const;
    bool StatusThreadRunning() const;

    /// Milliseconds of the clock the pipe thread waits for a reply before it gives the exchange up.
    static constexpr long kReplyTimeoutMs = 10000;

private:
    void stopStatusThread();

    ZQTask m_pipeThread;
    ZQTask m_statusThread;
    int m_lastError = 0;
};

/// The link object of the process, made by the window-less exports; null while there is none.
CPelixClientLink* ProcessLink();
void SetProcessLink(std::unique_ptr<CPelixClientLink> link);

} // namespace morvel
