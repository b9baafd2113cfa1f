// PelixProc.cpp -- the data-file task.
#include <pelix/PelixRecovery.h>
#include <pelix/PelixProc.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixUtils.h>
#include <pelix/RunRecord.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <capscan/ZQDelayCorrectn.h>
#include <hoststate/ZQStatus.h>
#include <os/Clock.h>
#include <os/Profile.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>
#include <sampleio/Sampleio.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>
#include <vfstore/ZQCDErr.h>
#include <vfstore/ZQCurrentFile.h>
#include <vfstore/ZQDatFile.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

// Stores a run's measured strokes in files and forwards their packets. Handle dispatches the
// queued messages: openFiles opens the file kinds chosen in the run record and then forwards the
// request to the scan task, while closeFiles and closeAll end the storing. A stroke reaches
// scanRecord, waits in hold for delay correction if sample files are open, and is stored by
// writeRecord while m_linesLeft is not zero; passOn then gives its packet to multiCast. Ownership
// moves along this path by unique_ptr. A post that another task does not accept ends in refused,
// which requests a shutdown.
constexpr long kTimedLines = 0x7ffffffe;
constexpr auto kWriteSpacing = std::chrono::milliseconds(100);
constexpr std::size_t kHostIdentifierOffset = 620;
constexpr std::size_t kSection1Record = 256;

/// The delay value of a scan-rate code; code 3 (which the SCANRATE keyword admits) takes code 2's.
float delayOf(int scanRate)
{
    // Codes below 0 are raised to 0 as well, so the lookup receives 0, 1 or 2.
    return static_cast<float>(capscan::delayValueOf(std::clamp(scanRate, 0, 2)));
}

std::span<const std::byte> bytesOf(const IRSP_TYPE& packet)
{
    return std::as_bytes(std::span(packet.bytes));
}

/// The instrument type for the sample files: the override of Preferences.ini when it is on, else
/// the third character of the instrument's identifier.
CInstrumentType instrumentType()
{
    char folder[260] = {};
    if (_GetRegStr("Corvex", "DataSystemPath", folder, sizeof folder) && folder[0]) {
        std::string ini = std::string(folder) + "\\Preferences.ini";
        char value[64] = {};
        GetPrivateProfileString("Global Parameters", "Override Instrument Type", "N", value, sizeof value,
                                ini.c_str());
        // The first character decides, in either case, so "yes" also turns the override on; a
        // missing key yields the default "N".
        if (std::toupper(static_cast<unsigned char>(value[0])) == 'Y') {
            GetPrivateProfileString("Global Parameters", "Instrument Type", "", value, sizeof value,
                                    ini.c_str());
            std::string type = value;
            // Trims blanks at both ends. For an all-blank value the first erase removes
            // everything, and in the second npos + 1 wraps to 0, which is valid on the empty
            // string.
            type.erase(0, type.find_first_not_of(" \t"));
            type.erase(type.find_last_not_of(" \t") + 1);
            std::transform(type.begin(), type.end(), type.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            // The text is lower case by now, so "4X96" matches too. A type that is none of the
            // three leaves the choice to the identifier below.
            if (type == "96")
                return kInstrument96;
            if (type == "4x96")
                return kInstrument96On384;
            if (type == "384")
                return kInstrument384;
        }
    }
    HOST_STATUS host;
    {
        std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
        // Without a status database or a readable host record the 96-capillary type is assumed.
        if (!StatusDb() || !StatusDb()->RetrieveHost(&host))
            return kInstrument96;
    }
    switch (host.bytes[kHostIdentifierOffset + 2]) {
    case '1':
        return kInstrument96On384;
    case '2':
        return kInstrument384;
    default:
        return kInstrument96;
    }
}

} // namespace

ZQProc::ZQProc(ProcLinks links)
    : PelixTask("ZQProc", "ZQProc():  unable to create proc queue", 60, -1), m_links(std::move(links))
{
    // Entries 0 to 95 describe one capillary each; entry 96 carries the capillary counts of the
    // whole run.
    m_headers.fill(ZQCapFileInfo());
}

ZQProc::~ZQProc()
{
    emptyWindow();
}

bool ZQProc::FilesOpen() const
{
    // Tests m_sampleOn rather than m_sample, since the Sampleio object exists before its Open has
    // succeeded.
    return m_sampleOn || m_current || m_raw || m_capErr;
}

