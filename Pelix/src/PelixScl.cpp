// PelixScl.cpp -- the SCL script task: its queues, main loop, requests, lines and scripts.
#include <pelix/PelixScl.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixTasks.h>

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <os/FileLookup.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <remotelink/Remotelink.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>
#include <system_error>

namespace {

using std::chrono::milliseconds;

constexpr std::size_t kLineMax = 1024;
constexpr std::size_t kPathMax = 260;
constexpr int kMaxRetries = 3;
constexpr std::uint8_t kNodeBusy = 0x10;

bool needsTemplate(std::uint8_t method)
{
    return method == 0 || (method >= 7 && method <= 16);
}

std::string payloadText(const SCAN_MSG& msg, std::size_t at, std::size_t max)
{
    const char* text = reinterpret_cast<const char*>(msg.payload + at);
    return std::string(text, strnlen(text, std::min(max, kScanMsgPayloadSize - at)));
}

} // namespace

PelixScl::PelixScl() : PelixTask("PelixScl", "PelixScl():  unable to create PelixScl queue", 10, 500) { }

PelixScl::~PelixScl()
{
    if (m_script)
        std::fclose(m_script);
}

void PelixScl::Init()
{
    PelixTask::Init();
    try {
        m_requests = std::make_unique<ZQQueue>(80);
    } catch (const std::bad_alloc&) {
        LogEvent("PelixScl():  unable to create PelixScl queue");
        ErrorOut("PelixScl():  unable to create PelixScl queue");
        std::_Exit(0);
    }
    m_state = kStateDown;
    m_hold = false;
    closeScript();
    m_templateLoaded = false;
    m_templatePending = false;
    m_autoFocusRunning = false;
    m_polling = false;
    m_dataFileOpen = false;
    m_inProgress = false;
    m_rotation = 7;
    AbortSCL(66);
    clearState();
    const auto now = os::clock().now();
    m_lastInquiry = m_lastSweep = m_sentAt = m_markA = m_markB = now;
}

void PelixScl::ring()
{
    {
        std::lock_guard<std::mutex> guard(m_bellLock);
        ++m_rings;
    }
    m_bell.notify_all();
}

int PelixScl::PostControl(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3,
                          std::uintptr_t p4, std::uintptr_t p5)
{
    return PelixTask::Post(id, p1, p2, p3, p4, p5);
}

int PelixScl::PostControl(MSGID id, std::unique_ptr<IRSP_TYPE> packet, std::uintptr_t w1, std::uintptr_t w2,
                          std::uintptr_t w3)
{
    return PelixTask::Post(id, std::move(packet), w1, w2, w3);
}

int PelixScl::Send(QMSG msg)
{
    int ok = PelixTask::Send(std::move(msg));
    ring();
    return ok;
}

int PelixScl::Post(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                   std::uintptr_t p5)
{
    return PostControl(id, p1, p2, p3, p4, p5);
}

int PelixScl::PostRequest(std::unique_ptr<SCAN_MSG> msg)
{
    if (!msg)
        return 0;
    if (!m_requests)
        return 1; // a task without a queue takes posts as done
    const MSGID id = msg->id;
    int ok = m_requests->Enqueue(QMSG(id, std::move(msg)));
    ring();
    return ok;
}

int PelixScl::NextMessage(QMSG& msg)
{
    // The control queue only, waiting as the loop asks; a request that arrives meanwhile ends
    // the wait early, so requests need not sit out the whole pass.
    const long wait = m_state == kStateScanning ? 2000 : m_waitMs;
    std::unique_lock<std::mutex> lock(m_bellLock);
    unsigned seen = m_rings;
    for (;;) {
        lock.unlock();
        if (m_queue && m_queue->Dequeue(msg, 0))
            return 1;
        if (!m_queue || m_queue->Released())
            return 0;
        lock.lock();
        if (m_rings != seen) {
            // A control post rang: look again; a request post ends the wait.
            seen = m_rings;
            lock.unlock();
            if (m_queue->Dequeue(msg, 0))
                return 1;
            return 0;
        }
        if (!os::clock().waitFor(m_bell, lock, milliseconds(wait), [&] { return m_rings != seen; }))
            return 0;
    }
}

void PelixScl::flushRequests()
{
    if (m_requests)
        m_requests->Flush();
}

