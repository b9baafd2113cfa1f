// PelixScan.cpp -- the scan task: requests to command packets, packets to the tasks that want them.
#include <pelix/PelixScan.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixUtils.h>
#include <pelix/ZQScsi.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <capscan/ZQCapReader.h>
#include <os/ByteOrder.h>
#include <pktcodec/ScanFields.h>
#include <scanlink/ScanMsg.h>

#include <os/Root.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

using std::chrono::milliseconds;

// One below the largest 32-bit value, and even like the other unit counts a data set gives. It
// also caps counts that are raised later.
constexpr std::int32_t kUnlimitedUnits = 2147483646;
// Strokes tried in the search for capillary locations before it is given up.
constexpr int kLocationAttempts = 30;
constexpr std::size_t kTemplateBytes = 384;
constexpr std::size_t kDaqBytes = 14;
constexpr std::size_t kNodeBodyBytes = 32;
/// The command packet's header and request words; payload from here.
constexpr std::size_t kCommandHeader = 32;
constexpr std::uint8_t kInstrumentCommand = 0x80;
constexpr std::uint8_t kLeaveProgram = 7;

// Sleeps by os::clock, the clock that also stamps m_sentAt. The whole scan task stands still
// meanwhile: no message is taken and no packet received.
void pause(long ms)
{
    os::clock().sleepFor(milliseconds(ms));
}

std::unique_ptr<SCAN_MSG> newRequest(MSGID id)
{
    return MakeRecord<SCAN_MSG>(id);
}

} // namespace

// The queue is not made here but in InitScan, so posts and flushes must cope with a null m_queue.
ZQScan::ZQScan(ScanLinks links)
    : PelixTask("ZQScan", "ZQScan():  unable to create ZQScan queue", 0, -1), m_links(std::move(links)),
      m_command(kScsiPacketSize, 0)
{ }

ZQScan::~ZQScan() = default;

