// PelixSclLoop.cpp -- the SCL task's main loop: the queues, client lines, the instrument's
// answers, the poll and the script's next line, in the order the loop takes them.
#include <pelix/PelixScl.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include "PelixSclLimits.h"

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <remotelink/Remotelink.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>

#include <chrono>
#include <cstring>
#include <utility>

namespace {

using namespace sclparts;
using std::chrono::milliseconds;

// Counts resends, not sendings: a request goes out once and up to 3 more times, and the fourth
// timeout gives it up.
constexpr int kMaxRetries = 3;

// Stops at the first zero byte, after max bytes or at the payload's end, so the field need not be
// terminated. at must not exceed kScanMsgPayloadSize, or the unsigned subtraction wraps.
std::string payloadText(const SCAN_MSG& msg, std::size_t at, std::size_t max)
{
    const char* text = reinterpret_cast<const char*>(msg.payload + at);
    return std::string(text, strnlen(text, std::min(max, kScanMsgPayloadSize - at)));
}

} // namespace

// Each pass takes one control message at most and then meets a row of gates: instrument down,
// answer awaited, hold, busy node. A closed gate ends the pass with continue, so requests, polls
// and script lines run only when none of these is pending, while control messages, which bring the
// answers and state changes, are still read at the top.
unsigned PelixScl::Entry()
{
    Trace("Start.\n");
    if (AutomationMode()) {
        m_remote = std::make_unique<CPelixRemoteBase>();
        std::string reason;
        // Without a link the task goes on in normal mode rather than stopping.
        if (!m_remote->IsAttached(reason)) {
            TraceText("Failed creating PelixRemoteBase:  %s.\n", reason.c_str());
            m_remote.reset();
            SetAutomationMode(false);
        }
    }
    for (;;) {
        QMSG msg;
        m_fromRequests = false;
        if (NextMessage(msg)) {
            if (!HandleMessage(msg, false))
                break;
        } else if (!m_queue || m_queue->Released()) {
            // NextMessage() returned 0 for a released queue, not for a timeout, so the task ends.
            break;
        }

        // Requests queued for an instrument that is down are thrown away, so they do not run late
        // once it is ready. The task asks for its state about every two seconds until a control
        // message changes m_state.
        if (m_state == kStateDown || m_state == kStateRebooting) {
            flushRequests();
            os::clock().sleepFor(milliseconds(2000));
            toScan(MakeRecord<SCAN_MSG>(kMsgCheckInstrument), __LINE__);
            continue;
        }
        if (m_awaited >= 0) {
            if (!AckTimedOut())
                continue;
            if (m_retries < kMaxRetries) {
                // Null resends the saved request and restarts its clock.
                SendToInstrument(nullptr);
                ++m_retries;
                char text[80];
                std::snprintf(text, sizeof text, "Ack not recv before time out.  Retry %d time(s)...",
                              m_retries);
                status(text, 1);
            } else {
                // AbortSCL() comes first because it sends a stop only while m_state is still
                // scanning. ClearState() then forgets that stop, so no answer to it is awaited,
                // and zeroes m_retries, which the text above it still needs.
                AbortSCL(49);
                char text[80];
                std::snprintf(text, sizeof text, "Failed recv ack %d times.  Abort current req!", m_retries);
                status(text, 1);
                ClearState();
                m_inProgress = false;
                m_state = kStateDown;
                toScan(MakeRecord<SCAN_MSG>(kMsgCheckInstrument), __LINE__);
            }
            continue;
        }
        if (m_hold) {
            // The hold costs one more pass once the state is ready, and lasts as long as it is
            // not.
            if (m_state == kStateReady)
                m_hold = false;
            continue;
        }
        // Polls the node every half second until m_currentNode is kNoNode again; nothing from the
        // request queue or the script runs meanwhile.
        if (m_currentNode != kNoNode) {
            os::clock().sleepFor(milliseconds(500));
            RequestNodeStatus(m_currentNode);
            continue;
        }
        QMSG request;
        // Does not wait, since NextMessage() has already done the waiting; one request is taken
        // per pass.
        if (m_requests && m_requests->Dequeue(request, 0)) {
            m_fromRequests = true;
            int goOn = HandleMessage(request, true);
            m_fromRequests = false;
            if (!goOn)
                break;
            // The request has sent something. Going on to the poll or the script now could send a
            // second request and overwrite m_saved and m_awaited before the first is answered.
            if (m_awaited >= 0)
                continue;
        }
        if ((m_state == kStateReady || m_polling) && PollInstrument())
            continue;
        // While the autofocus runs, the script stands still and stays open at its next line.
        if (m_script && !m_autoFocusRunning) {
            if (m_pauseActive) {
                // A pause of 1.5 minutes gives 90; as the seconds are whole and the test is <=,
                // the script goes on once 91 have passed.
                if (secondsSince(m_pauseStart) <= static_cast<long>(m_pauseMinutes * 60))
                    continue;
                m_pauseActive = false;
                toMultiCast(kMsgPauseEnded, 0, 0, __LINE__);
            }
            std::string line;
            int id = 0;
            int error = 0;
            if (ReadNextLine(line, id, error)) {
                char text[2 * kLineMax + 128];
                if (!error) {
                    std::snprintf(text, sizeof text, "Executing \"%s\".", line.c_str());
                    status(text, 1);
                    // Id 0 and no record make ExecuteLine() parse the line itself.
                    ExecuteLine(line.c_str(), 0);
                } else {
                    char reason[128] = {};
                    FormatSCLError(error, reason);
                    // Uses m_scriptName, so it must be formatted before the name is cleared below.
                    std::snprintf(text, sizeof text, "Invalid Scl: \"%s\" - %s; %s aborted", line.c_str(),
                                  reason, m_scriptName.c_str());
                    status(text, 1);
                    m_line.clear();
                    m_scriptName.clear();
                    AbortSCL(52);
                }
                continue;
            }
            char text[kPathMax + 32];
            std::snprintf(text, sizeof text, "Complete \"%s\".", m_scriptName.c_str());
            status(text, 1);
            m_line.clear();
            m_scriptName.clear();
            // Closed directly, not through AbortSCL(): a script that ends normally leaves a
            // running scan alone and is announced as completed.
            closeScript();
            toMultiCast(kMsgScriptState, 0, kScriptCompleted, __LINE__);
        }
        if (m_state == kStateReady || m_polling)
            SweepNodeStatus();
    }
    m_remote.reset();
    // Stops a scan still running and closes the script, after the loop has ended for whatever
    // reason.
    AbortSCL(59);
    Trace("Entry is down!\n");
    return 0;
}