void PelixScl::Release()
{
    if (m_queue && !Running())
        Shutdown();
    if (m_requests) {
        m_requests->Release();
        flushRequests();
    }
    PelixTask::Release();
    ring();
    if (!Running())
        m_requests.reset();
}

void PelixScl::Shutdown()
{
    AbortSCL(53);
    m_remote.reset();
}

long PelixScl::secondsSince(os::Clock::time_point then) const
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - then).count());
}

// Hand-overs -------------------------------------------------------------------------------------

void PelixScl::refused(int line)
{
    TraceText("crash file is %s, line is %d.\n", "PelixScl", line);
    ::Shutdown(kShutdownRefusedPost, 1);
}

void PelixScl::toScan(std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (!Tasks().scan.PostRequest(std::move(msg)))
        refused(line);
}

void PelixScl::toOwnRequests(std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (!PostRequest(std::move(msg)))
        refused(line);
}

void PelixScl::postOwn(MSGID id, int line)
{
    toOwnRequests(MakeRecord<SCAN_MSG>(id), line);
}

void PelixScl::toWatchDog(MSGID id, std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (!Tasks().watchDog.Post(id, std::move(msg)))
        refused(line);
}

void PelixScl::toProc(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                      int line)
{
    if (!Tasks().proc.Post(id, p1, p2, p3, p4))
        refused(line);
}

void PelixScl::toMultiCast(MSGID id, std::uintptr_t p1, std::uintptr_t p2, int line, std::uintptr_t p3)
{
    if (!Tasks().multiCast.Post(id, p1, p2, p3))
        refused(line);
}

void PelixScl::toTest(MSGID id, int line)
{
    if (!Tasks().test.Post(id))
        refused(line);
}

void PelixScl::status(const char* text, int line)
{
    PostStatusText(text, line);
}

// Requests to the instrument ---------------------------------------------------------------------

void PelixScl::sendToInstrument(std::unique_ptr<SCAN_MSG> record)
{
    if (!record) {
        if (!m_saved)
            return;
        record = MakeRecord<SCAN_MSG>(*m_saved);
    } else {
        m_saved = std::make_unique<SCAN_MSG>(*record);
    }
    if (!record) {
        refused(__LINE__);
        return;
    }
    m_awaited = record->sequence;
    toScan(std::move(record), __LINE__);
    m_sentAt = os::clock().now();
}

bool PelixScl::ackTimedOut() const
{
    return secondsSince(m_sentAt) > GetScsiTimeOut();
}

bool PelixScl::isNodeCommand(const SCAN_MSG& msg) const
{
    const NodeInfo* info = NodeAt(NodeIndexOfCode(PayloadWord(msg, 0)));
    const std::uint16_t kind = PayloadWord(msg, 0);
    return info && kind != info->state && kind != info->answer;
}

void PelixScl::markNodeBusy(int node)
{
    m_currentNode = node;
    if (node >= 0 && node < kNodeCount)
        m_nodeStatus[node] |= kNodeBusy;
}

void PelixScl::lineCompleted()
{
    if (PelixAutoFocus* focus = TheAutoFocus())
        focus->NotifyCompleted(m_line.c_str());
    char text[kLineMax + 32];
    std::snprintf(text, sizeof text, "Complete \"%s\".", m_line.c_str());
    status(text, 1);
    m_line.clear();
}

// State ------------------------------------------------------------------------------------------

void PelixScl::closeScript()
{
    if (m_script)
        std::fclose(m_script);
    m_script = nullptr;
}

void PelixScl::AbortSCL(int reason)
{
    if (m_state == kStateScanning)
        sendToInstrument(MakeRecord<SCAN_MSG>(kMsgStopScan));
    if (m_script) {
        closeScript();
        m_scriptName.clear();
        TraceText("PelixScl():  Close SCL script.\t\t\tAbortSCL(%d)\n", reason);
        toMultiCast(kMsgScriptState, 0, static_cast<std::uintptr_t>(reason), __LINE__);
    }
    m_pauseActive = false;
    m_autoFocusRunning = false;
    toMultiCast(kMsgPauseEnded, 0, 0, __LINE__);
}

