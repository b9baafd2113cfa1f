// PelixMsg.h -- the message ids the scan controller's tasks exchange, and the records they carry.
#pragma once

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <hoststate/Hoststate.h>
#include <pktcodec/ScanFields.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

/// Ids of queue messages and of the requests on them, in one list. Requests share their ids with
/// the SCAN_MSG records of the pipe; the others only travel between tasks.
enum PelixMsgId : MSGID {
    kMsgInquiry = 8, ///< instrument identifier request and its answer
    /// Ready-made instrument requests the SCL task sends on unchanged; what 9 and 18 do inside the
    /// instrument is the instrument's affair.
    kMsgInstrumentRequest9 = 9,
    kMsgNodeStatusAll = 10, ///< status of all nodes, and its packet
    kMsgDaqParms = 13,
    kMsgStartScan = 14,
    kMsgStopScan = 15,
    kMsgNodeCommand = 17,
    kMsgInstrumentRequest18 = 18,
    kMsgMacro = 22, ///< a macro request, taken from clients like the other SCL requests
    kMsgLeaveMonitor = 19, ///< makes the boot monitor leave for the instrument's program
    kMsgMacroAbort = 23, ///< a MACROABORT line, sent on unchanged like the requests above
    kMsgSclLine = 25,
    kMsgAbort = 27,
    kMsgPauseStarted = 28,
    kMsgPauseEnded = 29,
    kMsgShowPacket = 31, ///< a scan packet to publish, not to store
    kMsgResponse = 32, ///< an instrument answer for the SCL task
    kMsgNodePacket = 33,
    kMsgRequestResult = 35,
    kMsgFilesNotCreated = 36,
    kMsgDataSet = 37,
    kMsgStopRun = 38,
    kMsgDiskLow = 39,
    kMsgCapLocFailed = 40,
    kMsgDataRecord = 41,
    kMsgScanRate = 42,
    kMsgCapUse = 43,
    kMsgBankUse = 44,
    kMsgIgnoredRequest = 46, ///< arrives on the SCL task's request queue and is ignored
    kMsgAcquUpdatePeriod = 48,
    kMsgAcquPause = 49,
    kMsgAcquResume = 50,
    kMsgEndTask = 51,
    kMsgClientHello = 52,
    kMsgClientGone = 53,
    kMsgStatusInquiry = 54,
    kMsgShuttingDown = 55,
    kMsgStatusText = 56,
    kMsgScriptState = 57,
    kMsgNodeErrorPacket = 58,
    kMsgInstrumentDown = 59,
    kMsgInstrumentRebooting = 60,
    kMsgInstrumentReady = 61,
    kMsgScanning = 62,
    kMsgAutoFocusEnded = 63,
    kMsgAutoFocus = 64,
    kMsgPowerFail = 65,
    kMsgPowerRestored = 66,
    kMsgCheckInstrument = 68,
    kMsgPollStatus = 69,
    kMsgDryRunStop = 70,
    kMsgDryRun = 71,
    /// The answer to a stop of scan, behind the scan's packets on their way to MultiCast.
    kMsgScanStopped = 72,
};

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

/// One scan stroke on its way from the scan task to the data-file task: the packet, its scan
/// header as the scan task decoded it on arrival, and the intensities read from it. The tasks go by
/// `header`: none reads the packet's header bytes again or writes into them.
struct StrokeRecord {
    std::unique_ptr<IRSP_TYPE> packet;
    pktcodec::ScanFields header;
    RawCapInfo info;
};

/// A complete command packet for the instrument (requests 11, 12 and 22, the id of the message
/// that carries it): sent as it is, but for the command byte, the host word (`sequence`) and the
/// request code, which the scan task writes as for every request.
struct CommandPacketRequest {
    std::uint32_t sequence = 0;
    IRSP_TYPE packet{};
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
inline constexpr std::size_t kPacketMethod = 75;
/// The acquisition method of raw detector pixels (the other, 0, is one value pair per capillary).
inline constexpr std::uint8_t kMethodRawPixels = 1;
