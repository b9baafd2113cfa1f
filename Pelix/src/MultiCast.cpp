// MultiCast.cpp -- the multicast task: every task's news into the host status record.
#include <pelix/MultiCast.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixUtils.h>

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <scanlink/ScanMsg.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

using namespace hoststatus;

// These limits count characters without the terminator. setText clears max + 1 bytes, so the field
// behind kHostLineMax, for example, takes 128 bytes of the record.
constexpr std::size_t kInstrumentLineMax = 59;
constexpr std::size_t kHostLineMax = 127;
constexpr std::size_t kAutoFocusTextMax = 127;
constexpr std::size_t kDataNameMax = 259;

/// Per node index of the node table: where its state byte sits in a status packet and where its
/// status block goes in the record, with the block's size and its error word's offset in it.
struct NodeLayout {
    // packetState indexes the raw packet, slot counts from kNodeStates in the record, block is an
    // absolute record offset, and errorAt is relative to the block. The two error bytes must lie
    // inside blockSize.
    std::size_t packetState;
    std::size_t slot;
    std::size_t block;
    std::size_t blockSize;
    std::size_t errorAt;
};
// Rows are in node index order, but slots and blocks are not: PDio is node 8 yet has slot 6. Taken
// in slot order the blocks touch without gaps: Intc 778 + 13 = 791 (PDio), 791 + 13 = 804 (Scan),
// 804 + 31 = 835 (Tmpr). Changing one size means moving every block after it.
constexpr NodeLayout kLayout[kNodeCount] = {
    {34, 0, 653, 13, 10}, // Adaq
    {36, 1, 666, 31, 29}, // Beam
    {32, 2, 697, 31, 29}, // CMon
    {33, 3, 728, 19, 1}, // Ephv
    {37, 4, 747, 31, 29}, // Fltr
    {39, 5, 778, 13, 8}, // Intc
    {38, 7, 804, 31, 29}, // Scan
    {35, 8, 835, 19, 1}, // Tmpr
    {68, 6, 791, 13, 10}, // PDio
};
constexpr std::uint8_t kNodeFailed = 0x04;

std::span<std::byte> fields(HOST_STATUS& host)
{
    return os::writableBytesOf(host.bytes);
}

void setLong(HOST_STATUS& host, std::size_t at, std::uint32_t value)
{
    os::storeLE32(fields(host), at, value);
}

std::uint32_t getLong(HOST_STATUS& host, std::size_t at)
{
    return os::loadLE32(fields(host), at);
}

// Clears the whole field first, so no tail of a longer old text remains, then copies at most max
// bytes. The last byte therefore stays zero and the text is always terminated. A null text just
// blanks the field.
void setText(HOST_STATUS& host, std::size_t at, std::size_t max, const char* text)
{
    std::memset(host.bytes + at, 0, max + 1);
    if (text)
        std::memcpy(host.bytes + at, text, std::min(std::strlen(text), max));
}

// Gives null when the message carries no packet, which callers must test before reading. The
// pointer looks into the message's own data, so it must not be kept after the message is gone.
const std::uint8_t* packetOf(const QMSG& msg)
{
    const IRSP_TYPE* packet = msg.Get<IRSP_TYPE>();
    return packet ? packet->bytes : nullptr;
}

std::uint16_t word16(const std::uint8_t* packet, std::size_t at)
{
    return os::loadLE16(os::bytesOf(std::span(packet + at, 2)));
}

} // namespace

// m_self sends back to this same task. Texts posted through it are not written into the record at
// once; they arrive later as messages of their own and are handled in a later pass of the loop.
MultiCast::MultiCast(MultiCastLinks links)
    : PelixTask("MultiCast", "MultiCast():  unable to create MultiCast queue", 35, 1000),
      m_links(std::move(links)), m_self([this](QMSG msg) { return Send(std::move(msg)); })
{ }

std::size_t MultiCast::NodeStateSlot(int node)
{
    return kNodeStates + kLayout[node].slot;
}

void MultiCast::ResetState()
{
    m_currentNode = kNoNode;
    m_filesOpen = false;
    m_clients = 0;
    m_autoFocusText.clear();
}

