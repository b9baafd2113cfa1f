// PelixSclResponse.cpp -- the SCL task's half that reads the instrument's answers: starts and
// stops of scan with the template, node state reports and node errors, and the idle inquiries.
#include <pelix/PelixScl.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include "PelixSclLimits.h"

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>

#include <cstring>
#include <ctime>
#include <utility>

namespace {

using sclparts::needsTemplate;

// Bits of the state byte that UpdateByteStatus reads. They are tested separately, so 0x14 is busy
// and failed at once, while a byte with neither bit set counts as done.
constexpr std::uint8_t kNodeBusy = 0x10;
constexpr std::uint8_t kNodeFailed = 0x04;

struct HardwareError {
    int status;
    const char* text;
};

// Texts for the status of a refused scan start. Numbers 22 to 30 are left out because
// HandleResponse takes that range as node self-test failures; any other number not listed here
// gets the "Unknown Hardware Err" text in ReportHardwareError.
constexpr HardwareError kHardwareErrors[] = {
    {2, "Invalid data count ..."},
    {3, "Invalid command ..."},
    {4, "Invalid Test ..."},
    {5, "Scan Already In Progress"},
    {6, "Scan Not In Progress ..."},
    {7, "Macro In Progress ..."},
    {8, "Dwnld Data Unallocatable ..."},
    {9, "Dwnld Data Type Unknown ..."},
    {10, "Upld Data Type Unknown ..."},
    {11, "Bad Daq Parm Collect Type"},
    {12, "Bad Daq Parm Collect Current"},
    {13, "Bad Daq Parm Num Chan ..."},
    {14, "Bad Daq Parm Num Cap ..."},
    {15, "Bad Daq Parm Acq Method ..."},
    {16, "Bad Daq Parm Lines Per Pkt"},
    {17, "Bad DaqParm Scn Pkt Sz Too Big"},
    {18, "ESC Not Online ..."},
    {19, "Echn Node Var Not Bound ..."},
    {20, "Invalid Network Var Idx ..."},
    {21, "Prescan Time Out ..."},
    {31, "Fail to program 8254 on 1st PCIF ..."},
};

/// Where a node's answer carries its error word (big-endian), by node index.
constexpr std::size_t kErrorWordAt[kNodeCount] = {42, 61, 61, 33, 61, 40, 61, 33, 42};

} // namespace

// Branches on the kind word of the packet. The inquiry and node status kinds move the packet into
// another task's queue; the start, stop and default branches only read it, so it stays with the
// caller. w1 to w3 matter only for the inquiry, which passes them on unchanged.
void PelixScl::HandleResponse(std::unique_ptr<IRSP_TYPE>& packet, std::uintptr_t w1, std::uintptr_t w2,
                              std::uintptr_t w3)
{
    const std::uint16_t kind = PacketWord(*packet, kPacketKind);
    switch (kind) {
    case kMsgInquiry: {
        if (!m_links.proc.Post(kMsgInquiry, std::move(packet), w1, w2, w3))
            refused(__LINE__);
        return;
    }
    case kMsgNodeStatusAll: {
        if (!m_links.multiCast.Post(kMsgNodeStatusAll, std::move(packet)))
            refused(__LINE__);
        return;
    }
    case kMsgStartScan: {
        // The answer ends the wait for the start whether the scan began or not, so both flags are
        // cleared before the status is looked at.
        m_inProgress = false;
        m_hold = false;
        const int instrumentStatus = PacketWord(*packet, kPacketStatus);
        if (instrumentStatus == 0) {
            m_state = kStateScanning;
            if (needsTemplate(packet->bytes[kPacketMethod])) {
                // A zero word here means the template is being made. The flag then makes the next
                // stop-scan packet be read as template data, see kMsgStopScan.
                m_templatePending = PacketWord(*packet, 66) == 0;
                if (!m_templatePending)
                    status("Fail creating template.", 1);
            }
            return;
        }
        CheckInstrumentStatus(os::bytesOf(packet->bytes));
        status("Fail Start Scanning ...", 1);
        // Status 22 to 30 maps to node 0 to 8, so 25 names node 3. The range test keeps the index
        // within the node table before the name is read through NodeAt.
        if (instrumentStatus >= 22 && instrumentStatus <= 30) {
            const int node = instrumentStatus - 22;
            char text[64];
            std::snprintf(text, sizeof text, "%s Self-Test Failed ...", NodeAt(node)->name);
            status(text, 0);
            // Set before the node is asked, so that HandleNodeError recognises the node's answer
            // as the awaited one and aborts there. The other branch needs no answer and aborts at
            // once.
            m_errorNode = node;
            PostNodeRequest(m_self, node);
        } else {
            ReportHardwareError(instrumentStatus);
        }
        postOwn(kMsgNodeStatusAll, __LINE__);
        autoFocusStopped();
        return;
    }
    case kMsgStopScan:
        // Words are taken two bytes apart from the start of the body, so entry 3 comes from
        // kPacketBody + 6. The flag is cleared after writing, so a later stop without a template
        // does not overwrite the data.
        if (m_templatePending) {
            for (std::size_t i = 0; i < m_template.size(); ++i)
                m_template[i] = PacketWord(*packet, kPacketBody + 2 * i);
            WriteTemplate();
            m_templatePending = false;
        } else if (PelixAutoFocus* focus = TheAutoFocus()) {
            focus->SetTemplateResult(0);
        }
        m_inProgress = false;
        m_state = kStateReady;
        return;
    case kMsgNodeCommand:
        DispatchNodeResponse(packet);
        return;
    default:
        // Any other packet kind counts as the answer to the current line, but only while a line is
        // held and still in progress.
        if (!m_line.empty() && m_inProgress)
            lineCompleted();
        return;
    }
}

