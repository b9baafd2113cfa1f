// PelixScl.cpp -- the SCL script task's ground: its queues, hand-overs to the other tasks, the
// instrument link, the script file and the template.
#include <pelix/PelixScl.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include "PelixSclLimits.h"

#include <capscan/Irsp.h>
#include <os/AtomicFile.h>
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
#include <fstream>
#include <utility>
#include <system_error>

namespace {

using namespace sclparts;
using std::chrono::milliseconds;

// OR-ed into a node's status byte by markNodeBusy(), so the byte's other bits survive;
// ClearState() zeroes the whole byte.
constexpr std::uint8_t kNodeBusy = 0x10;

/// The file the registry value CapLocTemplate names; empty when it cannot be read.
std::string templatePath()
{
    // The buffer starts zeroed, so a value that exists but is empty is treated like a missing one.
    char path[kPathMax] = {};
    if (!_GetRegStr("Corvex", "CapLocTemplate", path, sizeof path) || !path[0])
        return {};
    return path;
}

// Falls back to the mapped path when no file is found, so WriteTemplate() can still name a file
// that does not exist yet.
std::filesystem::path hostFile(const std::string& path)
{
    std::filesystem::path host = os::hostPath(path);
    std::optional<std::filesystem::path> found = os::findFileNoCase(host);
    return found ? *found : host;
}

} // namespace

// m_self turns this task into a port for helpers such as PostNodeRequest(): records go to
// PostRequest() and other messages to Send(). The request queue itself is made in Init(); until
// then PostRequest() accepts a record and drops it.
PelixScl::PelixScl(SclLinks links)
    : PelixTask("PelixScl", "PelixScl():  unable to create PelixScl queue", 10, 500),
      m_links(std::move(links)),
      m_self(RequestPort([this](std::unique_ptr<SCAN_MSG> msg) { return PostRequest(std::move(msg)); }),
             TaskPort([this](QMSG msg) { return Send(std::move(msg)); }))
{ }

// Closes the file directly instead of through AbortSCL(), so destruction posts nothing to the
// other tasks.
PelixScl::~PelixScl()
{
    if (m_script)
        std::fclose(m_script);
}

void PelixScl::Init()
{
    PelixTask::Init();
    try {
        // Without this queue the task cannot serve requests, so a failed allocation ends the
        // process at once, with no destructors run.
        m_requests = std::make_unique<ZQQueue>(80);
    } catch (const std::bad_alloc&) {
        LogEvent("PelixScl():  unable to create PelixScl queue");
        ErrorOut("PelixScl():  unable to create PelixScl queue");
        std::_Exit(0);
    }
    // The order matters for AbortSCL() below: with the state down it sends no stop to the
    // instrument, and with the script already closed it announces no script end. It still posts
    // kMsgPauseEnded.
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
    ClearState();
    const auto now = os::clock().now();
    // Both marks start equal, so a relative pause before any TIMEMARK line is not shortened:
    // startPause() subtracts only when m_markA is later than m_markB.
    m_lastInquiry = m_lastSweep = m_sentAt = m_markA = m_markB = now;
}

// Wakes NextMessage(). The count changes under the lock the waiter holds when it compares, so a
// ring between its look at the queue and its wait is not lost.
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
    // Queued first and rung after, so the woken loop finds the message already there.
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
    // A null record counts as a refused post, which toOwnRequests() turns into refused().
    if (!msg)
        return 0;
    if (!m_requests)
        return 1; // a task without a queue takes posts as done
    // Read before the move, because the constructor call below may empty msg before its other
    // argument is evaluated.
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
    // The count is noted before the queue is looked at. A message posted after an empty Dequeue()
    // then shows as a changed count, and the wait ends at once.
    unsigned seen = m_rings;
    for (;;) {
        lock.unlock();
        if (m_queue && m_queue->Dequeue(msg, 0))
            return 1;
        // Returns 0 just as a timeout does; Entry() checks Released() itself to tell the two
        // apart.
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
        // A timeout returns 0. A ring goes round the loop, which looks in the control queue again
        // and then returns, whether or not it found a message.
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
    // While the loop runs, Entry() does this clean-up itself on its way out; doing it here as well
    // would touch the script and the remote link from a second thread.
    if (m_queue && !Running())
        Shutdown();
    if (m_requests) {
        m_requests->Release();
        flushRequests();
    }
    PelixTask::Release();
    // Ends a wait in NextMessage(), so the loop sees the released queue without sitting out its
    // timeout.
    ring();
    // A running loop may still be using the queue, so it is destroyed only when there is no loop.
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
    // The cast drops fractions: 5.9 seconds count as 5.
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(os::clock().now() - then).count());
}

// Hand-overs -------------------------------------------------------------------------------------

void PelixScl::refused(int line)
{
    // Logs the line of the call whose post was refused, which the to...() helpers pass along. The
    // :: below is needed, since a plain Shutdown would find the member function, which takes no
    // arguments.
    TraceText("crash file is %s, line is %d.\n", "PelixScl", line);
    ::Shutdown(kShutdownRefusedPost, 1);
}