// Each pass waits for one message, loads the host record, lets HandleOn change the copy, writes it
// back and then informs once per counted client. The status lock is held from load to store, so
// other holders of that lock cannot change the record in between and have their change
// overwritten.
unsigned MultiCast::Entry()
{
    Trace("Start.\n");
    ResetState();
    HOST_STATUS host;
    setLong(host, kErrorNode, kNoNode);
    setLong(host, kFileState, kFilePelixDown);
    setLong(host, kInstrumentState, kStateDown);
    {
        std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
        if (StatusDb())
            StatusDb()->RetrieveHost(&host);
        // The error node is set again because the retrieve may have replaced the value given
        // above. Instrument and file state are not set again, so retrieved values for them stand.
        setLong(host, kErrorNode, kNoNode);
        setLong(host, kReserved344, 0);
        setLong(host, kAutoFocusRunning, 0);
        setText(host, kHostLine, kHostLineMax, "Pelix Coming Up ...");
        setText(host, kInstrumentLine, kInstrumentLineMax, "Instrument State Unknown ...");
        if (StatusDb())
            StatusDb()->UpdateHost(&host);
    }
    for (;;) {
        QMSG msg;
        // A wait that yields no message ends the task only if the queue has been released;
        // otherwise the loop simply waits again.
        if (!NextMessage(msg)) {
            if (m_queue && m_queue->Released())
                break;
            continue;
        }
        std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
        ZQStatus* db = StatusDb();
        if (db)
            db->RetrieveHost(&host);
        // Leaving here skips the store, so whatever must be seen after the end message has to be
        // written by an earlier one.
        if (!HandleOn(host, msg))
            break;
        if (db) {
            db->UpdateHost(&host);
            for (int i = 0; i < m_clients; ++i)
                db->InformNewHostStatus();
        }
    }
    Trace("Entry is down!\n");
    return 0;
}

void MultiCast::storeInstStatus(const std::uint8_t* packet)
{
    // Entry already holds this lock when a handler gets here. That works only because the mutex is
    // recursive; a plain one would deadlock the thread on itself.
    std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
    if (StatusDb() && packet)
        StatusDb()->UpdateInst(os::bytesOf(std::span(packet, IRSP_TYPE::kSize)));
}

// The instrument's answers: its identity, node states and scan packets.
bool MultiCast::onInstrumentPacket(HOST_STATUS& host, QMSG& msg)
{
    const std::uint8_t* packet = packetOf(msg);
    switch (msg.id) {
    case kMsgInquiry:
        if (!packet)
            break;
        if (word16(packet, kPacketStatus) == 1) {
            // Ten bytes are copied into an array of eleven zeros, so the identifier is terminated
            // even when the instrument fills all ten. The record receives the terminator too.
            char id[11] = {};
            std::memcpy(id, packet + kPacketBody, 10);
            std::memcpy(host.bytes + kInstrumentId, id, sizeof id);
            setLong(host, kScsiTarget, static_cast<std::uint32_t>(msg.param[2]));
            setLong(host, kScsiPort, static_cast<std::uint32_t>(msg.param[1]));
            setLong(host, kScsiBus, static_cast<std::uint32_t>(msg.param[3]));
            TraceText("Corvex Instrument ID:  %s; PortID %d; SCSI ID %d, Bus ID %d.\n", id,
                      static_cast<int>(msg.param[1]), static_cast<int>(msg.param[2]),
                      static_cast<int>(msg.param[3]));
            if (!Pelix_WriteInstrumentID(id))
                TraceText("%s.\n", "Unable to store the instrument identifier");
        } else {
            TraceText("Bad INQUIRY, ists = %d.  No dbs update.\n", word16(packet, kPacketStatus));
        }
        break;
    case kMsgNodeStatusAll:
        if (!packet)
            break;
        for (const NodeLayout& node : kLayout)
            host.bytes[kNodeStates + node.slot] = packet[node.packetState];
        storeInstStatus(packet);
        break;
    case kMsgShowPacket:
        if (!packet)
            break;
        std::memcpy(host.bytes + kLastPacketBytes, packet + kPacketMethod, 14);
        watchNodeErrors(host, packet);
        storeInstStatus(packet);
        if (PelixAutoFocus* focus = TheAutoFocus())
            focus->OnScanPacket(*msg.Get<IRSP_TYPE>());
        break;
    case kMsgScanStopped:
        if (PelixAutoFocus* focus = TheAutoFocus())
            focus->OnScanStopped();
        break;
    case kMsgNodeErrorPacket:
        // Naming the node here is what lets decodeNodeAnswer report its error as the current
        // failure. A plain node packet skips this step and, with no node named, updates only the
        // node's block and state.
        m_currentNode = static_cast<int>(msg.param[1]);
        [[fallthrough]];
    case kMsgNodePacket:
        if (!packet)
            break;
        decodeNodeAnswer(host, packet);
        storeInstStatus(packet);
        break;
    default:
        return false;
    }
    return true;
}