// Clears the flag before sending, so the end of a run is announced once even if a failed start and
// a node failure both come through here.
void PelixScl::autoFocusStopped()
{
    if (m_autoFocusRunning) {
        m_autoFocusRunning = false;
        toMultiCast(kMsgAutoFocusEnded, 0, 0, __LINE__);
    }
}

// Each node has one code for state reports and another for error answers, so the code gives both
// the node and the handler. A code that belongs to no node is dropped, and the packet stays with
// the caller.
void PelixScl::DispatchNodeResponse(std::unique_ptr<IRSP_TYPE>& packet)
{
    const std::uint16_t code = PacketWord(*packet, kPacketNode);
    const NodeInfo* info = NodeAt(NodeIndexOfCode(code));
    if (info && code == info->state)
        UpdateByteStatus(packet);
    else if (info && code == info->answer)
        HandleNodeError(packet);
}

void PelixScl::UpdateByteStatus(std::unique_ptr<IRSP_TYPE>& packet)
{
    const int node = NodeIndexOfCode(PacketWord(*packet, kPacketNode));
    // Node and state are read out first because the Post below moves the packet away; nothing
    // after it may touch the packet.
    const std::uint8_t state = packet->bytes[kPacketBody];
    m_nodeStatus[node] = state;
    if (!m_links.multiCast.Post(kMsgNodePacket, std::move(packet), static_cast<std::uintptr_t>(node)))
        refused(__LINE__);
    const bool failed = state & kNodeFailed;
    const bool busy = state & kNodeBusy;
    const char* name = NodeAt(node)->name;

    // Progress text is written only while a command runs. State 0x10 gives "BUSY ... EXECUTING",
    // 0x00 gives "IDLE ... DONE", and 0x04 gives "IDLE ... FAILED" after the waiting requests are
    // flushed.
    if (m_inProgress) {
        if (failed)
            flushRequests();
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[160];
        // tm_mon counts from 0 and tm_year from 1900, hence the + 1 and + 1900.
        std::snprintf(text, sizeof text, "%2d/%2d/%4d %2d:%2d:%2d >> %s %s, request %s.", local.tm_mon + 1,
                      local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, name,
                      busy ? "BUSY" : "IDLE", failed ? "FAILED" : (busy ? "EXECUTING" : "DONE"));
        status(text, 0);
    }
    // The node is done. The autofocus and the status text both use m_line, so it is cleared only
    // after them.
    if (!failed && !busy) {
        if (!m_line.empty() && m_inProgress) {
            if (PelixAutoFocus* focus = TheAutoFocus())
                focus->NotifyCompleted(m_line.c_str());
            char text[1100];
            std::snprintf(text, sizeof text, "\"%s\" completed.", m_line.c_str());
            status(text, 1);
        }
        m_line.clear();
        m_inProgress = false;
        m_currentNode = kNoNode;
        PostNodeRequest(m_self, node);
        return;
    }
    // Busy without failure: the line stays current until a later state report finishes or fails
    // it.
    if (!failed)
        return;
    if (node != m_currentNode) {
        // A node failed that no command of ours was waiting for: what the instrument does is no
        // longer what this task believes, so the service stops rather than drive it on.
        TraceText("crash file is %s, line is %d.\n", "PelixScl", __LINE__);
        ::Shutdown(kShutdownStateLost, 1);
        return;
    }
    // The failure is handled in two steps: here the node is marked and asked for its error, and
    // HandleNodeError completes the abort when the answer comes. m_inProgress is therefore left
    // set until then.
    m_errorNode = node;
    PostNodeRequest(m_self, node);
    m_currentNode = kNoNode;
    m_nodeStatus[node] = 0;
    if (m_inProgress) {
        char text[1400];
        // A script is named as aborted along with its failing line; a failure between lines names
        // only the script, and with neither there is nothing to print.
        if (!m_line.empty()) {
            if (!m_script)
                std::snprintf(text, sizeof text, "Failed executing \"%s\".", m_line.c_str());
            else
                std::snprintf(text, sizeof text, "Failed executing \"%s\", abort \"%s\".", m_line.c_str(),
                              m_scriptName.c_str());
            status(text, 1);
        } else if (!m_scriptName.empty() && m_script) {
            std::snprintf(text, sizeof text, "Node error happened, abort \"%s\".", m_scriptName.c_str());
            status(text, 1);
        }
    }
    autoFocusStopped();
    // Last, because the texts above still quote the line.
    m_line.clear();
}