void ZQProc::refused(int line, bool trace)
{
    // The line number is that of the caller and is used in this trace alone; the shutdown follows
    // with or without it.
    if (trace)
        TraceText("crash file is %s, line is %d.\n", "PelixProc", line);
    Shutdown(kShutdownRefusedPost, 1);
}

void ZQProc::initDelay()
{
    if (!m_delay)
        m_delay = std::make_unique<ZQDelayCorrectn>();
    // Repeated on each call, even when the object already exists, so that a changed scan rate
    // takes effect.
    m_delay->InitDelayForCaps(delayOf(m_scanRate));
}

unsigned ZQProc::Entry()
{
    initDelay();
    unsigned result = PelixTask::Entry();
    // Strokes still held when the base Entry returns are released here, neither written nor passed
    // on.
    emptyWindow();
    m_delay.reset();
    return result;
}

// Returns 0 for kMsgEndTask and 1 for the other messages handled here; unknown ones get the base
// class's result. Get looks at the record while the message keeps it, Take moves it out. A message
// lacking the expected record is ignored.
int ZQProc::Handle(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInquiry: {
        const IRSP_TYPE* packet = msg.Get<IRSP_TYPE>();
        if (!packet)
            break;
        m_port = msg.param[1];
        m_target = msg.param[2];
        m_bus = msg.param[3];
        std::memcpy(m_instrumentId, packet->bytes + kPacketBody, 10);
        // The ten identifier bytes are copied without relying on a terminator in the packet, so
        // one is added for the trace below.
        m_instrumentId[10] = '\0';
        TraceText("%s is model.\n", m_instrumentId);
        SetNeedIndexPosition(m_instrumentId[2] == '1');
        // Read while the packet still belongs to the message, because the Post below gives it
        // away.
        const MSGID kind = PacketWord(*packet, kPacketKind);
        if (!m_links.multiCast.Post(kind, msg.Take<IRSP_TYPE>(), m_port, m_target, m_bus))
            refused(__LINE__, false);
        break;
    }
    case kMsgStartScan:
    case kMsgScanRate: {
        SCAN_MSG* request = msg.Get<SCAN_MSG>();
        if (!request)
            break;
        if (msg.id == kMsgScanRate) {
            // A scan-rate message does more than a start request: it updates the 96 capillary
            // headers and the delay correction before it is forwarded in the same way.
            m_scanRate = static_cast<int>(PayloadLong(*request, 0));
            for (int i = 0; i < 96; ++i)
                m_headers[static_cast<std::size_t>(i)].scanRate = m_scanRate;
            initDelay();
        }
        if (!m_links.scan.PostRequest(msg.Take<SCAN_MSG>()))
            refused(__LINE__, true);
        break;
    }
    case kMsgDataSet:
        if (SCAN_MSG* request = msg.Get<SCAN_MSG>())
            openFiles(*request, msg);
        break;
    case kMsgStopRun:
    case kMsgDiskLow:
    case kMsgInstrumentDown:
        // The down state makes openFiles refuse new data sets until kMsgInstrumentReady arrives.
        if (msg.id == kMsgInstrumentDown)
            m_instState = kStateDown;
        closeFiles(msg.id);
        break;
    case kMsgCapLocFailed:
        locationFailed();
        break;
    case kMsgDataRecord: {
        if (std::unique_ptr<StrokeRecord> record = msg.Take<StrokeRecord>())
            scanRecord(std::move(record));
        break;
    }
    case kMsgScanStopped:
        // Behind the scan's packets this task has passed on.
        if (!m_links.multiCast.Post(kMsgScanStopped))
            refused(__LINE__, false);
        break;
    case kMsgCapUse:
        if (const SCAN_MSG* request = msg.Get<SCAN_MSG>()) {
            // Holds the position of the last capillary in use, not how many are in use: with
            // indexes 0, 1 and 40 in use it becomes 41. With none in use it stays 0 and the
            // earlier counts are kept.
            int highest = 0;
            for (int i = 0; i < 96; ++i) {
                m_headers[static_cast<std::size_t>(i)].capUsage = request->payload[i];
                if (request->payload[i] == kCapInUse)
                    highest = i + 1;
            }
            if (highest) {
                m_headers[96].numCapillaries = static_cast<std::uint16_t>(highest);
                m_headers[96].numCapillariesPre30 = static_cast<std::uint8_t>(highest);
            }
        }
        break;
    case kMsgAcquUpdatePeriod:
        if (const SCAN_MSG* request = msg.Get<SCAN_MSG>(); request && m_sampleOn) {
            RunRecord run = ReadRunRecord(*request);
            float seconds = static_cast<float>(run.length);
            // The sign is carried by a separate flag: a length of 300 with lengthNotNegative false
            // is passed on as -300.
            m_sample->UpdateRunTime(run.lengthNotNegative ? seconds : -seconds);
        }
        break;
    case kMsgEndTask:
        closeAll();
        return 0;
    case kMsgInstrumentReady:
        m_instState = kStateReady;
        break;
    default:
        return PelixTask::Handle(msg);
    }
    return 1;
}