void PelixScl::toScan(std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (!m_links.scan.PostRequest(std::move(msg)))
        refused(line);
}

void PelixScl::toOwnRequests(std::unique_ptr<SCAN_MSG> msg, int line)
{
    if (!PostRequest(std::move(msg)))
        refused(line);
}

void PelixScl::postOwn(MSGID id, int line)
{
    // A record that could not be made arrives as null, is refused by PostRequest() and so ends in
    // refused().
    toOwnRequests(MakeRecord<SCAN_MSG>(id), line);
}

void PelixScl::toWatchDog(MSGID id, std::unique_ptr<SCAN_MSG> msg, int line)
{
    // msg may be null: kMsgAbort and kMsgStopRun are sent without a record.
    if (!m_links.watchDog.Post(id, std::move(msg)))
        refused(line);
}

void PelixScl::toProc(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                      int line)
{
    if (!m_links.proc.Post(id, p1, p2, p3, p4))
        refused(line);
}

// p3 has a default and therefore stands after line; a caller that passes it puts it last, as the
// kMsgRequestResult post does.
void PelixScl::toMultiCast(MSGID id, std::uintptr_t p1, std::uintptr_t p2, int line, std::uintptr_t p3)
{
    if (!m_links.multiCast.Post(id, p1, p2, p3))
        refused(line);
}

void PelixScl::toTest(MSGID id, int line)
{
    if (!m_links.test.Post(id))
        refused(line);
}

void PelixScl::status(const char* text, int line)
{
    PostStatusText(m_links.multiCast, text, line);
}

// Requests to the instrument ---------------------------------------------------------------------

void PelixScl::SendToInstrument(std::unique_ptr<SCAN_MSG> record)
{
    // Null means "send the last request again". With nothing saved there is nothing to do.
    if (!record) {
        if (!m_saved)
            return;
        // Sends a copy, so m_saved stays available for the next retry. The copy keeps its
        // sequence, so an answer to either sending matches m_awaited.
        record = MakeRecord<SCAN_MSG>(*m_saved);
    } else {
        m_saved = std::make_unique<SCAN_MSG>(*record);
    }
    // Reached with null only when the copy for a resend could not be made.
    if (!record) {
        refused(__LINE__);
        return;
    }
    // Taken before the record is moved away. From here Entry() holds back requests and script
    // lines until the answer comes or the time runs out.
    m_awaited = record->sequence;
    toScan(std::move(record), __LINE__);
    m_sentAt = os::clock().now();
}

bool PelixScl::AckTimedOut() const
{
    // Compares whole seconds with a strict >: with a limit of 5, the request times out once 6 full
    // seconds have passed.
    return secondsSince(m_sentAt) > GetScsiTimeOut();
}

bool PelixScl::IsNodeCommand(const SCAN_MSG& msg) const
{
    const NodeInfo* info = NodeAt(NodeIndexOfCode(PayloadWord(msg, 0)));
    const std::uint16_t kind = PayloadWord(msg, 0);
    // A code that belongs to a node but is neither its state nor its answer code is a command, and
    // only a command marks the node busy.
    return info && kind != info->state && kind != info->answer;
}

void PelixScl::markNodeBusy(int node)
{
    // While this is set, Entry() keeps asking for the node's status and takes no request or script
    // line.
    m_currentNode = node;
    if (node >= 0 && node < kNodeCount)
        m_nodeStatus[node] |= kNodeBusy;
}

void PelixScl::lineCompleted()
{
    // Both the autofocus and the status text use m_line, so it is cleared last.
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
    // May be called with no script open. It leaves m_scriptName alone and tells no other task;
    // that is left to the caller.
    if (m_script)
        std::fclose(m_script);
    m_script = nullptr;
}