// A message as HandleMessage reads it: its record, when it came as a request, until taken.
struct PelixScl::Request {
    QMSG& msg;
    // Null for a control message, and again once take() has handed the record on.
    SCAN_MSG* record;

    std::unique_ptr<SCAN_MSG> take()
    {
        // Clears record before giving the message's record away, so a second call returns null and
        // no handler reads through a stale pointer.
        if (!std::exchange(record, nullptr))
            return std::unique_ptr<SCAN_MSG>();
        return msg.Take<SCAN_MSG>();
    }
};

// Requests passed on to the instrument or to the task that serves them.
bool PelixScl::onInstrumentRequest(Request& request)
{
    QMSG& msg = request.msg;
    // A reference, so take() clears it here as well; anything needed from the record must be read
    // before.
    SCAN_MSG*& record = request.record;
    switch (msg.id) {
    case kMsgInquiry:
    case kMsgInstrumentRequest9:
    case kMsgNodeStatusAll:
    case kMsgInstrumentRequest18:
    case kMsgLeaveMonitor:
    case kMsgMacroAbort:
        if (record)
            SendToInstrument(request.take());
        break;
    case kMsgDaqParms:
        if (!record)
            break;
        // On false the acquisition request is dropped; templateForDaq() has already reported the
        // failure and aborted the script.
        if (!templateForDaq(*record, "Fail Getting Template Information..."))
            break;
        SendToInstrument(request.take());
        PostNodeRequest(m_self, 0);
        break;
    case kMsgStartScan:
        if (record)
            startScan(msg, *record);
        break;
    case kMsgStopScan:
        // A stop that arrives when no scan runs is dropped.
        if (record && m_state == kStateScanning)
            SendToInstrument(request.take());
        break;
    case kMsgNodeCommand:
        if (!record)
            break;
        if (NodeIndexOfCode(PayloadWord(*record, 0)) == kNoNode) {
            // A kind that names no node would be sent as a command of no node at all.
            Trace("Unsupported msg %d.\n", static_cast<int>(msg.id));
            break;
        }
        // Other node codes are sent on without marking the node busy, so the loop does not start
        // polling for them.
        if (IsNodeCommand(*record)) {
            markNodeBusy(NodeIndexOfCode(PayloadWord(*record, 0)));
            m_inProgress = true;
        }
        SendToInstrument(request.take());
        break;
    case kMsgSclLine:
        if (record)
            handleClientLine(*record);
        break;
    case kMsgCapUse:
        if (record) {
            if (!m_links.proc.Post(kMsgCapUse, request.take()))
                refused(__LINE__);
        }
        break;
    case kMsgBankUse:
        if (record)
            toScan(request.take(), __LINE__);
        break;
    case kMsgIgnoredRequest:
        break;
    case kMsgStatusInquiry: {
        if (!m_links.multiCast.Post(kMsgStatusInquiry, request.take()))
            refused(__LINE__);
        break;
    }
    default:
        // False lets HandleMessage() try the next handler; a known id returns true even when
        // nothing was done with it.
        return false;
    }
    return true;
}