void ZQProc::openFiles(SCAN_MSG& request, QMSG& msg)
{
    // Returns without calling openFailed, which would close the files of the data set that is
    // already open.
    if (FilesOpen() || m_instState == kStateDown) {
        Trace("Creating file not allowed since ");
        if (m_capErr)
            TraceText("cap detect log file is opened.\n");
        if (m_raw)
            TraceText("Raw file is opened.\n");
        if (m_current)
            TraceText("Current file is opened.\n");
        if (m_sampleOn)
            TraceText("Data file is opened.\n");
        if (m_instState == kStateDown)
            TraceText("ESC is down.\n");
        return;
    }
    RunRecord run = ReadRunRecord(request);
    m_dataName = run.name;
    if (!run.currentFile && !run.sampleFiles && !run.capErrFiles && !run.rawFile) {
        Trace("No File type specified.  No data collected.\n");
        return;
    }
    Trace("Create file %s, acquire %d units (in mins %d).\n", m_dataName.c_str(), run.interval,
          run.minutes ? 1 : 0);
    if (!run.nameOk || m_dataName.empty()) {
        // A name the tasks cannot keep would write the run somewhere else than asked.
        TraceLine("Fail opening data set: the data name does not fit in %zu characters.", kDataNameMax - 1);
        openFailed();
        return;
    }
    const char* name = m_dataName.c_str();
    if (run.capErrFiles) {
        m_capErr = std::make_unique<ZQCDErr>();
        if (m_capErr->Open(name, 1)) {
            TraceLine("Open CDErr file %s\\CapErr and TotalErr.txt ok.", name);
        } else {
            TraceLine("Failed opening file %s\\CapErr.txt. error = %d", name, m_capErr->GetError());
            // Dropped before openFailed runs, so that Close is not called on an object whose Open
            // did not succeed. The current and raw files below follow the same order.
            m_capErr.reset();
            PostStatusText(m_links.multiCast, "Fail open CapErr.txt.  No CDErr logged.", 1);
            openFailed();
            return;
        }
    }
    if (run.currentFile) {
        m_current = std::make_unique<ZQCurrentFile>();
        if (m_current->Open(name)) {
            TraceLine("Open current file %s\\current.txt ok.", name);
        } else {
            TraceLine("Fail opening current file %s\\current.txt.", name);
            m_current.reset();
            PostStatusText(m_links.multiCast, "Fail open current.txt.  No cur info saved.", 1);
            openFailed();
            return;
        }
    }
    if (run.rawFile) {
        m_raw = std::make_unique<ZQDatFile>();
        if (m_raw->Open(name, 1, ZQDatFile::kAccessWrite)) {
            TraceLine("Open raw file %s\\cap.dat ok.", name);
        } else {
            TraceLine("Fail opening raw file %s\\cap.dat.", name);
            m_raw.reset();
            PostStatusText(m_links.multiCast, "Fail open raw file.  No raw data saved.", 1);
            openFailed();
            return;
        }
    }
    // Comes last of the four kinds, so a failure here makes openFailed close the other files
    // opened just before.
    if (run.sampleFiles && !openSampleFiles()) {
        openFailed();
        return;
    }
    if (run.minutes) {
        // A run timed in minutes gets a count so large that it is ended by a stop message rather
        // than by running out of lines.
        m_linesLeft = kTimedLines;
    } else {
        // An interval of 0 becomes 10, and clearing the lowest bit makes the count even, so 25
        // becomes 24. hold releases strokes two at a time, and an even count ends on a complete
        // pair.
        long interval = run.interval == 0 ? 10 : run.interval;
        m_linesLeft = interval & ~1L;
    }
    TraceLine("Open data set %s ok.", name);
    if (!m_links.scan.PostRequest(msg.Take<SCAN_MSG>()))
        refused(__LINE__, true);
}