// The run's requests and data files.
bool MultiCast::onRunFiles(HOST_STATUS& host, QMSG& msg)
{
    switch (msg.id) {
    case kMsgRequestResult:
        setLong(host, kLastRequest, static_cast<std::uint32_t>(msg.param[1]));
        setLong(host, kLastState, static_cast<std::uint32_t>(msg.param[2]));
        break;
    case kMsgFilesNotCreated:
        m_filesOpen = false;
        setLong(host, kLastState, kMsgFilesNotCreated);
        PostStatusText(m_self, "Failed Creating Data Files ...", 1);
        break;
    case kMsgDataSet: {
        setLong(host, kFileState, kFileOpen);
        PostStatusText(m_self, "File(s) Opened ...", 1);
        m_filesOpen = true;
        if (const SCAN_MSG* request = msg.Get<SCAN_MSG>()) {
            // The name must end inside the record's field, whatever the request held.
            char name[kDataNameMax + 1] = {};
            // The array is one byte longer than the copy and starts as zeros, which is what
            // guarantees the end of the name.
            std::memcpy(name, request->payload + 36, kDataNameMax);
            setText(host, kDataName, kDataNameMax, name);
        }
        m_started = os::clock().now();
        break;
    }
    // The file state must leave kFileOpen here, because showElapsed runs after this handler and
    // would otherwise write the running time over the zeros.
    case kMsgStopRun:
        if (m_filesOpen) {
            PostStatusText(m_self, "File Closed ...", 1);
            m_filesOpen = false;
        }
        setLong(host, kFileState,
                getLong(host, kInstrumentState) == kStateScanning ? kFileScanning : kFileIdle);
        setText(host, kElapsed, 8, "00:00:00");
        break;
    case kMsgDiskLow:
        m_filesOpen = false;
        setLong(host, kLastState, kMsgDiskLow);
        PostStatusText(m_self, "Disk Space Low ...", 1);
        break;
    case kMsgCapLocFailed:
        setLong(host, kLastState, kMsgCapLocFailed);
        break;
    case kMsgScanRate:
        if (const SCAN_MSG* request = msg.Get<SCAN_MSG>())
            setLong(host, kScanRate, PayloadLong(*request, 0));
        break;
    default:
        return false;
    }
    return true;
}

// The instrument coming up, going down and scanning, and the service shutting down.
bool MultiCast::onInstrumentState(HOST_STATUS& host, QMSG& msg)
{
    switch (msg.id) {
    case kMsgShuttingDown:
        // Set here rather than posted: the end message may already be waiting behind this one.
        setLong(host, kInstrumentState, kStateDown);
        setLong(host, kFileState, kFilePelixDown);
        setLong(host, kAutoFocusRunning, 0);
        setText(host, kHostLine, kHostLineMax, "Pelix Down ...");
        setText(host, kInstrumentLine, kInstrumentLineMax, "Instrument State Unknown ...");
        TraceText("%s\n", "Pelix Down ...");
        TraceText("%s\n", "Instrument State Unknown ...");
        break;
    case kMsgInstrumentDown:
        setLong(host, kErrorNode, kNoNode);
        setLong(host, kErrorCode, 0);
        setLong(host, kInstrumentState, kStateDown);
        setLong(host, kFileState, kFileIdle);
        PostStatusText(m_self, "Instrument Down ...", 0);
        // Blanks the host line at once; the text posted next fills it when its own message comes
        // round. That text depends on m_filesOpen, so the flag is cleared only afterwards.
        setText(host, kHostLine, kHostLineMax, "");
        PostStatusText(m_self, m_filesOpen ? "File(s) Closed ..." : "Host Idle ...", 1);
        m_filesOpen = false;
        break;
    case kMsgInstrumentRebooting:
        m_filesOpen = false;
        setLong(host, kErrorNode, kNoNode);
        setLong(host, kErrorCode, 0);
        setLong(host, kInstrumentState, kStateRebooting);
        setLong(host, kFileState, kFileRebooting);
        PostStatusText(m_self, "Instrument Rebooting ...", 0);
        PostStatusText(m_self, "Firmware Downloading ...", 1);
        break;
    case kMsgInstrumentReady:
        setLong(host, kInstrumentState, kStateReady);
        PostStatusText(m_self, m_filesOpen ? "File(s) Still Opened ..." : "Host Idle ...", 1);
        setLong(host, kFileState, m_filesOpen ? kFileOpen : kFileIdle);
        break;
    case kMsgScanning:
        setLong(host, kInstrumentState, kStateScanning);
        // With all states at zero, a failure bit in the next scan packet counts as a change for
        // the nodes watchNodeErrors covers, so their status is requested again for this scan.
        std::memset(host.bytes + kNodeStates, 0, kNodeCount);
        setLong(host, kFileState, m_filesOpen ? kFileOpen : kFileScanning);
        break;
    default:
        return false;
    }
    return true;
}