// Puts the task back to its starting state and makes a new queue. False means that the queue could
// not be allocated or that the ESC file list did not pass; Root then gives up the start.
bool ZQScan::InitScan()
{
    m_wait = -1;
    std::fill(m_command.begin(), m_command.end(), 0);
    m_scanRate = 1;
    m_instState = 0; // so that the reset below takes effect and is announced
    SetInstrumentDown();
    // Every bank counts as used until a kMsgBankUse message says otherwise.
    std::fill(std::begin(m_bankUse), std::end(m_bankUse), 1);
    m_capLocWnd = GetCapLocCalWnd();
    m_firstInquiry = true;
    m_endFlag = false;
    try {
        m_queue = std::make_unique<ZQQueue>(GetScsiTimeOut() + 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!CheckEscConfig())
        return false;
    Trace("Init().\n");
    return true;
}

bool ZQScan::CheckEscConfig()
{
    char path[260] = {};
    if (!GetEscConfigPath(path, sizeof path)) {
        TraceText("Unable to access ESC-related registry info.\n");
        return false;
    }
    std::ifstream list(os::hostPath(path));
    if (!list) {
        TraceText("%s not found\n", path);
        return false;
    }
    // Every file the list names must be there before the instrument may need it.
    std::string line;
    while (std::getline(list, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const unsigned char first = line.empty() ? 0 : static_cast<unsigned char>(line[0]);
        // Lines that start with neither a letter nor a dot are passed over, blank ones included:
        // "; note" is skipped, ".\a" is parsed. One line that cannot be parsed fails the whole
        // check.
        if (!std::isalpha(first) && first != '.')
            continue;
        std::string source, target;
        if (!ParseConfigLine(line.c_str(), source, target))
            return false;
    }
    return true;
}

void ZQScan::Release()
{
    PelixTask::Release();
    // While the thread runs, Entry still receives into this buffer, so it is freed here only once
    // the task has stopped; otherwise Entry frees it on its way out.
    if (!Running())
        m_rx.reset();
}

int ZQScan::PostRequest(std::unique_ptr<SCAN_MSG> msg)
{
    if (!msg)
        return 0;
    // Read first, because the next statement gives the record away.
    const MSGID id = msg->id;
    return Send(QMSG(id, std::move(msg)));
}

int ZQScan::PostControl(MSGID id, std::uintptr_t word)
{
    // Before InitScan there is nobody to tell. Returning 1 counts as accepted, since callers take
    // 0 for a refused post.
    if (!m_queue)
        return 1;
    // Plain messages keep the first word empty: only requests carry a record there.
    return m_queue->Enqueue(QMSG(id, 0, word));
}

int ZQScan::Post(MSGID id, std::uintptr_t p1, std::uintptr_t, std::uintptr_t, std::uintptr_t, std::uintptr_t)
{
    return PostControl(id, p1);
}

// Begins a shutdown and then returns, so a caller that must not go on has to leave by itself.
void ZQScan::refused(int line)
{
    TraceText("crash file is %s, line is %d.\n", "PelixScan", line);
    Shutdown(kShutdownRefusedPost, 1);
}

// Each round takes at most one message and then receives one packet. While a request waits for its
// answer m_inProgress keeps further messages in the queue, so there is one request at a time on
// the link. m_wait sets the rhythm: -1 blocks on the queue while no scan runs, 50 returns quickly
// during a scan so that packets keep being read. HandleAnswer ends the wait, and the packet then
// goes to the SCL task or to handleScanData.
unsigned ZQScan::Entry()
{
    Trace("Start.\n");
    m_record = MakeRecord<StrokeRecord>();
    for (;;) {
        // Null after the last packet was handed to another task; a dropped packet leaves the
        // buffer here for reuse.
        if (!m_rx)
            m_rx = NewPacket();
        if (!m_rx) {
            refused(__LINE__);
            break;
        }
        // A reused buffer still holds the last packet's number and kind; without clearing they
        // could pass for a fresh answer.
        std::memset(m_rx->bytes + kPacketHost, 0, 4);
        std::memset(m_rx->bytes + kPacketKind, 0, 2);

        if (!m_inProgress) {
            QMSG msg;
            if (m_queue->Dequeue(msg, m_wait)) {
                m_inProgress = true;
                m_sent = false;
                const MSGID id = msg.id;
                if (!HandleMessage(msg))
                    break;
                // HandleMessage has just set m_capLoc from the data set, so this must come after
                // it. A new reader drops the locations of the run before.
                if (id == kMsgDataSet && m_capLoc) {
                    m_reader = std::make_unique<ZQCapReader>();
                    m_initiateNeeded = true;
                    m_locAttempts = 0;
                } else if (id == kMsgStopRun) {
                    m_reader.reset();
                }
                // A message that sent nothing has nothing to wait for: receiving now would only
                // wait out the time-out and take the quiet instrument for a dead one.
                if (!m_sent) {
                    finishMessage();
                    continue;
                }
            } else if (m_queue->Released()) {
                break;
            } else if (m_scanState != kStateScanning) {
                // The wait ran out and no scan is on, so there is no packet to expect.
                continue;
            }
        } else if (m_sent && m_scanState == kStateScanning &&
                   os::clock().now() - m_sentAt > std::chrono::seconds(GetScsiTimeOut())) {
            // The answer was lost while scan packets keep coming: give the SCL task's resend a
            // way out, or every later request would wait behind this one.
            finishMessage();
            // An answer that still comes late no longer matches and is left alone by HandleAnswer.
            m_lastRequest = -1;
        }

        if (!ScsiRecv(m_rx->bytes, sizeof m_rx->bytes)) {
            TraceText("ZQScan::Entry().\n");
            // This also ends the waiting request and empties the queue, so the next round starts
            // clean.
            SetInstrumentDown();
            continue;
        }
        // The header is read from the bytes here only: scan data carries it on in its record.
        const pktcodec::ScanFields header = pktcodec::decodeScanFields(os::bytesOf(m_rx->bytes));
        const std::uint16_t kind = header.type;
        const std::uint16_t status = header.status;
        if (kind == kMsgStartScan && status != 0 && status != 1)
            TraceText("Unexpected start scan status = %d.\n", status);
        // Comes before the filter below, so that an answer of a dropped kind, 4 for example, still
        // ends its request.
        if (kind != 0)
            HandleAnswer(*m_rx);
        if (kind < 8 || kind > 23 || kind == 16 || kind == 20 || kind == 21)
            continue; // dropped: the buffer is used again
        if (kind == kMsgNodeCommand)
            pause(25);
        // A view into m_rx, good only until the packet is handed on.
        const std::span<const std::byte> bytes = os::bytesOf(m_rx->bytes);
        // A start-scan packet for which CheckInstrumentStatus returns true ends the scan: the SCL
        // task gets it in place of the data path, and the task goes back to blocking on its queue.
        if (kind == kMsgStartScan && CheckInstrumentStatus(bytes)) {
            if (!m_links.scl.PostControl(kMsgResponse, std::move(m_rx)))
                refused(__LINE__);
            m_instState = kStateReady;
            m_scanState = kStateReady;
            m_wait = -1;
            finishMessage();
            m_lastRequest = -1;
            AnnounceState(kStateReady);
        } else if (kind == kMsgStartScan) {
            handleScanData(m_rx, header);
        } else {
            // Port and target stay 0 except for an inquiry answer with status 1.
            std::uintptr_t port = 0, target = 0;
            if (kind == kMsgInquiry && status == 1) {
                port = static_cast<std::uintptr_t>(GetScsiPort());
                target = static_cast<std::uintptr_t>(GetScsiTarget());
            }
            if (!m_links.scl.PostControl(kMsgResponse, std::move(m_rx), port, target))
                refused(__LINE__);
        }
    }
    m_reader.reset();
    m_rx.reset();
    m_record.reset();
    Trace("Entry is down!\n");
    return 0;
}

// Lets Entry take the next message. m_lastRequest is left alone, so whoever gives up on an answer
// clears it too.
void ZQScan::finishMessage()
{
    m_inProgress = false;
    m_sent = false;
}

// Takes one scan packet through start, capillary search and recording. The packet that answers the
// start request is itself the first one and is dropped; the second is copied to the SCL task and
// also goes on below. A packet that is not recorded goes to MultiCast alone, and a recorded one
// travels to the data-file task in its StrokeRecord. Where the packet is passed on, m_rx is left
// empty and Entry makes a new buffer.
void ZQScan::handleScanData(std::unique_ptr<IRSP_TYPE>& packet, const pktcodec::ScanFields& header)
{
    if (m_firstPacket) {
        m_firstPacket = false;
        m_forwardNext = true;
        return; // the buffer is used again
    }
    if (m_forwardNext) {
        // A copy, because the original is still needed below; failing to get one is treated like a
        // refused post.
        std::unique_ptr<IRSP_TYPE> copy = NewPacket();
        if (copy)
            std::memcpy(copy->bytes, packet->bytes, sizeof copy->bytes);
        pause(62);
        if (PelixAutoFocus* focus = TheAutoFocus())
            focus->OnDataStarted();
        if (!copy || !m_links.scl.PostControl(kMsgResponse, std::move(copy)))
            refused(__LINE__);
        m_forwardNext = false;
    }
    const bool reverse = header.direction == 'R';
    const bool method1 = header.method == kMethodRawPixels;
    if (m_capLoc && method1 && m_initiateNeeded) {
        // Only the data set's first stroke is looked at: a run starts on a forward stroke, and a
        // later reverse one belongs to a line already begun.
        if (std::exchange(m_skipReverseLoc, false) && reverse) {
            ForwardPacket(packet);
            return;
        }
        ++m_locAttempts;
        // Strokes are only forwarded until the locations are found. The stroke that succeeds falls
        // through and can be the first one recorded.
        if (m_reader && m_reader->Initiate(*packet, header, m_bankUse, m_scanRate)) {
            m_initiateNeeded = false;
            PostStatusText(m_links.multiCast, "Found capillary locations.  Collecting data ...", 1);
        } else {
            char text[96];
            std::snprintf(text, sizeof text, "Looking for capillary locations, retrying %d time(s) ...",
                          m_locAttempts);
            PostStatusText(m_links.multiCast, text, 1);
            // On the 30th failed try the search ends. With m_capLoc at 0 later strokes pass this
            // block by, and without a reader they get no intensities.
            if (m_locAttempts >= kLocationAttempts) {
                PostStatusText(m_links.multiCast, m_reader ? m_reader->GetErrorMessage() : "", 0);
                if (!m_links.proc.Post(kMsgCapLocFailed))
                    refused(__LINE__);
                m_capLoc = 0;
                m_reader.reset();
                m_locAttempts = 0;
            }
            ForwardPacket(packet);
            return;
        }
    }
    if (m_units <= 0 || !m_acqActive) {
        ForwardPacket(packet);
        return;
    }
    // The flag is cleared by the first stroke to get here, whatever its direction: a reverse one
    // is just forwarded, a forward one is recorded at once.
    if (std::exchange(m_skipReverseData, false) && reverse) {
        ForwardPacket(packet);
        return;
    }
    if (!m_record)
        m_record = MakeRecord<StrokeRecord>();
    // Without memory for a record the stroke is still forwarded, but it does not count against
    // m_units.
    if (!m_record) {
        ForwardPacket(packet);
        return;
    }
    m_record->info.locationWindow = static_cast<std::uint32_t>(m_capLocWnd);
    // Must come before the packet moves into the record, since it reads the packet's pixels.
    if (m_reader && method1)
        m_reader->GetIntensity(*packet, header, m_record->info.intensity0, m_record->info.intensity1);
    m_record->packet = std::move(packet);
    m_record->header = header;
    if (!m_links.proc.Post(kMsgDataRecord, std::move(m_record)))
        refused(__LINE__);
    // The count falls for each stroke posted. At 0 the watchdog is told that the run ends and the
    // SCL task is asked to stop the scan; packets that still arrive before the stop takes effect
    // are then forwarded without being recorded.
    if (--m_units == 0) {
        if (!m_links.watchDog.Post(kMsgStopRun))
            refused(__LINE__);
        if (!m_links.scl.PostRequest(newRequest(kMsgStopScan)))
            refused(__LINE__);
        m_capLoc = 0;
        m_acqActive = false;
    }
    m_record = MakeRecord<StrokeRecord>();
}

void ZQScan::ForwardPacket(std::unique_ptr<IRSP_TYPE>& packet)
{
    if (!m_links.multiCast.Post(kMsgShowPacket, std::move(packet)))
        refused(__LINE__);
}

// Matches a packet to the request in flight by the number that send() put at kPacketHost, and
// moves the scan state when a start or stop is confirmed. Whatever its kind, a matching answer
// frees Entry for the next message.
void ZQScan::HandleAnswer(IRSP_TYPE& packet)
{
    if (m_scanState != kStateReady && m_scanState != kStateScanning) {
        TraceText("crash file is %s, line is %d.\n", "PelixScan", __LINE__);
        Shutdown(kShutdownStateLost, 1);
        return;
    }
    // A negative m_lastRequest means that no answer is awaited. Packets that do not match are no
    // error: Entry still passes them on.
    if (m_lastRequest < 0 || PacketLong(packet, kPacketHost) != static_cast<std::uint32_t>(m_lastRequest))
        return;
    const std::uint16_t kind = PacketWord(packet, kPacketKind);
    if (m_scanState == kStateScanning) {
        if (kind == kMsgStopScan) {
            // With the scan over the task may block on its queue again.
            m_scanState = kStateReady;
            m_wait = -1;
            pause(62);
            AnnounceState(kStateReady);
            if (!m_links.scl.PostRequest(newRequest(kMsgNodeStatusAll)))
                refused(__LINE__);
            // The scan's packets may still wait in the data-file task's queue or MultiCast's: the
            // focus analysis that reads them must see them all before it hears that the scan
            // ended, or it ends on a scan cut short. The news takes the packets' own way.
            if (TheAutoFocus() && !m_links.proc.Post(kMsgScanStopped))
                refused(__LINE__);
        } else if (kind == kMsgNodeCommand) {
            pause(25);
        }
    } else {
        if (kind == kMsgDaqParms) {
            pause(62);
        } else if (kind == kMsgStartScan) {
            m_scanState = kStateScanning;
            // From now on packets come unasked, so the queue wait must be short for Entry to get
            // round to receiving them.
            m_wait = 50;
            m_firstPacket = true;
            AnnounceState(kStateScanning);
        } else if (kind == kMsgNodeCommand) {
            pause(25);
        }
    }
    finishMessage();
    m_lastRequest = -1;
}

// Returns 0 to end the task. The run messages set the counters here and are passed on; other
// requests go to the instrument. The request pointer looks into msg, so its fields must be read
// before Take gives the record to MultiCast.
int ZQScan::HandleMessage(QMSG& msg)
{
    SCAN_MSG* request = msg.Get<SCAN_MSG>();
    switch (msg.id) {
    case kMsgFilesNotCreated:
    case kMsgDiskLow: {
        // The instrument is still scanning in these two cases, so a stop is requested before the
        // run's state is cleared below.
        if (!m_links.scl.PostRequest(newRequest(kMsgStopScan)))
            refused(__LINE__);
    }
        [[fallthrough]];
    case kMsgStopRun:
    case kMsgCapLocFailed:
        m_capLoc = 0;
        m_acqActive = false;
        m_units = 0;
        // This message goes to MultiCast and the test task; the other three go to the data-file
        // task.
        if (msg.id == kMsgFilesNotCreated) {
            if (!m_links.multiCast.Post(msg.id) || !m_links.test.Post(msg.id))
                refused(__LINE__);
        } else if (!m_links.proc.Post(msg.id)) {
            refused(__LINE__);
        }
        break;
    case kMsgDataSet:
        if (!request)
            break;
        // A value other than 0 at offset 4 asks for a run without a set end.
        if (PayloadLong(*request, 4)) {
            m_units = kUnlimitedUnits;
        } else {
            // Computed in 64 bits so that adding ten cannot overflow. 0 becomes 10 and gives 20
            // units, 101 gives 111 and is rounded down to 110, and 2147483647 is cut to
            // kUnlimitedUnits. A result of 0 or less records nothing.
            std::int64_t interval = static_cast<std::int32_t>(PayloadLong(*request, 28));
            if (interval == 0)
                interval = 10;
            // Ten more than the data-file task writes: its delay window holds back the last ones.
            std::int64_t units = (interval + 10) & ~std::int64_t{1};
            m_units = static_cast<std::int32_t>(std::clamp<std::int64_t>(units, INT32_MIN, kUnlimitedUnits));
        }
        m_acqActive = true;
        m_capLoc = PayloadLong(*request, 16);
        m_skipReverseLoc = true;
        m_skipReverseData = true;
        m_capLocWnd = GetCapLocCalWnd();
        if (!m_links.multiCast.Post(kMsgDataSet, msg.Take<SCAN_MSG>()))
            refused(__LINE__);
        break;
    case kMsgScanRate:
        if (!request)
            break;
        m_scanRate = static_cast<std::int32_t>(PayloadLong(*request, 0));
        if (!m_links.multiCast.Post(kMsgScanRate, msg.Take<SCAN_MSG>()))
            refused(__LINE__);
        break;
    case kMsgBankUse:
        // Six 32-bit words, at offsets 0 to 20.
        if (request)
            for (int i = 0; i < 6; ++i)
                m_bankUse[i] = static_cast<int>(PayloadLong(*request, 4 * i));
        break;
    case kMsgAcquUpdatePeriod:
        // No units left means that no run is on whose length could change.
        if (m_units == 0) {
            Trace("Q_ACQU_UPDATE_PERIOD not allowed.\n");
        } else if (request) {
            // The change may be negative. With 50 units left, 5 gives 55, 0 stands for ten more
            // and gives 60, and -60 would fall below one and gives 1, so the run still ends
            // through the normal countdown.
            std::int64_t change = static_cast<std::int32_t>(PayloadLong(*request, 28));
            std::int64_t units = m_units;
            if (units + change < 1)
                units = 1;
            else
                units += change == 0 ? 10 : change;
            m_units = static_cast<std::int32_t>(std::min<std::int64_t>(units, kUnlimitedUnits));
            Trace("Recv: acq unit is %d.\n", m_units);
        }
        break;
    case kMsgAcquPause:
        // Pausing leaves m_units as it is: strokes are forwarded uncounted, and a resume goes on
        // from the same count.
        if (m_units == 0)
            Trace("Q_ACQU_PAUSE not allowed.\n");
        else
            m_acqActive = false;
        break;
    case kMsgAcquResume:
        if (m_units == 0)
            Trace("Q_ACQU_RESUME not allowed.\n");
        else
            m_acqActive = true;
        break;
    case kMsgEndTask:
        Trace("Get end task msg.\n");
        // Sent straight to the instrument, not through the SCL task, because this task takes no
        // further messages.
        SendCommand(kMsgStopScan);
        drainAfterStop();
        return 0;
    default:
        // Requests with a SCAN_MSG record come first; a check may also come as a plain message,
        // and complete packets arrive in a record type of their own.
        if (request)
            HandleRequest(msg, *request);
        else if (msg.id == kMsgCheckInstrument)
            CheckInstrument();
        else if (const CommandPacketRequest* full = msg.Get<CommandPacketRequest>();
                 full && (msg.id == 11 || msg.id == 12 || msg.id == 22))
            SendCommandPacket(msg.id, *full);
        else
            Trace("Get unknown msg %d.\n", static_cast<int>(msg.id));
        break;
    }
    // flushQueue may have removed the end message while this one was handled; the flag then ends
    // the task in its place.
    return m_endFlag ? 0 : 1;
}

void ZQScan::drainAfterStop()
{
    // Whatever the instrument still had to say up to the stop's answer; a quiet or dead
    // instrument must not hold the shutdown.
    for (int i = 0; i < 3; ++i) {
        // A failed receive ends the wait at once, and at most three packets are read.
        if (!m_rx || !ScsiRecv(m_rx->bytes, sizeof m_rx->bytes))
            return;
        if (PacketWord(*m_rx, kPacketKind) == kMsgStopScan)
            return;
    }
}

void ZQScan::HandleRequest(QMSG& msg, SCAN_MSG& request)
{
    // A short packet must not carry the words of the one before it.
    std::fill(m_command.begin() + kPacketKind, m_command.begin() + kCommandHeader + kTemplateBytes, 0);
    // Each case fills the payload in m_command, if it has one, before SendRequest adds the header
    // fields and sends it. The pauses hold back the commands they precede.
    switch (msg.id) {
    case kMsgCheckInstrument:
        CheckInstrument();
        return;
    case kMsgStartScan:
        SetTemplatePayload(request);
        pause(62);
        firstInquiry();
        SendRequest(request);
        return;
    case kMsgDaqParms:
        pause(62);
        SetDaqPayload(request);
        firstInquiry();
        SendRequest(request);
        return;
    case kMsgStopScan:
        pause(62);
        firstInquiry();
        SendRequest(request);
        return;
    case kMsgNodeCommand:
        pause(25);
        SetNodePayload(request);
        firstInquiry();
        SendRequest(request);
        return;
    case 4:
        SetWordPayload(request);
        firstInquiry();
        SendRequest(request);
        return;
    case kMsgInquiry:
        firstInquiry();
        SendRequest(request);
        return;
    case kMsgInstrumentRequest9:
    case kMsgNodeStatusAll:
    case kMsgInstrumentRequest18:
    case kMsgLeaveMonitor:
    case kMsgMacroAbort:
        SendRequest(request);
        return;
    default:
        // Complete command packets (11, 12, 22) come whole as CommandPacketRequest records; a
        // 1024-byte request cannot hold one.
        Trace("Get unknown msg %d.\n", static_cast<int>(msg.id));
        return;
    }
}

void ZQScan::SetTemplatePayload(const SCAN_MSG& request)
{
    std::memcpy(m_command.data() + kCommandHeader, request.payload, kTemplateBytes);
    // Offset 30 holds the payload's byte count, which send() reads back to work out the packet's
    // length.
    os::storeLE16(os::writableBytesOf(m_command), 30, kTemplateBytes);
}

void ZQScan::SetDaqPayload(const SCAN_MSG& request)
{
    const std::span<std::byte> command = os::writableBytesOf(m_command);
    os::storeLE16(command, kPacketNode, 16);
    os::storeLE16(command, 30, kDaqBytes);
    // The block's fields (bytes, 16-bit words, bytes) keep their order and their byte order.
    std::memcpy(m_command.data() + kCommandHeader, request.payload, kDaqBytes);
}

void ZQScan::SetNodePayload(const SCAN_MSG& request)
{
    const std::span<std::byte> command = os::writableBytesOf(m_command);
    m_command[4] = kInstrumentCommand;
    os::storeLE16(command, kPacketNode, PayloadWord(request, 0));
    // The body is 32 bytes; a larger count from a client would send what lies beyond it.
    std::uint16_t count = std::min<std::uint16_t>(PayloadWord(request, 8), kNodeBodyBytes);
    os::storeLE16(command, 30, count);
    // The whole body is copied whatever the count; the length is worked out from the count stored
    // above, not from this copy.
    std::memcpy(m_command.data() + kCommandHeader, request.payload + 16, kNodeBodyBytes);
}

void ZQScan::SetWordPayload(const SCAN_MSG& request)
{
    const std::span<std::byte> command = os::writableBytesOf(m_command);
    os::storeLE16(command, kPacketNode, 16);
    // The count is 4 though one 16-bit word is stored: the two bytes after it are zeros from the
    // clearing in HandleRequest.
    os::storeLE16(command, 30, 4);
    os::storeLE16(command, kCommandHeader, PayloadWord(request, 0));
}

// Gives the bytes to send. Code 4 with a count of 4 makes 32 + 4 = 36, code 22 takes a full packet
// whatever its count, and codes not named here send the 32-byte header alone. A large count can
// exceed the buffer, so SendCommandPacket checks the result before it copies.
std::size_t ZQScan::PacketLength(std::uint16_t code, std::uint16_t count)
{
    if (code == 4 || code == 11 || code == 12 || code == 13 || code == 14 || code == 17)
        return kCommandHeader + count;
    if (code == 22)
        return kScsiPacketSize;
    return kCommandHeader;
}

// Runs its body once after InitScan, since the flag is cleared before the post. The inquiry goes
// to the SCL task's queue and is not sent from here, so the payload already laid out in m_command
// stays intact.
void ZQScan::firstInquiry()
{
    while (m_firstInquiry) {
        m_firstInquiry = false;
        if (!m_links.scl.PostRequest(newRequest(kMsgInquiry)))
            refused(__LINE__);
    }
}

// Writes the marker, number and kind last, over whatever a copied packet held there, so that the
// answer can be matched. When sending fails the instrument is marked down, which drops the request
// and the queue; callers must then not call requestSent.
bool ZQScan::send(std::uint16_t code, std::uint32_t host)
{
    const std::span<std::byte> command = os::writableBytesOf(m_command);
    m_command[4] = kInstrumentCommand;
    os::storeLE32(command, kPacketHost, host);
    os::storeLE16(command, kPacketKind, code);
    if (!ScsiSend(m_command.data(), PacketLength(code, os::loadLE16(command, 30)))) {
        SetInstrumentDown();
        return false;
    }
    return true;
}

void ZQScan::SendRequest(const SCAN_MSG& request)
{
    if (send(static_cast<std::uint16_t>(request.id), request.sequence))
        requestSent(request.sequence);
}

void ZQScan::SendCommandPacket(MSGID id, const CommandPacketRequest& request)
{
    const auto code = static_cast<std::uint16_t>(id);
    // Measured on the request's own bytes, before anything in m_command is touched.
    const std::size_t length = PacketLength(code, os::loadLE16(os::bytesOf(request.packet.bytes), 30));
    if (length > m_command.size()) {
        // Its count names more bytes than a packet has.
        Trace("Bad command packet length %zu.\n", length);
        return;
    }
    std::memcpy(m_command.data(), request.packet.bytes,
                std::min(m_command.size(), sizeof request.packet.bytes));
    if (send(code, request.sequence))
        requestSent(request.sequence);
}

// Call only after a successful send: m_sent makes Entry wait for the answer, and m_sentAt starts
// the time-out it applies during a scan.
void ZQScan::requestSent(std::uint32_t sequence)
{
    m_lastRequest = sequence;
    m_sent = true;
    m_sentAt = os::clock().now();
}

// For commands whose answer nobody waits for: the number is 0 and m_lastRequest is cleared, so
// HandleAnswer matches nothing. The clearing sets the count to 0, so just the 32 header bytes go
// out.
void ZQScan::SendCommand(int code)
{
    std::fill(m_command.begin() + kPacketKind, m_command.begin() + kCommandHeader, 0);
    send(static_cast<std::uint16_t>(code), 0);
    m_lastRequest = -1;
}

// A two-step exchange outside the normal request path: it sends the leave command, reads the
// answer itself, and returns the answer's first 24 bytes with byte 4 changed. It uses ScsiSend
// directly, so a failure is only returned and CheckInstrument decides what follows.
bool ZQScan::ExitESC()
{
    std::fill(m_command.begin() + kPacketKind, m_command.begin() + kCommandHeader, 0);
    const std::span<std::byte> command = os::writableBytesOf(m_command);
    m_command[4] = kInstrumentCommand;
    os::storeLE32(command, kPacketHost, 0);
    os::storeLE16(command, kPacketKind, kMsgLeaveMonitor);
    if (!ScsiSend(m_command.data(), kCommandHeader))
        return false;
    TraceText("ZQScan::ExitESC().\n");
    std::vector<std::uint8_t> answer(kScsiPacketSize, 0);
    if (!ScsiRecv(answer.data(), answer.size()))
        return false;
    TraceText("Continue to issue ESC exiting command.\n");
    answer[4] = kLeaveProgram;
    return ScsiSend(answer.data(), 24) != 0;
}

void ZQScan::flushQueue()
{
    QMSG msg;
    // The queue may still be null, because InitScan marks the instrument down before it makes one.
    while (m_queue && m_queue->Dequeue(msg, 0)) {
        // The end message must survive a flush, or the task would never end.
        if (msg.id == kMsgEndTask)
            m_endFlag = true;
    }
}

// Acts on the state that CheckFirmwareVersion reports. Down empties the queue, and rebooting
// starts the firmware download and holds this task for several seconds; other states are just
// announced.
void ZQScan::CheckInstrument()
{
    const int state = CheckFirmwareVersion();
    const bool changed = state != m_instState;
    m_instState = state;
    if (state != kStateRebooting)
        AnnounceState(state);
    if (state == kStateDown) {
        flushQueue();
        // The check repeats every two seconds while the instrument is away: said once.
        if (changed)
            Trace("ESC down flush command queue.\n");
        return;
    }
    if (state != kStateRebooting)
        return;
    AnnounceState(kStateRebooting);
    pause(1000);
    const bool downloaded = DownloadEscConfig() != 0;
    pause(1000);
    // ExitESC is tried only after a successful download. If either fails the instrument is marked
    // down, which takes effect because m_instState holds the rebooting state at this point.
    if (downloaded && ExitESC()) {
        PostStatusText(m_links.multiCast, "Instrument Coming Up ...", 0);
        PostStatusText(m_links.multiCast, "Firmware Download Completed ...", 1);
        pause(6000);
        // Set after the six-second pause, so the other tasks hear of a ready instrument only once
        // it has had time to come up.
        m_instState = kStateReady;
        if (!m_links.proc.Post(kStateReady) || !m_links.watchDog.Post(kStateReady) ||
            !m_links.scl.PostControl(kStateReady))
            refused(__LINE__);
        // Asks for the inquiry data again, since the firmware has just been replaced.
        if (!m_links.scl.PostRequest(newRequest(kMsgInquiry)))
            refused(__LINE__);
    } else {
        PostStatusText(m_links.multiCast, "Firmware Download Failed ...", 1);
        SetInstrumentDown();
    }
}

// Ends whatever was going on: the run, the scan, the request in flight and the queued messages.
// The early return keeps repeated link failures from announcing the state again. m_scanState goes
// to ready, not down, because HandleAnswer shuts the program down in a state other than ready or
// scanning.
void ZQScan::SetInstrumentDown()
{
    if (m_instState == kStateDown)
        return;
    AnnounceState(kStateDown);
    m_firstPacket = true;
    m_skipReverseLoc = true;
    m_skipReverseData = true;
    m_lastRequest = -1;
    m_wait = -1;
    m_acqActive = false;
    m_capLoc = 0;
    m_units = 0;
    m_instState = kStateDown;
    m_scanState = kStateReady;
    finishMessage();
    flushQueue();
}

// The state's number doubles as the message id. The posts stop at the first one refused, and the
// shutdown begins there.
void ZQScan::AnnounceState(int state)
{
    const auto id = static_cast<MSGID>(state);
    if (!m_links.proc.Post(id) || !m_links.watchDog.Post(id, 0) || !m_links.scl.PostControl(id))
        refused(__LINE__);
}