bool ZQProc::openSampleFiles()
{
    CInstrumentType type = instrumentType();
    const char* name = m_dataName.c_str();
    if (type == kInstrument384) {
        // The task keeps 96 capillary headers; a 384-capillary run would read past them.
        TraceLine("Fail opening file %s, error = %s.", name, "a 384-capillary instrument is not served here");
        PostStatusText(m_links.multiCast, "Fail open esd file.  No esd data saved.", 1);
        return false;
    }
    Sampleio::SetInstrumentType(type);
    m_sample = std::make_unique<Sampleio>();
    // Zero-filled so that without a database both ids tested below read as 0 and the default
    // prefixes are used.
    std::vector<std::uint8_t> section0(kOnLineSection0Size, 0);
    std::vector<std::uint8_t> prefixes(kOnLineSection1Size, 0);
    {
        std::lock_guard<std::recursive_mutex> guard(StatusDbLock());
        ZQStatus* db = StatusDb();
        if (db)
            db->ReadOnLineDB(section0.data(), section0.size(), 0);
        // Both ids come from the first capillary's record and must be set; otherwise the stored
        // prefixes and headers are not used.
        if (section0[capfile::kRunId] > 0 && section0[capfile::kPlateId] > 0) {
            if (db)
                db->ReadOnLineDB(prefixes.data(), prefixes.size(), 1);
            for (int i = 0; i < 96; ++i) {
                const char* prefix = reinterpret_cast<const char*>(prefixes.data() + kSection1Record * i);
                // The length is bounded by the record size, since a prefix that fills all 256
                // bytes has no terminator. The prefix of capillary 2 starts at byte 512.
                std::string kept(prefix, strnlen(prefix, kSection1Record));
                m_sample->SetCapFilePrefix(i, kept.c_str());
                m_headers[static_cast<std::size_t>(i)] =
                    ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(
                        section0.data() + capfile::kSize * i, capfile::kSize));
            }
        } else {
            m_sample->SetDefaultFilePrefixes();
        }
        std::vector<std::uint8_t> zeros(kOnLineSection0Size, 0);
        if (db) {
            db->WriteOnLineDB(zeros.data(), kOnLineSection0Size, 0);
            db->WriteOnLineDB(zeros.data(), kOnLineSection1Size, 1);
        }
    }
    // Starts from the full count; a later kMsgCapUse replaces it with the highest position in use.
    m_headers[96].numCapillaries = 96;
    m_headers[96].numCapillariesPre30 = 96;
    // The data name may be a Windows path (the run-control program joins its folders with a
    // backslash); the sample files go where the raw and current files of the same run go.
    const std::string folder = os::hostPath(m_dataName).string();
    RunOpening(folder);
    if (!m_sample->Open(folder.c_str(), 1, 0, 1, m_headers.data(), 1)) {
        TraceLine("Fail opening file %s, error = %s.", name, m_sample->GetError().ComposeText().c_str());
        PostStatusText(m_links.multiCast, "Fail open esd file.  No esd data saved.", 1);
        m_sample.reset();
        return false;
    }
    // Set once Open has succeeded; from here on scanRecord sends strokes through the window
    // instead of straight to writeRecord.
    m_sampleOn = true;
    return true;
}

void ZQProc::closeSampleFiles(const char* errorFormat)
{
    if (!m_sample)
        return;
    // A pending error is traced before ClearError discards it. errorFormat must contain exactly
    // one %s, which receives the error text.
    if (m_sample->GetError().IsError())
        TraceText(errorFormat, m_sample->GetError().ComposeText().c_str());
    m_sample->ClearError();
    m_sample->Close();
    RunClosed();
    m_sample.reset();
    m_sampleOn = false;
}

// Works from whatever stage openFiles had reached: members not yet opened are null and are
// skipped. The watchDog task is told last, after everything is closed.
void ZQProc::openFailed()
{
    if (m_capErr)
        m_capErr->Close();
    m_capErr.reset();
    if (m_current)
        m_current->Close();
    m_current.reset();
    if (m_raw)
        m_raw->Close();
    m_raw.reset();
    closeSampleFiles("Sampleio:  %s.\n");
    if (!m_links.watchDog.Post(kMsgFilesNotCreated))
        refused(__LINE__, false);
}