// Separates the answer awaited after a failure, whose node is in m_errorNode, from one nobody
// waits for. The first is reported and aborts the SCL work; the second is only forwarded as an
// ordinary node packet.
void PelixScl::HandleNodeError(std::unique_ptr<IRSP_TYPE>& packet)
{
    const int node = NodeIndexOfCode(PacketWord(*packet, kPacketNode));
    if (node == m_errorNode) {
        // Must come before the Post, which takes the packet away.
        ReportNodeError(node, *packet);
        m_inProgress = false;
        if (!m_links.multiCast.Post(kMsgNodeErrorPacket, std::move(packet),
                                    static_cast<std::uintptr_t>(node)))
            refused(__LINE__);
        // The request that would have followed the failed command is dropped with it.
        QMSG next;
        if (m_requests && m_requests->Dequeue(next, 0)) {
            const SCAN_MSG* request = next.Get<SCAN_MSG>();
            if (request && next.id == kMsgSclLine) {
                int id = 0;
                // strnlen stops at the payload's size, so a text that fills it without a
                // terminator is still read within bounds.
                const std::string line(
                    reinterpret_cast<const char*>(request->payload),
                    strnlen(reinterpret_cast<const char*>(request->payload), sizeof request->payload));
                ParseSCL(line.c_str(), &id, nullptr, nullptr);
                // A dropped abort line will never run, so its sender gets a result under its own
                // sequence number here.
                if (id == SCL_MSG_ABORT)
                    toMultiCast(kMsgRequestResult, 0, request->sequence, __LINE__, 53);
            }
        }
        AbortSCL(48);
        m_nodeStatus.fill(0);
        // With the mark gone, a further answer from the same node is forwarded rather than
        // aborting again.
        m_errorNode = kNoNode;
    } else {
        if (!m_links.multiCast.Post(kMsgNodePacket, std::move(packet), static_cast<std::uintptr_t>(node)))
            refused(__LINE__);
    }
    m_currentNode = kNoNode;
}

