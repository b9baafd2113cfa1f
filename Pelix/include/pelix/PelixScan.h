// PelixScan.h -- the scan task: the one conversation with the instrument over the SCSI link.
#pragma once

#include <pelix/PelixPorts.h>
#include <pelix/PelixTask.h>

#include <os/Clock.h>
#include <pktcodec/ScanFields.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct SCAN_MSG;
struct IRSP_TYPE;
struct RawCapInfo;
class ZQCapReader;

/// The tasks the scan task hands packets and state changes to.
struct ScanLinks {
    SclPort scl;
    TaskPort proc;
    TaskPort watchDog;
    TaskPort multiCast;
    TaskPort test;
};

/// Turns requests into command packets, one at a time, and hands every packet the instrument
/// sends to the task that wants it: answers to the SCL task, scan data to the data-file task
/// (through capillary location) and to MultiCast. Follows the instrument's state (down, booting,
/// up) and the scan state (idle, scanning) and announces their changes.
class ZQScan : public PelixTask {
public:
    explicit ZQScan(ScanLinks links);
    ~ZQScan() override;

    /// Resets to instrument down, makes the queue (ScsiTimeOut + 3 entries) and checks the
    /// instrument's configuration list; false on failure.
    virtual bool InitScan();
    /// Whether the configuration list can be read and every file it names is there.
    static bool CheckEscConfig();
    void Release() override;

    /// Posts a request under its own id; 0 for no request or a refused post.
    int PostRequest(std::unique_ptr<SCAN_MSG> msg);
    /// Posts a plain message (no record).
    int PostControl(MSGID id, std::uintptr_t word = 0);
    using PelixTask::Post;
    int Post(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) override;

    /// Sends "leave the program" to the boot monitor and acknowledges its answer; true when all
    /// three transfers succeeded.
    bool ExitESC();

    /// What the task thread last knew; for tests and traces.
    int InstrumentState() const { return m_instState; }
    int ScanState() const { return m_scanState; }

protected:
    unsigned Entry() override;

private:
    friend class PelixScanProbe;
    ScanLinks m_links;
    int HandleMessage(QMSG& msg);
    void HandleRequest(QMSG& msg, SCAN_MSG& request);
    void HandleAnswer(IRSP_TYPE& packet);
    void handleScanData(std::unique_ptr<IRSP_TYPE>& packet, const pktcodec::ScanFields& header);
    void CheckInstrument();
    void SendRequest(const SCAN_MSG& request);
    void SendCommandPacket(MSGID id, const CommandPacketRequest& request);
    void requestSent(std::uint32_t sequence);
    void SendCommand(int code);
    bool send(std::uint16_t code, std::uint32_t host);
    void SetTemplatePayload(const SCAN_MSG& request);
    void SetDaqPayload(const SCAN_MSG& request);
    void SetNodePayload(const SCAN_MSG& request);
    void SetWordPayload(const SCAN_MSG& request);
    /// Bytes sent for a command: the header, plus the payload count for the commands that carry one.
    static std::size_t PacketLength(std::uint16_t code, std::uint16_t count);
    void firstInquiry();
    void SetInstrumentDown();
    void AnnounceState(int state);
    void ForwardPacket(std::unique_ptr<IRSP_TYPE>& packet);
    void finishMessage();
    void flushQueue();
    void drainAfterStop();
    /// A post to another task that was refused: the crash text and the service's end.
    void refused(int line);

    // Everything below belongs to the task thread.
    long m_wait = -1;
    int m_instState = 0;
    int m_scanState = 61;
    std::int64_t m_lastRequest = -1;
    std::int32_t m_units = 0;
    bool m_acqActive = false;
    std::uint32_t m_capLoc = 0;
    bool m_skipReverseLoc = true;
    bool m_skipReverseData = true;
    int m_capLocWnd = 7;
    std::int32_t m_scanRate = 1;
    int m_bankUse[6] = {1, 1, 1, 1, 1, 1};
    bool m_firstPacket = true;
    bool m_forwardNext = false;
    bool m_firstInquiry = true;
    std::unique_ptr<ZQCapReader> m_reader;
    bool m_initiateNeeded = false;
    int m_locAttempts = 0;
    std::vector<std::uint8_t> m_command;
    std::unique_ptr<IRSP_TYPE> m_rx;
    std::unique_ptr<StrokeRecord> m_record; ///< made ahead, so a stroke waits on no allocation
    bool m_inProgress = false;
    bool m_sent = false;
    os::Clock::time_point m_sentAt{};
    bool m_endFlag = false;
};