void ZQProc::closeFiles(MSGID id)
{
    // The name is cleared even when no file is open, but in that case the message is not forwarded
    // to the other tasks.
    m_dataName.clear();
    if (!FilesOpen())
        return;
    if (m_capErr) {
        m_capErr->Close();
        m_capErr.reset();
        Trace("Close log file.\n");
    }
    if (m_current) {
        m_current->Close();
        m_current.reset();
        Trace("Close cur file.\n");
    }
    if (m_raw) {
        m_raw->Close();
        m_raw.reset();
        Trace("Close dat file.\n");
    }
    if (m_sample) {
        closeSampleFiles("Sampleio:  %s.\n");
        // The headers outlive the run, so the sample names are blanked to keep them out of the
        // next one.
        for (int i = 0; i < 96; ++i)
            std::memset(m_headers[static_cast<std::size_t>(i)].sampleName, 0,
                        sizeof m_headers[static_cast<std::size_t>(i)].sampleName);
        Trace("Close Esd files.\n");
    }
    m_locFailed = false;
    if (!m_links.test.Post(id) || !m_links.multiCast.Post(id))
        refused(__LINE__, false);
    emptyWindow();
}

// Used when the task ends. Unlike closeFiles it posts nothing to other tasks, and its traces
// appear whether or not a file was open.
void ZQProc::closeAll()
{
    if (m_capErr)
        m_capErr->Close();
    m_capErr.reset();
    Trace("Close log file.\n");
    if (m_current)
        m_current->Close();
    m_current.reset();
    Trace("Close current file.\n");
    if (m_raw)
        m_raw->Close();
    m_raw.reset();
    Trace("Close dat file.\n");
    closeSampleFiles("Sampleio:  %s.\n");
    Trace("Close ESD file.\n");
}

void ZQProc::locationFailed()
{
    m_locFailed = true;
    // Also clears m_sampleOn, so strokes arriving after this go directly to writeRecord without
    // delay correction.
    closeSampleFiles("Sampleio:  %s.\n");
    // A raw file opened with the data set simply stays in use, and only the status text is sent.
    if (m_raw) {
        PostStatusText(m_links.multiCast, "Fail Find Cap Loc.  Save Raw Data Only ...", 1);
        return;
    }
    PostStatusText(m_links.multiCast, "Fail Find Cap Loc.  Save Raw Data Instead of Esd ...", 1);
    m_raw = std::make_unique<ZQDatFile>();
    if (m_raw->Open(m_dataName.c_str(), 0, ZQDatFile::kAccessRead)) {
        TraceLine("Open raw file %s.dat ok.", m_dataName.c_str());
        if (!m_links.multiCast.Post(kMsgCapLocFailed))
            refused(__LINE__, false);
        return;
    }
    TraceLine("Fail opening raw file %s.dat. error = %d", m_dataName.c_str(), m_raw->GetError());
    m_raw.reset();
    openFailed();
}

void ZQProc::scanRecord(std::unique_ptr<StrokeRecord> record)
{
    if (!record->packet)
        return;
    const bool reverse = record->header.direction == 'R';
    // One value pair per capillary, or raw detector pixels; any other method is only stored.
    const bool pairs = record->header.method == 0;
    const bool raw = record->header.method == kMethodRawPixels;
    if (pairs) {
        const std::span<const std::byte> bytes = bytesOf(*record->packet);
        for (std::size_t i = 0; i < 96; ++i) {
            // A reverse stroke meets the capillaries in the opposite order. For i = 3 the values
            // at positions 6 and 7 are decoded; they go to slot 3 on a forward stroke and to slot
            // 92 on a reverse one.
            const std::size_t at = reverse ? 95 - i : i;
            record->info.intensity0[at] = pktcodec::decodeRawValue(bytes, 2 * i);
            record->info.intensity1[at] = pktcodec::decodeRawValue(bytes, 2 * i + 1);
        }
    }
    if (pairs || raw) {
        if (m_sampleOn)
            hold(std::move(record));
        else
            writeRecord(std::move(record));
        return;
    }
    writeOtherPacket(std::move(record));
}

