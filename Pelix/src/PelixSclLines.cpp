// PelixSclLines.cpp -- the SCL task's line executor: what each kind of line does, data sets,
// pauses and the capillary location template.
#include <pelix/PelixScl.h>

#include <pelix/PelixAutoFocus.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/RunRecord.h>

#include "PelixSclLimits.h"

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/FileLookup.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

using namespace sclparts;

constexpr std::size_t kDataNameAt = 36;
constexpr std::size_t kDataNameSize = 972;

bool isFolder(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(os::hostPath(path), error);
}

} // namespace

// Lines for the instrument: acquisition, scans, node commands, rates, capillaries, focus.
PelixScl::LineRun PelixScl::runInstrumentLine(int id, std::unique_ptr<SCAN_MSG>& record)
{
    switch (id) {
    case SCL_MSG_DACPARM:
        if (!templateForDaq(*record, "Fail Get Template Information..."))
            return LineRun::Finished;
        SendToInstrument(std::move(record));
        PostNodeRequest(m_self, 0);
        break;
    case SCL_MSG_STARTSCAN: {
        SCAN_MSG& request = *record;
        QMSG msg(kMsgStartScan, std::move(record));
        startScan(msg, request);
        break;
    }
    case SCL_MSG_STOPSCAN:
        if (m_state == kStateScanning)
            SendToInstrument(std::move(record));
        break;
    case SCL_MSG_NODE_CMD: {
        if (PayloadLong(*record, 4)) {
            float seconds = os::loadLEFloat(os::bytesOf(record->payload), 12);
            char text[2 * kPathMax + 64];
            std::snprintf(text, sizeof text, "TIMER DOWN %d", static_cast<int>(seconds));
            SendNodeLine(text);
            SetPayloadLong(*record, 4, 0);
            toOwnRequests(std::move(record), __LINE__);
            break;
        }
        const int node = NodeIndexOfCode(PayloadWord(*record, 0));
        if (node == kNoNode) {
            Trace("Unsupported msg %d.\n", id);
            return LineRun::Refused;
        }
        markNodeBusy(node);
        SendToInstrument(std::move(record));
        break;
    }
    case SCL_MSG_SCANRATE: {
        std::unique_ptr<SCAN_MSG> node = MakeRecord<SCAN_MSG>(kMsgNodeCommand);
        if (node)
            std::memcpy(node->payload, record->payload + 4, 48);
        if (!m_links.proc.Post(kMsgScanRate, std::move(record)))
            refused(__LINE__);
        toOwnRequests(std::move(node), __LINE__);
        break;
    }
    case SCL_MSG_CAPUSE: {
        if (!m_links.proc.Post(kMsgCapUse, std::move(record)))
            refused(__LINE__);
        break;
    }
    case SCL_MSG_BANKUSE:
        toScan(std::move(record), __LINE__);
        break;
    case SCL_MSG_AF_STOP:
        if (m_autoFocusRunning) {
            m_autoFocusRunning = false;
            toMultiCast(kMsgAutoFocusEnded, 0, 0, __LINE__);
        }
        break;
    case SCL_MSG_AUTOFOCUS: {
        if (!m_links.multiCast.Post(kMsgAutoFocus, std::move(record)))
            refused(__LINE__);
        m_autoFocusRunning = true;
        break;
    }
    case SCL_MSG_DRYRUN_STOP:
    case SCL_MSG_DRYRUN_START:
        toTest(static_cast<MSGID>(id), __LINE__);
        break;
    default:
        return LineRun::NotThisKind;
    }
    return LineRun::Sent;
}

// Lines of the script and the run: comments, nested scripts, aborts, pauses, marks, data sets.
PelixScl::LineRun PelixScl::runScriptLine(const char* line, int id, std::unique_ptr<SCAN_MSG>& record,
                                          bool& timed)
{
    switch (id) {
    case SCL_MSG_COMMENT:
        return LineRun::Finished;
    case SCL_MSG_SCRIPT: {
        if (m_script) {
            toMultiCast(kMsgScriptState, 0, kScriptNested, __LINE__);
            status("Nested SCLs not supported.", 1);
            return LineRun::Finished;
        }
        // The name the parser looked up: the line's first token.
        std::string name = line ? line : "";
        name = name.substr(0, name.find_first_of(" ,\t\n=\"'"));
        OpenScript(name);
        toMultiCast(kMsgScriptState, 0, kScriptStarted, __LINE__);
        break;
    }
    case SCL_MSG_ABORT:
        AbortSCL(53);
        toWatchDog(kMsgAbort, nullptr, __LINE__);
        break;
    case SCL_MSG_PAUSE:
        startPause(*record);
        break;
    case SCL_MSG_TIMEMARK:
        (PayloadLong(*record, 0) ? m_markA : m_markB) = os::clock().now();
        break;
    case SCL_MSG_DATASET:
        timed = PayloadLong(*record, 8) != 0;
        if (!handleDataSet(*record)) {
            timed = false;
            break;
        }
        toWatchDog(kMsgDataSet, std::move(record), __LINE__);
        m_dataFileOpen = true;
        break;
    case SCL_MSG_STOPRUN:
        m_dataFileOpen = false;
        toWatchDog(kMsgStopRun, nullptr, __LINE__);
        break;
    case SCL_MSG_RUNINFO:
    case SCL_MSG_DBINIT:
        break;
    case SCL_MSG_RUNLENGTH:
        if (m_dataFileOpen) {
            toWatchDog(kMsgAcquUpdatePeriod, std::move(record), __LINE__);
        } else {
            AbortSCL(43);
            status("Cannot Update Acqu Period Since No Data File Opened ...", 1);
        }
        break;
    case SCL_MSG_STATUS:
        m_polling = PayloadLong(*record, 0) != 0;
        break;
    default:
        return LineRun::NotThisKind;
    }
    return LineRun::Sent;
}