// The host's own news: script lines and states, pauses, clients, texts and the auto-focus.
bool MultiCast::onHostNews(HOST_STATUS& host, QMSG& msg)
{
    switch (msg.id) {
    case kMsgSclLine:
        setLong(host, kErrorNode, kNoNode);
        setLong(host, kErrorCode, 0);
        break;
    case kMsgPauseStarted:
    case kMsgPauseEnded:
        setLong(host, kPaused, msg.id == kMsgPauseStarted ? 1 : 0);
        break;
    case kMsgClientHello:
        ++m_clients;
        break;
    case kMsgClientGone:
        --m_clients;
        break;
    // Nothing changes here, but returning true lets Entry store the record and inform the clients,
    // with the elapsed time refreshed on the way.
    case kMsgStatusInquiry:
        break;
    case kMsgStatusText: {
        const TextRecord* record = msg.Get<TextRecord>();
        if (!record)
            break;
        const char* text = record->c_str();
        TraceText("%s\n", text);
        if (msg.param[1])
            setText(host, kHostLine, kHostLineMax, text);
        else
            setText(host, kInstrumentLine, kInstrumentLineMax, text);
        break;
    }
    case kMsgScriptState:
        setLong(host, kLastState, static_cast<std::uint32_t>(msg.param[1]));
        // The autofocus text is held back until the script completes, then shown once and dropped.
        // A later completion without a new result blanks the field.
        if (msg.param[1] == kScriptCompleted) {
            setText(host, kAutoFocusText, kAutoFocusTextMax, m_autoFocusText.c_str());
            m_autoFocusText.clear();
        }
        break;
    case kMsgAutoFocusEnded:
        autoFocusEnded();
        setLong(host, kAutoFocusRunning, 0);
        break;
    case kMsgAutoFocus:
        startAutoFocus(host, msg);
        break;
    default:
        return false;
    }
    return true;
}

// While files are open, the time since they were opened.
void MultiCast::showElapsed(HOST_STATUS& host)
{
    if (getLong(host, kFileState) == kFileOpen) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - m_started).count();
        char elapsed[16];
        // As "%H:%M:%S" shows it: hours of the day.
        std::snprintf(elapsed, sizeof elapsed, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
        setText(host, kElapsed, 8, elapsed);
    }
}

int MultiCast::HandleOn(HOST_STATUS& host, QMSG& msg)
{
    if (msg.id == kMsgEndTask) {
        Trace("Get end task msg.\n");
        return 0;
    }
    // The groups are tried in turn and the first to return true ends the search; the trace is
    // reached only when all four decline.
    if (!onInstrumentPacket(host, msg) && !onRunFiles(host, msg) && !onInstrumentState(host, msg) &&
        !onHostNews(host, msg))
        Trace("Recv msg id %d, no act taken.\n", static_cast<int>(msg.id));
    showElapsed(host);
    return 1;
}