void ZQProc::hold(std::unique_ptr<StrokeRecord> record)
{
    if (m_held == 0 && record->header.direction == 'R') {
        // The window pairs forward and reverse strokes; a run starts on a forward one.
        passOn(std::move(record->packet));
        return;
    }
    // Nothing is written until the window is full, so while sample files are open both the files
    // and multiCast lag behind the scan.
    m_window[static_cast<std::size_t>(m_held++)] = std::move(record);
    if (m_held < kWindowSize)
        return;
    if (!m_delay)
        initDelay();
    std::array<RawCapInfo*, kWindowSize> infos{};
    for (std::size_t i = 0; i < infos.size(); ++i)
        infos[i] = &m_window[i]->info;
    // Has to run before the first two records leave, because the correction reads the strokes
    // after them through the same array.
    m_delay->DoCorrectn(infos.data(), infos[0], infos[1]);
    std::unique_ptr<StrokeRecord> first = std::move(m_window[0]);
    std::unique_ptr<StrokeRecord> second = std::move(m_window[1]);
    // Moves the rest down by two places, an even step, so that with alternating strokes slot 0
    // holds a forward one again. The next record goes to slot kWindowSize - 2.
    std::move(m_window.begin() + 2, m_window.end(), m_window.begin());
    m_held = kWindowSize - 2;
    writeRecord(std::move(first));
    // Spaces out the two writes of a pair; the task handles no other message during this wait.
    os::clock().sleepFor(kWriteSpacing);
    writeRecord(std::move(second));
}

void ZQProc::writeDebugFiles(const IRSP_TYPE& packet)
{
    auto bytes = bytesOf(packet);
    if (m_capErr)
        m_capErr->Write(bytes);
    if (m_current)
        m_current->Write(bytes);
    if (m_raw)
        m_raw->Write(bytes);
}

void ZQProc::writeRecord(std::unique_ptr<StrokeRecord> record)
{
    std::unique_ptr<IRSP_TYPE> packet = std::move(record->packet);
    // Once the count is used up, strokes are no longer stored but their packets still go on to
    // multiCast.
    if (m_linesLeft != 0) {
        writeDebugFiles(*packet);
        if (m_sampleOn) {
            // The sample files take the record's intensities, delay-corrected, which Sampleio reads
            // from the value arrays of a raw packet only. A packet of value pairs is handed over as
            // a raw copy: the packet itself goes on to MultiCast unchanged.
            CPktcodec wrapper(packet->bytes);
            CPktcodec* asRaw = &wrapper;
            if (record->header.method != kMethodRawPixels) {
                m_rawCopy = wrapper;
                m_rawCopy.GetDataPacket()[CPktcodec::kMethodOffset] = std::byte{kMethodRawPixels};
                asRaw = &m_rawCopy;
            }
            int ok = m_sample->Write(*asRaw, 1, nullptr, static_cast<int>(record->info.locationWindow),
                                     record->info.intensity0, record->info.intensity1);
            // A failed write does not end the run: the error is reported and cleared, the line
            // still counts, and the next stroke is tried as usual. The text is composed first
            // because ClearError discards it.
            if (!ok) {
                std::string text = m_sample->GetError().ComposeText();
                m_sample->GetError().MessageBoxA();
                ConsoleOut("%s.\n", text.c_str());
                m_sample->ClearError();
                // Line breaks become spaces so that the status text stays on one line; the console
                // has already received the text unchanged.
                std::replace(text.begin(), text.end(), '\n', ' ');
                std::replace(text.begin(), text.end(), '\r', ' ');
                std::string status = "Fail Writing ESD data... (" + text + ")";
                PostStatusText(m_links.multiCast, status.c_str(), 1);
            }
        }
        if (FilesOpen())
            TraceText("WriteLineData. %3ld\n", m_linesLeft);
        --m_linesLeft;
    }
    passOn(std::move(packet));
}

void ZQProc::writeOtherPacket(std::unique_ptr<StrokeRecord> record)
{
    std::unique_ptr<IRSP_TYPE> packet = std::move(record->packet);
    // These packets draw on the same line count as strokes, but not when sample files alone are
    // open. They bypass the window, so they can reach multiCast ahead of strokes still held there.
    if ((m_capErr || m_current || m_raw) && m_linesLeft != 0) {
        TraceText("WriteLineData.\n");
        if (m_sampleOn)
            TraceText("ZQProc(): Can't save ESD for packet type %d.\n", record->header.method);
        writeDebugFiles(*packet);
        --m_linesLeft;
    }
    passOn(std::move(packet));
}

void ZQProc::passOn(std::unique_ptr<IRSP_TYPE> packet)
{
    if (!m_links.multiCast.Post(kMsgShowPacket, std::move(packet)))
        refused(__LINE__, false);
}

void ZQProc::emptyWindow()
{
    for (std::unique_ptr<StrokeRecord>& held : m_window)
        held.reset();
    // Must go back to 0 together with the slots: hold uses it as the next index and, at 0, insists
    // on a forward stroke first.
    m_held = 0;
}
