// PelixMsg.h -- the message ids the scan controller's tasks exchange, and the records they carry.
#pragma once

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <hoststate/Hoststate.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

/// Ids of queue messages and of the requests on them. Requests share their ids with the SCAN_MSG
/// records of the pipe; the others only travel between tasks.
inline constexpr MSGID kMsgInquiry = 8; ///< instrument identifier request and its answer
inline constexpr MSGID kMsgNodeStatusAll = 10; ///< status of all nodes, and its packet
inline constexpr MSGID kMsgDaqParms = 13;
inline constexpr MSGID kMsgStartScan = 14;
inline constexpr MSGID kMsgStopScan = 15;
inline constexpr MSGID kMsgNodeCommand = 17;
inline constexpr MSGID kMsgSclLine = 25;
inline constexpr MSGID kMsgAbort = 27;
inline constexpr MSGID kMsgPauseStarted = 28;
inline constexpr MSGID kMsgPauseEnded = 29;
inline constexpr MSGID kMsgShowPacket = 31; ///< a scan packet to publish, not to store
inline constexpr MSGID kMsgResponse = 32; ///< an instrument answer for the SCL task
inline constexpr MSGID kMsgNodePacket = 33;
inline constexpr MSGID kMsgRequestResult = 35;
inline constexpr MSGID kMsgFilesNotCreated = 36;
inline constexpr MSGID kMsgDataSet = 37;
inline constexpr MSGID kMsgStopRun = 38;
inline constexpr MSGID kMsgDiskLow = 39;
inline constexpr MSGID kMsgCapLocFailed = 40;
inline constexpr MSGID kMsgDataRecord = 41;
inline constexpr MSGID kMsgScanRate = 42;
inline constexpr MSGID kMsgCapUse = 43;
inline constexpr MSGID kMsgBankUse = 44;
inline constexpr MSGID kMsgAcquUpdatePeriod = 48;
inline constexpr MSGID kMsgAcquPause = 49;
inline constexpr MSGID kMsgAcquResume = 50;
inline constexpr MSGID kMsgEndTask = 51;
inline constexpr MSGID kMsgClientHello = 52;
inline constexpr MSGID kMsgClientGone = 53;
inline constexpr MSGID kMsgStatusInquiry = 54;
inline constexpr MSGID kMsgShuttingDown = 55;
inline constexpr MSGID kMsgStatusText = 56;
inline constexpr MSGID kMsgScriptState = 57;
inline constexpr MSGID kMsgNodeErrorPacket = 58;
inline constexpr MSGID kMsgInstrumentDown = 59;
inline constexpr MSGID kMsgInstrumentRebooting = 60;
inline constexpr MSGID kMsgInstrumentReady = 61;
inline constexpr MSGID kMsgScanning = 62;
inline constexpr MSGID kMsgAutoFocusEnded = 63;
inline constexpr MSGID kMsgAutoFocus = 64;
inline constexpr MSGID kMsgPowerFail = 65;
inline constexpr MSGID kMsgPowerRestored = 66;
inline constexpr MSGID kMsgCheckInstrument = 68;
inline constexpr MSGID kMsgPollStatus = 69;
inline constexpr MSGID kMsgDryRunStop = 70;
inline constexpr MSGID kMsgDryRun = 71;
/// The answer to a stop of scan, behind the scan's packets on their way to MultiCast.
inline constexpr MSGID kMsgScanStopped = 72;

/// Instrument states as the tasks announce them (the ids 59 to 62).
inline constexpr int kStateDown = 59;
inline constexpr int kStateRebooting = 60;
inline constexpr int kStateReady = 61;
inline constexpr int kStateScanning = 62;

/// Script states of message 57.
inline constexpr int kScriptStarted = 47;
inline constexpr int kScriptNested = 50;
inline constexpr int kScriptCompleted = 54;

/// A record for a message, or null when memory is short: the tasks answer that with their own
/// refused-post ending rather than an exception on a task thread.
template <class T, class... Args>
std::unique_ptr<T> MakeRecord(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

/// Instrument packets travel between tasks as IRSP_TYPE records (29024 bytes, zeroed at
/// allocation) owned by the message that carries them.
std::unique_ptr<IRSP_TYPE> NewPacket();

/// One scan stroke on its way from the scan task to the data-file task: the packet and the
/// intensities read from it.
struct StrokeRecord {
    std::unique_ptr<IRSP_TYPE> packet;
    RawCapInfo info;
};

/// Texts (status lines) travel as string records.
using TextRecord = std::string;

struct SCAN_MSG;

/// Little-endian fields of a packet and of a request's payload, read and written by offset.
std::uint16_t PacketWord(const IRSP_TYPE& packet, std::size_t at);
std::uint32_t PacketLong(const IRSP_TYPE& packet, std::size_t at);
std::uint16_t PayloadWord(const SCAN_MSG& msg, std::size_t at);
std::uint32_t PayloadLong(const SCAN_MSG& msg, std::size_t at);
void SetPayloadLong(SCAN_MSG& msg, std::size_t at, std::uint32_t value);

/// Packet offsets the tasks read: host word, kind (the request code answered), node code and
/// instrument status.
inline constexpr std::size_t kPacketHost = 20;
inline constexpr std::size_t kPacketKind = 24;
inline constexpr std::size_t kPacketNode = 26;
inline constexpr std::size_t kPacketStatus = 28;
inline constexpr std::size_t kPacketBody = 32;
inline constexpr std::size_t kPacketDirection = 74;
inline constexpr std::size_t kPacketMethod = 75;