// A line that finishes when sent is completed at once; the others are in progress until their answer.
void PelixScl::lineSent(int id, bool timed)
{
    switch (id) {
    case SCL_MSG_ABORT:
    case SCL_MSG_PAUSE:
    case SCL_MSG_TIMEMARK:
    case SCL_MSG_STOPRUN:
    case SCL_MSG_SCANRATE:
    case SCL_MSG_CAPUSE:
    case SCL_MSG_BANKUSE:
    case SCL_MSG_RUNINFO:
    case SCL_MSG_RUNLENGTH:
    case SCL_MSG_AF_STOP:
    case SCL_MSG_STATUS:
        lineCompleted();
        break;
    case SCL_MSG_DATASET:
        // A timed data set finishes with its timer node.
        if (!timed)
            lineCompleted();
        break;
    default:
        m_inProgress = true;
        break;
    }
}

int PelixScl::parseLine(const char* line, int& id, SCAN_MSG& record)
{
    id = 0;
    const int error = ParseSCL(line, &id, nullptr, nullptr);
    if (error || id == SCL_MSG_SCRIPT)
        return error;
    return ParseSCL(line, &id, record.payload, nullptr);
}

int PelixScl::ExecuteLine(const char* line, int id, std::unique_ptr<SCAN_MSG> parsed)
{
    std::unique_ptr<SCAN_MSG> record = std::move(parsed);
    if (!record) {
        record = MakeRecord<SCAN_MSG>();
        if (!record)
            return 0;
        parseLine(line, id, *record);
    }
    record->id = static_cast<std::uint32_t>(id);
    record->sequence = ScanMsgNextSequence();
    record->status = kScanMsgAccepted;
    // A script name is no request of its own: the lines it runs complete one by one.
    if (id != SCL_MSG_SCRIPT)
        m_line = line ? line : "";
    bool timed = false;
    LineRun run = runInstrumentLine(id, record);
    if (run == LineRun::NotThisKind)
        run = runScriptLine(line, id, record, timed);
    switch (run) {
    case LineRun::NotThisKind:
        TraceText("PelixScl():  SCL \"%s\" is either invalid or not found.\n", line ? line : "");
        return 0;
    case LineRun::Refused:
        return 0;
    case LineRun::Finished:
        return 1;
    case LineRun::Sent:
        break;
    }
    lineSent(id, timed);
    return 1;
}

bool PelixScl::handleDataSet(SCAN_MSG& msg)
{
    const char* given = reinterpret_cast<const char*>(msg.payload + kDataNameAt);
    std::string path(given, strnlen(given, kDataNameSize));
    if (!PrintableName(path)) {
        // Refused as a data set whose files cannot be made, before any task takes the name for a
        // folder (the watchdog would take it for a missing disk).
        TraceLine("PelixScl():  The data set's name is not printable text.");
        toWatchDog(kMsgFilesNotCreated, nullptr, __LINE__);
        return false;
    }
    if (!CheckDataPath(path.c_str())) {
        char name[kPathMax] = {};
        PathFileTitle(path.c_str(), name);
        if (!name[0]) {
            path.clear();
        } else {
            char folder[kPathMax] = {};
            if (!_GetRegStr("Corvex\\Base Calling", "DefaultDataPath", folder, sizeof folder) || !folder[0])
                _GetRegStr("Corvex", "DefaultDataPath", folder, sizeof folder);
            std::string base = folder;
            if (!isFolder(base)) {
                std::error_code error;
                std::string here = std::filesystem::current_path(error).string();
                TraceText("Default data path \"%s\" does not exist.\nUse local directory %s.\n", base.c_str(),
                          here.c_str());
                base = here;
            }
            // The registry may hold a Windows path: the path layer maps it onto this machine
            // before the name is joined on, so the name lands inside the folder. A folder too
            // long to take the name is dropped: the name alone still names the run.
            path = (os::hostPath(base) / name).string();
            if (path.size() >= kPathMax)
                path = name;
        }
    }
    // The tasks downstream and the status record keep 260 bytes: a longer name would be cut to
    // another file's name.
    if (path.empty() || path.size() >= kPathMax) {
        status("File name not specified", 1);
        AbortSCL(41);
        return false;
    }
    std::memset(msg.payload + kDataNameAt, 0, kDataNameSize);
    std::memcpy(msg.payload + kDataNameAt, path.data(), path.size());
    if (PayloadLong(msg, 8)) {
        char text[48];
        std::snprintf(text, sizeof text, "TIMER DOWN %d", static_cast<int>(PayloadLong(msg, 28)) * 60);
        SendNodeLine(text);
    }
    return true;
}

void PelixScl::startPause(const SCAN_MSG& msg)
{
    m_pauseActive = true;
    toMultiCast(kMsgPauseStarted, 0, 0, __LINE__);
    const bool showTimer = PayloadLong(msg, 0) != 0;
    const bool relative = PayloadLong(msg, 4) != 0;
    const float minutes = os::loadLEFloat(os::bytesOf(msg.payload), 8);
    m_pauseStart = os::clock().now();
    m_pauseMinutes = minutes;
    if (relative && m_markA > m_markB) {
        const float marked = std::chrono::duration<float>(m_markA - m_markB).count() / 60.0f;
        m_pauseMinutes = std::max(0.0f, minutes - marked);
    }
    if (showTimer) {
        char text[48];
        std::snprintf(text, sizeof text, "TIMER DOWN %d", static_cast<int>(m_pauseMinutes * 60));
        SendNodeLine(text);
    }
}