// The instrument's answers and the news of the run's data files.
bool PelixScl::onRunNews(Request& request)
{
    QMSG& msg = request.msg;
    SCAN_MSG*& record = request.record;
    switch (msg.id) {
    case kMsgResponse: {
        std::unique_ptr<IRSP_TYPE> packet = msg.Take<IRSP_TYPE>();
        // Only the answer to the awaited request counts. After a resend, the first answer sets
        // m_awaited to -1, so the second is dropped here. Testing for a negative value first keeps
        // -1 from being cast to 0xFFFFFFFF and matching a packet.
        if (!packet || m_awaited < 0 ||
            PacketLong(*packet, kPacketHost) != static_cast<std::uint32_t>(m_awaited))
            break;
        // Cleared before HandleResponse(), so a request sent while the answer is handled keeps its
        // own saved copy and sequence.
        m_saved.reset();
        m_awaited = -1;
        m_retries = 0;
        HandleResponse(packet, msg.param[1], msg.param[2], msg.param[3]);
        toTest(kMsgResponse, __LINE__);
        break;
    }
    case kMsgFilesNotCreated:
    case kMsgDiskLow:
        // The message id serves as the abort reason, which tells the two causes apart in the log.
        AbortSCL(static_cast<int>(msg.id));
        m_dataFileOpen = false;
        if (!m_links.scan.PostControl(msg.id))
            refused(__LINE__);
        break;
    case kMsgDataSet:
        if (!record)
            break;
        // May rewrite the name in the record to a full path, so it must run before the record goes
        // to the watchdog.
        if (!handleDataSet(*record))
            break;
        toWatchDog(kMsgDataSet, request.take(), __LINE__);
        m_dataFileOpen = true;
        break;
    case kMsgStopRun:
        toWatchDog(kMsgStopRun, request.take(), __LINE__);
        m_dataFileOpen = false;
        break;
    case kMsgCapLocFailed:
        AbortSCL(40);
        // Queued as an ordinary request, so it is sent only if a scan still runs when its turn
        // comes.
        postOwn(kMsgStopScan, __LINE__);
        break;
    case kMsgAcquUpdatePeriod:
        // The period belongs to an open data file; without one the script is aborted instead.
        if (m_dataFileOpen) {
            toWatchDog(kMsgAcquUpdatePeriod, request.take(), __LINE__);
        } else {
            AbortSCL(43);
            status("Cannot update acqu period since no Data File Opened ...", 1);
        }
        break;
    default:
        return false;
    }
    return true;
}