void PelixScl::ReportNodeError(int node, const IRSP_TYPE& packet)
{
    // The index is checked before it is used in kErrorWordAt.
    if (node < 0 || node >= kNodeCount) {
        char text[40];
        std::snprintf(text, sizeof text, "Invalid Node ID %d.", node);
        status(text, 0);
        return;
    }
    // The word is stored high byte first: bytes 01 02 are read as 0x0201 and swapped to 0x0102.
    const std::uint16_t error = ByteSwap(PacketWord(packet, kErrorWordAt[node]));
    PostNodeErrorTexts(m_links.multiCast, node, error);
}

// Sends a node command carrying the node's state code. A reply with that code is routed by
// DispatchNodeResponse to UpdateByteStatus.
void PelixScl::RequestNodeStatus(int node)
{
    const NodeInfo* info = NodeAt(node);
    if (!info) {
        TraceText("Unsupported node ID %d.\n", node);
        return;
    }
    std::unique_ptr<SCAN_MSG> msg = MakeRecord<SCAN_MSG>(kMsgNodeCommand);
    if (msg) {
        os::storeLE16(os::writableBytesOf(msg->payload), 0, static_cast<std::uint16_t>(info->state));
        os::storeLE16(os::writableBytesOf(msg->payload), 8, 4);
    }
    SendToInstrument(std::move(msg));
}

// Makes one inquiry per call, taking the next slot of a ten-step rotation. Returns 1 when the
// inquiry timer was restarted, and 0 when it is too early or slot 9 was served.
int PelixScl::PollInstrument()
{
    // The comparison is strict, so a scan is polled only after more than 3 seconds.
    const long interval = m_state == kStateScanning ? 3 : 0;
    if (secondsSince(m_lastInquiry) <= interval)
        return 0;
    auto stops = [](int counter) { return counter == 0 || counter == 3 || counter == 5 || counter == 7; };
    m_rotation = (m_rotation + 1) % 10;
    // During a scan only slots 0, 3, 5 and 7 are used: after 7 the loop passes 8 and 9 and stops
    // at 0.
    if (m_state == kStateScanning)
        while (!stops(m_rotation))
            m_rotation = (m_rotation + 1) % 10;
    const bool ready = m_state == kStateReady;
    // Slot 9 is no node. It returns without touching m_lastInquiry, so the next call need not wait
    // again.
    if (m_rotation == 9) {
        if (ready)
            SendToInstrument(MakeRecord<SCAN_MSG>(kMsgNodeStatusAll));
        toMultiCast(kMsgStatusInquiry, 0, 0, __LINE__);
        return 0;
    }
    // The slot number serves as the node index. Nodes 3, 5 and 7 are asked in any state, the
    // others only when ready; slot 0 during a scan sends a status inquiry instead.
    if (m_rotation == 3 || m_rotation == 5 || m_rotation == 7 || ready) {
        // With this cleared, the polled node's idle report is not announced as a completed line.
        m_inProgress = false;
        PostNodeRequest(m_self, m_rotation);
    } else {
        toMultiCast(kMsgStatusInquiry, 0, 0, __LINE__);
    }
    m_lastInquiry = os::clock().now();
    return 1;
}

// Asks every node at once, at most once in about 3 seconds, timed apart from PollInstrument.
void PelixScl::SweepNodeStatus()
{
    if (secondsSince(m_lastSweep) <= 3)
        return;
    for (int node = 0; node < kNodeCount; ++node)
        PostNodeRequest(m_self, node);
    postOwn(kMsgStatusInquiry, __LINE__);
    m_lastSweep = os::clock().now();
}

// A listed status is also the abort code: 5 prints its text and aborts with 5. An unlisted one is
// printed in hex and aborts with 46, so 40 shows as "28".
void PelixScl::ReportHardwareError(int instrumentStatus)
{
    for (const HardwareError& error : kHardwareErrors) {
        if (error.status == instrumentStatus) {
            status(error.text, 1);
            AbortSCL(instrumentStatus);
            return;
        }
    }
    char text[48];
    std::snprintf(text, sizeof text, "Unknown Hardware Err %x ...", instrumentStatus);
    status(text, 1);
    AbortSCL(46);
}