void PelixScl::clearState()
{
    m_line.clear();
    m_scriptName.clear();
    m_nodeStatus.fill(0);
    m_awaited = -1;
    m_saved.reset();
    m_errorNode = kNoNode;
    m_currentNode = kNoNode;
    m_hold = false;
    m_autoFocusRunning = false;
    m_polling = false;
    m_dataFileOpen = false;
    m_retries = 0;
}

// Main loop --------------------------------------------------------------------------------------

unsigned PelixScl::Entry()
{
    Trace("Start.\n");
    if (AutomationMode()) {
        m_remote = std::make_unique<CPelixRemoteBase>();
        std::string reason;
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
            if (!handleMessage(msg, false))
                break;
        } else if (!m_queue || m_queue->Released()) {
            break;
        }

        if (m_state == kStateDown || m_state == kStateRebooting) {
            flushRequests();
            os::clock().sleepFor(milliseconds(2000));
            toScan(MakeRecord<SCAN_MSG>(kMsgCheckInstrument), __LINE__);
            continue;
        }
        if (m_awaited >= 0) {
            if (!ackTimedOut())
                continue;
            if (m_retries < kMaxRetries) {
                sendToInstrument(nullptr);
                ++m_retries;
                char text[80];
                std::snprintf(text, sizeof text, "Ack not recv before time out.  Retry %d time(s)...",
                              m_retries);
                status(text, 1);
            } else {
                AbortSCL(49);
                char text[80];
                std::snprintf(text, sizeof text, "Failed recv ack %d times.  Abort current req!", m_retries);
                status(text, 1);
                clearState();
                m_inProgress = false;
                m_state = kStateDown;
                toScan(MakeRecord<SCAN_MSG>(kMsgCheckInstrument), __LINE__);
            }
            continue;
        }
        if (m_hold) {
            if (m_state == kStateReady)
                m_hold = false;
            continue;
        }
        if (m_currentNode != kNoNode) {
            os::clock().sleepFor(milliseconds(500));
            requestNodeStatus(m_currentNode);
            continue;
        }
        QMSG request;
        if (m_requests && m_requests->Dequeue(request, 0)) {
            m_fromRequests = true;
            int goOn = handleMessage(request, true);
            m_fromRequests = false;
            if (!goOn)
                break;
            if (m_awaited >= 0)
                continue;
        }
        if ((m_state == kStateReady || m_polling) && pollInstrument())
            continue;
        if (m_script && !m_autoFocusRunning) {
            if (m_pauseActive) {
                if (secondsSince(m_pauseStart) <= static_cast<long>(m_pauseMinutes * 60))
                    continue;
                m_pauseActive = false;
                toMultiCast(kMsgPauseEnded, 0, 0, __LINE__);
            }
            std::string line;
            int id = 0;
            int error = 0;
            if (readNextLine(line, id, error)) {
                char text[2 * kLineMax + 128];
                if (!error) {
                    std::snprintf(text, sizeof text, "Executing \"%s\".", line.c_str());
                    status(text, 1);
                    executeLine(line.c_str(), 0);
                } else {
                    char reason[128] = {};
                    FormatSCLError(error, reason);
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
            closeScript();
            toMultiCast(kMsgScriptState, 0, kScriptCompleted, __LINE__);
        }
        if (m_state == kStateReady || m_polling)
            sweepNodeStatus();
    }
    m_remote.reset();
    AbortSCL(59);
    Trace("Entry is down!\n");
    return 0;
}

int PelixScl::readNextLine(std::string& line, int& id, int& error)
{
    char buffer[kLineMax + 1];
    while (m_script && std::fgets(buffer, sizeof buffer, m_script)) {
        TrimLeadingSpaceTabs(buffer);
        std::size_t length = std::strlen(buffer);
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = '\0';
        if (length == 0)
            continue;
        id = 0;
        error = ParseSCL(buffer, &id, nullptr, nullptr);
        if (id == SCL_MSG_COMMENT && error == 0)
            continue;
        line = buffer;
        return 1;
    }
    return 0;
}

bool PelixScl::openScript(const std::string& name)
{
    char folder[kPathMax] = {};
    if (!_GetRegStr("Corvex", "SclPath", folder, sizeof folder)) {
        TraceText("SCL Path not defined in the registry.\n");
        return false;
    }
    char file[2 * kPathMax + 8];
    std::snprintf(file, sizeof file, "%s\\%s.scl", folder, name.c_str());
    std::optional<std::filesystem::path> path = os::findFileNoCase(os::hostPath(file));
    std::error_code error;
    if (!path || !std::filesystem::is_regular_file(*path, error)) {
        TraceText("%s is not a file.\n", file);
        return false;
    }
    std::FILE* script = std::fopen(path->c_str(), "r");
    if (!script)
        return false;
    closeScript();
    m_script = script;
    m_scriptName = name.substr(0, kPathMax - 1);
    return true;
}

// Messages ---------------------------------------------------------------------------------------

int PelixScl::handleMessage(QMSG& msg, bool fromRequests)
{
    // Only the request queue carries requests; a control message's record is never one.
    SCAN_MSG* record = fromRequests ? msg.Get<SCAN_MSG>() : nullptr;
    auto takeRecord = [&msg, &record] {
        if (!std::exchange(record, nullptr))
            return std::unique_ptr<SCAN_MSG>();
        return msg.Take<SCAN_MSG>();
    };
    switch (msg.id) {
    case kMsgInquiry:
    case kMsgInstrumentRequest9:
    case kMsgNodeStatusAll:
    case kMsgInstrumentRequest18:
    case kMsgLeaveMonitor:
    case kMsgMacroAbort:
        if (record)
            sendToInstrument(takeRecord());
        break;
    case kMsgDaqParms:
        if (!record)
            break;
        if (needsTemplate(record->payload[0])) {
            if (readTemplate()) {
                m_templateLoaded = true;
            } else if (!m_autoFocusRunning) {
                status("Fail Getting Template Information...", 1);
                AbortSCL(40);
                break;
            } else {
                m_template.fill(0);
                status("Autofocus:  Template Info Unavailable.  Continue without Template.", 1);
            }
        }
        sendToInstrument(takeRecord());
        PostNodeRequest(0);
        break;
    case kMsgStartScan:
        if (record)
            startScan(msg, *record);
        break;
    case kMsgStopScan:
        if (record && m_state == kStateScanning)
            sendToInstrument(takeRecord());
        break;
    case kMsgNodeCommand:
        if (!record)
            break;
        if (NodeIndexOfCode(PayloadWord(*record, 0)) == kNoNode) {
            // A kind that names no node would be sent as a command of no node at all.
            Trace("Unsupported msg %d.\n", static_cast<int>(msg.id));
            break;
        }
        if (isNodeCommand(*record)) {
            markNodeBusy(NodeIndexOfCode(PayloadWord(*record, 0)));
            m_inProgress = true;
        }
        sendToInstrument(takeRecord());
        break;
    case kMsgSclLine:
        if (record)
            handleClientLine(*record);
        break;
    case kMsgResponse: {
        std::unique_ptr<IRSP_TYPE> packet = msg.Take<IRSP_TYPE>();
        if (!packet || m_awaited < 0 ||
            PacketLong(*packet, kPacketHost) != static_cast<std::uint32_t>(m_awaited))
            break;
        m_saved.reset();
        m_awaited = -1;
        m_retries = 0;
        HandleResponse(packet, msg.param[1], msg.param[2], msg.param[3]);
        toTest(kMsgResponse, __LINE__);
        break;
    }
    case kMsgFilesNotCreated:
    case kMsgDiskLow:
        AbortSCL(static_cast<int>(msg.id));
        m_dataFileOpen = false;
        if (!Tasks().scan.PostControl(msg.id))
            refused(__LINE__);
        break;
    case kMsgDataSet:
        if (!record)
            break;
        if (!handleDataSet(*record))
            break;
        toWatchDog(kMsgDataSet, takeRecord(), __LINE__);
        m_dataFileOpen = true;
        break;
    case kMsgStopRun:
        toWatchDog(kMsgStopRun, takeRecord(), __LINE__);
        m_dataFileOpen = false;
        break;
    case kMsgCapLocFailed:
        AbortSCL(40);
        postOwn(kMsgStopScan, __LINE__);
        break;
    case kMsgCapUse:
        if (record) {
            if (!Tasks().proc.Post(kMsgCapUse, takeRecord()))
                refused(__LINE__);
        }
        break;
    case kMsgBankUse:
        if (record)
            toScan(takeRecord(), __LINE__);
        break;
    case kMsgIgnoredRequest:
        break;
    case kMsgAcquUpdatePeriod:
        if (m_dataFileOpen) {
            toWatchDog(kMsgAcquUpdatePeriod, takeRecord(), __LINE__);
        } else {
            AbortSCL(43);
            status("Cannot update acqu period since no Data File Opened ...", 1);
        }
        break;
    case kMsgEndTask:
        Trace("Get end task msg.\n");
        return 0;
    case kMsgStatusInquiry: {
        if (!Tasks().multiCast.Post(kMsgStatusInquiry, takeRecord()))
            refused(__LINE__);
        break;
    }
    case kMsgInstrumentDown:
    case kMsgInstrumentRebooting:
        m_state = static_cast<int>(msg.id);
        AbortSCL(51);
        clearState();
        break;
    case kMsgInstrumentReady:
        if (m_state == kStateDown || m_state == kStateRebooting) {
            m_state = kStateReady;
            std::unique_ptr<SCAN_MSG> daq = MakeRecord<SCAN_MSG>(kMsgDaqParms);
            if (daq) {
                int id = 0;
                ParseSCL("DACPARM RAW, CURON, CHAN 4", &id, daq->payload, nullptr);
            }
            sendToInstrument(std::move(daq));
            executeLine("scanrate 0", 0);
            PostNodeRequest(0);
            sweepNodeStatus();
            postOwn(kMsgNodeStatusAll, __LINE__);
            executeLine("init", 0);
        } else if (m_state == kStateScanning) {
            m_hold = true;
        }
        m_state = kStateReady;
        break;
    case kMsgScanning:
        if (PelixAutoFocus* focus = TheAutoFocus())
            focus->OnStartAccepted();
        if (m_state == kStateReady)
            m_hold = true;
        m_state = kStateScanning;
        break;
    case kMsgPowerFail:
    case kMsgPowerRestored:
        AbortSCL(static_cast<int>(msg.id));
        toWatchDog(kMsgAbort, nullptr, __LINE__);
        if (msg.id == kMsgPowerFail) {
            status("Experiencing Power Failure ...", 1);
            executeLine("PowerFail", 0);
        } else {
            status("Power is Restored ...", 1);
            executeLine("PowerRestore", 0);
        }
        break;
    default:
        Trace("Unsupported msg %d.\n", static_cast<int>(msg.id));
        break;
    }
    return 1;
}

void PelixScl::startScan(QMSG& msg, SCAN_MSG& request)
{
    if (m_state != kStateReady)
        return;
    status("Scanning ...", 1);
    if (PelixAutoFocus* focus = TheAutoFocus())
        focus->OnStartAccepted();
    m_state = kStateScanning;
    if (m_templateLoaded)
        for (std::size_t i = 0; i < m_template.size(); ++i)
            os::storeLE16(os::writableBytesOf(request.payload), 2 * i, m_template[i]);
    // Kept like every other request, so that a lost answer resends this start and not the
    // request before it.
    m_saved = std::make_unique<SCAN_MSG>(request);
    m_awaited = request.sequence;
    m_sentAt = os::clock().now();
    toWatchDog(kMsgStartScan, msg.Take<SCAN_MSG>(), __LINE__);
}

void PelixScl::handleClientLine(SCAN_MSG& msg)
{
    if (m_state != kStateReady && m_state != kStateScanning)
        return;
    const std::string line = payloadText(msg, 0, kLineMax - 1);
    char text[2 * kLineMax + 128];
    std::snprintf(text, sizeof text, "Executing \"%s\".", line.c_str());
    status(text, 1);
    int id = 0;
    auto parsed = std::make_unique<SCAN_MSG>();
    const int error = ParseSCL(line.c_str(), &id, parsed->payload, nullptr);
    int result = 52;
    if (error) {
        if (error != 63) {
            char reason[128] = {};
            FormatSCLError(error, reason);
            std::snprintf(text, sizeof text, "Invalid Scl: \"%s\" - %s.", line.c_str(), reason);
            status(text, 1);
        }
    } else {
        m_line = line;
        executeLine(line.c_str(), id, std::move(parsed));
        result = 47;
    }
    if (id == SCL_MSG_SCRIPT || id == SCL_MSG_UNKNOWN)
        toMultiCast(kMsgRequestResult, 0, msg.sequence, __LINE__, static_cast<std::uintptr_t>(result));
    toMultiCast(kMsgSclLine, 0, 0, __LINE__);
}