// The instrument going down, coming up, scanning, and the power failing or coming back.
bool PelixScl::onInstrumentState(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInstrumentDown:
    case kMsgInstrumentRebooting:
        // The message id is stored as the state, so these ids must equal the state values Entry()
        // tests. Setting it first keeps AbortSCL() from sending a stop to an instrument that is
        // down.
        m_state = static_cast<int>(msg.id);
        AbortSCL(51);
        ClearState();
        break;
    case kMsgInstrumentReady:
        instrumentReady();
        break;
    case kMsgScanning:
        if (PelixAutoFocus* focus = TheAutoFocus())
            focus->OnStartAccepted();
        // A scan begun by startScan() has already set the state to scanning and is not held; news
        // of a scan while this task was ready holds the loop until the state is ready again.
        if (m_state == kStateReady)
            m_hold = true;
        m_state = kStateScanning;
        break;
    case kMsgPowerFail:
    case kMsgPowerRestored:
        // The open script must be closed first: if the line run below names a script,
        // runScriptLine() would refuse it as nested.
        AbortSCL(static_cast<int>(msg.id));
        toWatchDog(kMsgAbort, nullptr, __LINE__);
        if (msg.id == kMsgPowerFail) {
            status("Experiencing Power Failure ...", 1);
            ExecuteLine("PowerFail", 0);
        } else {
            status("Power is Restored ...", 1);
            ExecuteLine("PowerRestore", 0);
        }
        break;
    default:
        return false;
    }
    return true;
}

// Ready again after being down: the acquisition set up anew and the start-up lines run; ready
// while scanning: the scan is held.
void PelixScl::instrumentReady()
{
    if (m_state == kStateDown || m_state == kStateRebooting) {
        m_state = kStateReady;
        std::unique_ptr<SCAN_MSG> daq = MakeRecord<SCAN_MSG>(kMsgDaqParms);
        if (daq) {
            int id = 0;
            // Only fills the payload; the message keeps the id kMsgDaqParms it was made with.
            ParseSCL("DACPARM RAW, CURON, CHAN 4", &id, daq->payload, nullptr);
        }
        SendToInstrument(std::move(daq));
        ExecuteLine("scanrate 0", 0);
        PostNodeRequest(m_self, 0);
        SweepNodeStatus();
        postOwn(kMsgNodeStatusAll, __LINE__);
        ExecuteLine("init", 0);
    } else if (m_state == kStateScanning) {
        // Entry() clears this on its next look, as the state is ready by then; the scan's end
        // costs one pass.
        m_hold = true;
    }
    m_state = kStateReady;
}

int PelixScl::HandleMessage(QMSG& msg, bool fromRequests)
{
    // The one message that returns 0 and so ends the loop in Entry(); unknown ids are logged and
    // passed over.
    if (msg.id == kMsgEndTask) {
        Trace("Get end task msg.\n");
        return 0;
    }
    // Only the request queue carries requests; a control message's record is never one.
    Request request{msg, fromRequests ? msg.Get<SCAN_MSG>() : nullptr};
    // The handlers are tried in turn, and the first that knows the id ends the search.
    if (!onInstrumentRequest(request) && !onRunNews(request) && !onInstrumentState(msg))
        Trace("Unsupported msg %d.\n", static_cast<int>(msg.id));
    return 1;
}

void PelixScl::handleClientLine(SCAN_MSG& msg)
{
    // In the down and rebooting states the line is dropped without a status text or a result.
    if (m_state != kStateReady && m_state != kStateScanning)
        return;
    const std::string line = payloadText(msg, 0, kLineMax - 1);
    char text[2 * kLineMax + 128];
    std::snprintf(text, sizeof text, "Executing \"%s\".", line.c_str());
    status(text, 1);
    int id = 0;
    auto parsed = std::make_unique<SCAN_MSG>();
    const int error = parseLine(line.c_str(), id, *parsed);
    // Stands unless the line parses; 47 then says that it was handed to ExecuteLine(), not that it
    // has completed.
    int result = 52;
    if (error) {
        // Error 63 gets no status text, though the result may still be posted below.
        if (error != 63) {
            char reason[128] = {};
            FormatSCLError(error, reason);
            std::snprintf(text, sizeof text, "Invalid Scl: \"%s\" - %s.", line.c_str(), reason);
            status(text, 1);
        }
    } else {
        m_line = line;
        // Hands over the parsed record, so ExecuteLine() need not parse the line again.
        ExecuteLine(line.c_str(), id, std::move(parsed));
        result = 47;
    }
    // Only script names and unknown lines get a result; the request's sequence goes along, so the
    // sender can match it.
    if (id == SCL_MSG_SCRIPT || id == SCL_MSG_UNKNOWN)
        toMultiCast(kMsgRequestResult, 0, msg.sequence, __LINE__, static_cast<std::uintptr_t>(result));
    toMultiCast(kMsgSclLine, 0, 0, __LINE__);
}