void PelixScl::AbortSCL(int reason)
{
    // The stop goes through SendToInstrument(), so it replaces m_saved and m_awaited. Callers that
    // give up on the instrument run ClearState() afterwards to forget it again.
    if (m_state == kStateScanning)
        SendToInstrument(MakeRecord<SCAN_MSG>(kMsgStopScan));
    // The script's end is announced only if one was open, whereas kMsgPauseEnded below is posted
    // even when no pause was running.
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

void PelixScl::ClearState()
{
    m_line.clear();
    m_scriptName.clear();
    m_nodeStatus.fill(0);
    // -1 means that no answer is awaited; Entry() and onRunNews() test for a negative value.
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

int PelixScl::ReadNextLine(std::string& line, int& id, int& error)
{
    char buffer[kLineMax + 1];
    // Returns 1 for a faulty line too, with error set, so the caller can report it and stop the
    // script. 0 means the file has ended or none is open.
    while (m_script && std::fgets(buffer, sizeof buffer, m_script)) {
        TrimLeadingSpaceTabs(buffer);
        std::size_t length = std::strlen(buffer);
        // Cuts both characters of a "\r\n" ending, so scripts with Windows line ends parse alike.
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r'))
            buffer[--length] = '\0';
        if (length == 0)
            continue;
        id = 0;
        // Parses for the kind and the error only; ExecuteLine() parses again to fill the payload.
        error = ParseSCL(buffer, &id, nullptr, nullptr);
        if (id == SCL_MSG_COMMENT && error == 0)
            continue;
        line = buffer;
        return 1;
    }
    return 0;
}

bool PelixScl::OpenScript(const std::string& name)
{
    char folder[kPathMax] = {};
    if (!_GetRegStr("Corvex", "SclPath", folder, sizeof folder)) {
        TraceText("SCL Path not defined in the registry.\n");
        return false;
    }
    char file[2 * kPathMax + 8];
    // A script "wash" becomes <SclPath>\wash.scl; hostPath() then maps it to this machine.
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
    // The old script is closed only after the new one has opened, so a failed open leaves the
    // current script running.
    closeScript();
    m_script = script;
    m_scriptName = name.substr(0, kPathMax - 1);
    return true;
}

// Messages ---------------------------------------------------------------------------------------

void PelixScl::startScan(QMSG& msg, SCAN_MSG& request)
{
    // A start is dropped in any state but ready, for instance when a scan already runs.
    if (m_state != kStateReady)
        return;
    status("Scanning ...", 1);
    if (PelixAutoFocus* focus = TheAutoFocus())
        focus->OnStartAccepted();
    m_state = kStateScanning;
    // Writes the 192 values little-endian from the payload's first byte: value 5 lands in bytes 10
    // and 11, and the last in bytes 382 and 383.
    if (m_templateLoaded)
        for (std::size_t i = 0; i < m_template.size(); ++i)
            os::storeLE16(os::writableBytesOf(request.payload), 2 * i, m_template[i]);
    // Kept like every other request, so that a lost answer resends this start and not the
    // request before it.
    m_saved = std::make_unique<SCAN_MSG>(request);
    m_awaited = request.sequence;
    m_sentAt = os::clock().now();
    // The record leaves msg here, and request refers to that record, so the copy and the sequence
    // must be taken first.
    toWatchDog(kMsgStartScan, msg.Take<SCAN_MSG>(), __LINE__);
}

void PelixScl::SendNodeLine(const char* text)
{
    std::unique_ptr<SCAN_MSG> msg = MakeRecord<SCAN_MSG>(kMsgNodeCommand);
    if (!msg) {
        refused(__LINE__);
        return;
    }
    int id = 0;
    ParseSCL(text, &id, msg->payload, nullptr);
    const int node = NodeIndexOfCode(PayloadWord(*msg, 0));
    // A code that names no node is dropped before anything is marked busy or sent.
    if (node == kNoNode)
        return;
    markNodeBusy(node);
    SendToInstrument(std::move(msg));
}

bool PelixScl::templateForDaq(const SCAN_MSG& request, const char* failText)
{
    // Methods 0 and 7 to 16 need the template; method 5, say, is sent on without reading the file.
    if (!needsTemplate(request.payload[0]))
        return true;
    if (ReadTemplate()) {
        m_templateLoaded = true;
        return true;
    }
    // False tells the caller not to send the acquisition request; the script has been aborted by
    // then.
    if (!m_autoFocusRunning) {
        status(failText, 1);
        AbortSCL(40);
        return false;
    }
    // The autofocus sends its acquisition parameters as lines; without this an instrument that
    // has no template file yet could never take its first one.
    m_template.fill(0);
    status("Autofocus:  Template Info Unavailable.  Continue without Template.", 1);
    return true;
}

bool PelixScl::ReadTemplate()
{
    const std::string path = templatePath();
    if (path.empty()) {
        status("Fail getting registry info for template file", 1);
        return false;
    }
    std::ifstream in(hostFile(path));
    if (!in) {
        status("Fail opening template file", 1);
        return false;
    }
    // Read into a local array, so a file that breaks off after 100 values leaves the earlier
    // m_template untouched.
    std::array<std::uint16_t, 192> values{};
    for (std::uint16_t& value : values) {
        int read = 0;
        if (!(in >> read)) {
            status("Fail reading template information", 1);
            return false;
        }
        // Keeps the low 16 bits: 70000 becomes 4464.
        value = static_cast<std::uint16_t>(read);
    }
    m_template = values;
    return true;
}

bool PelixScl::WriteTemplate()
{
    // Stays null on success; otherwise it holds the text of the step that failed, so the reports
    // to the user and the autofocus are made in one place below.
    const char* failure = nullptr;
    const std::string path = templatePath();
    if (path.empty()) {
        failure = "Fail getting registry info for template file";
    } else {
        os::AtomicFile file(hostFile(path));
        if (!file.ok()) {
            failure = "Fail opening template file";
        } else {
            // One decimal number per line, the form ReadTemplate() reads back.
            std::string text;
            for (std::uint16_t value : m_template)
                text += std::to_string(static_cast<unsigned>(value)) + "\n";
            if (!file.write(text) || !file.commit())
                failure = "Fail writing template information";
        }
    }
    PelixAutoFocus* focus = TheAutoFocus();
    if (failure) {
        status(failure, 1);
        status("Fail updating template info", 1);
        if (focus)
            focus->SetTemplateResult(0);
        return false;
    }
    status("Template Updated Successfully!", 1);
    if (focus)
        focus->SetTemplateResult(1);
    return true;
}