void MultiCast::decodeNodeAnswer(HOST_STATUS& host, const std::uint8_t* packet)
{
    const std::uint16_t code = word16(packet, kPacketNode);
    const int node = NodeIndexOfCode(code);
    const NodeInfo* info = NodeAt(node);
    // The null test comes first because an unknown code has no valid index into kLayout.
    if (info && code == info->state) {
        host.bytes[kNodeStates + kLayout[node].slot] = packet[kPacketBody];
    } else if (info && code == info->answer) {
        const NodeLayout& layout = kLayout[node];
        std::memcpy(host.bytes + layout.block, packet + kPacketBody, layout.blockSize);
        // The packet holds the error word high byte first and the record low byte first, so the
        // word just copied is overwritten in swapped order. Bytes 01 2C read as 0x012C and are
        // stored as 2C 01; for Adaq that is at 653 + 10 = 663.
        const std::uint16_t error =
            os::loadBE16(os::bytesOf(std::span(packet + kPacketBody + layout.errorAt, 2)));
        os::storeLE16(fields(host), layout.block + layout.errorAt, error);
        std::uint8_t& state = host.bytes[kNodeStates + layout.slot];
        // Only the failure bit follows the error word: state 0x01 becomes 0x05 on an error and
        // returns to 0x01 when the word is zero.
        state = error ? (state | kNodeFailed) : (state & ~kNodeFailed);
        if (error && m_currentNode == node) {
            TraceText("%s failed, error = 0x%x.\n", info->name, error);
            setLong(host, kErrorNode, static_cast<std::uint32_t>(node));
            setLong(host, kErrorCode, error);
            setLong(host, kLastState, 48);
        }
    }
    // The named node counts for one answer only, so a later plain answer is not reported as the
    // current failure.
    m_currentNode = kNoNode;
}

void MultiCast::watchNodeErrors(HOST_STATUS& host, const std::uint8_t* packet)
{
    // Ephv, Intc and Tmpr report their failures by other means during a scan.
    for (int node : {0, 1, 2, 4, 8, 6}) {
        const NodeLayout& layout = kLayout[node];
        std::uint8_t& stored = host.bytes[kNodeStates + layout.slot];
        const std::uint8_t seen = packet[layout.packetState] & kNodeFailed;
        // Compares only the failure bit and remembers it, so a lasting failure does not cause a
        // request with every packet. Stored 0x01 and packet 0x04 give 0x05 and one request; the
        // next packet with the bit set changes nothing.
        if ((stored & kNodeFailed) != seen) {
            stored = static_cast<std::uint8_t>((stored & ~kNodeFailed) | seen);
            PostNodeRequest(m_links.scl, node);
        }
    }
}

void MultiCast::autoFocusEnded()
{
    PelixAutoFocus* focus = TheAutoFocus();
    // Without an object the result is -1, which leads to the last branch; the branches for 0, 1
    // and 2 can therefore use focus unchecked.
    const int result = focus ? focus->Result() : -1;
    char text[kAutoFocusTextMax * 2];
    if (result == 0) {
        TraceText("AF Failed: Focus Postion = %d\n", focus->FocusPosition());
        m_autoFocusText = "Autofocus failed, for details see the AutoFocusLog.txt file.";
        if (focus->FocusPosition() != 0) {
            std::snprintf(text, sizeof text, "\nReturning to last valid focus position: %d steps from home.",
                          focus->FocusPosition());
            m_autoFocusText += text;
        }
    } else if (result == 1) {
        std::snprintf(text, sizeof text, "New focus position is %d steps from home.", focus->FocusPosition());
        m_autoFocusText = text;
    } else if (result == 2) {
        std::snprintf(text, sizeof text, "WARNING: %s\nNew focus position is %d steps from home.",
                      focus->Warning().c_str(), focus->FocusPosition());
        m_autoFocusText = text;
    } else {
        TraceText("Autofocus stopped by external command.\n");
        if (focus)
            focus->StopAutoFocus();
    }
}

void MultiCast::startAutoFocus(HOST_STATUS& host, QMSG& msg)
{
    // A new shared object is made for each request, before the request itself is checked. From
    // then on TheAutoFocus returns it, so scan packets go to the new object.
    PelixAutoFocus* focus = MakeAutoFocus(m_links.scl);
    if (!focus) {
        LogEvent("MustiCast(): unable to create AutoFocus sync object");
        return;
    }
    const SCAN_MSG* request = msg.Get<SCAN_MSG>();
    if (!request || !focus->StartAutoFocus(request->payload)) {
        TraceText("Start AutoFocusing Failed!\n");
        return;
    }
    TraceText("Starting AutoFocusing!\n");
    // Set only after a successful start; the ended message or a shutdown clears it.
    setLong(host, kAutoFocusRunning, 1);
}
