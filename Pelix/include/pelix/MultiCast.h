// MultiCast.h -- the multicast task: keeps the host status record and tells the clients.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <hoststate/ZQStatus.h>
#include <os/Clock.h>

#include <cstddef>
#include <cstdint>
#include <string>

/// Offsets of the host status record's fields (884 bytes; texts zero-terminated, numbers in the
/// machine's byte order, node blocks as the instrument sent them but for their error words).
namespace hoststatus {
inline constexpr std::size_t kInstrumentLine = 0; ///< 60 bytes
inline constexpr std::size_t kHostLine = 60; ///< 128 bytes
inline constexpr std::size_t kAutoFocusText = 188; ///< 128 bytes
inline constexpr std::size_t kLastRequest = 316;
inline constexpr std::size_t kErrorNode = 328;
inline constexpr std::size_t kErrorCode = 332;
inline constexpr std::size_t kPaused = 336;
inline constexpr std::size_t kAutoFocusRunning = 340;
inline constexpr std::size_t kReserved344 = 344;
inline constexpr std::size_t kDataName = 348; ///< 260 bytes
inline constexpr std::size_t kLastState = 608;
inline constexpr std::size_t kFileState = 612;
inline constexpr std::size_t kInstrumentState = 616;
inline constexpr std::size_t kInstrumentId = 620; ///< 11 bytes
inline constexpr std::size_t kScsiTarget = 632;
inline constexpr std::size_t kScsiPort = 636;
inline constexpr std::size_t kScsiBus = 640;
inline constexpr std::size_t kNodeStates = 644; ///< Adaq, Beam, CMon, Ephv, Fltr, Intc, PDio, Scan, Tmpr
inline constexpr std::size_t kLastPacketBytes = 854; ///< 14 bytes from packet offset 75
inline constexpr std::size_t kElapsed = 868; ///< 9 bytes
inline constexpr std::size_t kScanRate = 880;
} // namespace hoststatus

/// File states of the record.
inline constexpr int kFileIdle = 0;
inline constexpr int kFileScanning = 1;
inline constexpr int kFileOpen = 2;
inline constexpr int kFileRebooting = 3;
inline constexpr int kFilePelixDown = 4;

/// What MultiCast posts to: node requests and autofocus lines go to the SCL task.
struct MultiCastLinks {
    SclPort scl;
};

/// Decodes instrument answers into the status database and keeps the pipe clients informed.
/// After every message the whole record is written back and each connected client told once.
class MultiCast : public PelixTask {
public:
    explicit MultiCast(MultiCastLinks links);

    /// Handles one message on a record, as the task does between its read and its write; for
    /// tests and the fuzz target. 0 for the end message.
    int HandleOn(HOST_STATUS& host, QMSG& msg);
    /// The slot of the record's node-state bytes for a node index (0..8) of the node table.
    static std::size_t NodeStateSlot(int node);
    /// Forgets what the task learnt (files open, current node, clients, autofocus text).
    void ResetState();

protected:
    unsigned Entry() override;

private:
    // HandleOn's steps by kind of news; each answers whether the message was its kind.
    bool onInstrumentPacket(HOST_STATUS& host, QMSG& msg);
    bool onRunFiles(HOST_STATUS& host, QMSG& msg);
    bool onInstrumentState(HOST_STATUS& host, QMSG& msg);
    bool onHostNews(HOST_STATUS& host, QMSG& msg);
    void showElapsed(HOST_STATUS& host);
    MultiCastLinks m_links;
    TaskPort m_self; ///< its own status lines come back through its queue
    void decodeNodeAnswer(HOST_STATUS& host, const std::uint8_t* packet);
    void watchNodeErrors(HOST_STATUS& host, const std::uint8_t* packet);
    void autoFocusEnded();
    void startAutoFocus(HOST_STATUS& host, QMSG& msg);
    void storeInstStatus(const std::uint8_t* packet);

    int m_currentNode = 9;
    bool m_filesOpen = false;
    os::Clock::time_point m_started{};
    int m_clients = 0;
    std::string m_autoFocusText;
};
