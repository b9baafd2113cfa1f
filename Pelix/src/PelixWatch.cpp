// PelixWatch.cpp -- the watchdog task.
#include <pelix/PelixWatch.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/RunRecord.h>

#include <os/Root.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>
#include <sclutil/SclUtil.h>
#include <ui/MessageBox.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <sys/statvfs.h>

namespace {

// Stands in for a run time that comes out as zero or less, so a timed run never gets an empty or
// negative limit.
constexpr long kShortestRunSeconds = 3;
constexpr std::int32_t kUntimedInterval = 0x7fffffff;

// f_bavail counts the blocks open to unprivileged users in units of f_frsize. The cast comes
// before the multiplication so the product is formed in 64 bits.
bool statvfsFreeSpace(const std::filesystem::path& folder, std::uint64_t& bytes, int& error)
{
    struct statvfs info { };
    if (::statvfs(folder.c_str(), &info) != 0) {
        error = errno;
        return false;
    }
    bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    return true;
}

// Only looks at the record; the message still owns it until Take hands it on.
SCAN_MSG* recordOf(QMSG& msg)
{
    return msg.Get<SCAN_MSG>();
}

} // namespace

WatchDog::WatchDog(WatchLinks links)
    : PelixTask("WatchDog", "WatchDog():  unable to create WatchDog queue", 10, 10000),
      m_links(std::move(links)), m_freeSpace(statvfsFreeSpace)
{ }

// An empty probe restores the statvfs one, so diskLow can call m_freeSpace without a check.
void WatchDog::SetFreeSpaceProbe(FreeSpaceProbe probe)
{
    m_freeSpace = probe ? std::move(probe) : FreeSpaceProbe(statvfsFreeSpace);
}

void WatchDog::refused(int line)
{
    TraceText("crash file is %s, line is %d.\n", "PelixWatch", line);
    Shutdown(kShutdownRefusedPost, 1);
}

// Leaves m_dataName alone; the cases that also end the data set clear it themselves. Once
// m_acquiring is false, dataSet accepts a new run.
void WatchDog::endAcquiring()
{
    m_acquiring = false;
    m_timer = false;
}

// Also runs with id 0 when the queue stays quiet for the 10000 ms wait, which is what keeps the
// timer and disk checks going. The message comes first, so a new run is checked at once, and a run
// ended by the timer skips the disk check.
int WatchDog::Handle(QMSG& msg)
{
    if (msg.id == kMsgEndTask) {
        Trace("Get end task msg.\n");
        return 0;
    }
    handleMessage(msg);
    if (m_acquiring && m_timer)
        checkTimer();
    if (m_acquiring && diskLow()) {
        if (!m_links.scl.PostControl(kMsgDiskLow))
            refused(__LINE__);
        endAcquiring();
    }
    return 1;
}

void WatchDog::handleMessage(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInstrumentDown:
    case kMsgInstrumentRebooting:
    case kMsgInstrumentReady:
    case kMsgScanning: {
        // The scan task announces every check; the others hear of changes only.
        const bool changed = static_cast<int>(msg.id) != m_instState;
        if (changed && (!m_links.multiCast.Post(msg.id) || !m_links.test.Post(msg.id)))
            refused(__LINE__);
        m_instState = static_cast<int>(msg.id);
        // Any state other than down arms the report again, so the next loss of the instrument is
        // logged anew.
        if (msg.id != kMsgInstrumentDown)
            m_downReported = false;
        if (msg.id == kMsgInstrumentDown) {
            // Stands before the early break so that a repeated down message still ends a run begun
            // since the last one.
            endAcquiring();
            // While the instrument stays away the check repeats every two seconds: the log and
            // the communication log get its going once (the first check after start-up included).
            if (m_downReported)
                break;
            m_downReported = true;
            const char* text = "WatchDog():  Get ESC down msg.\n";
            TraceText("%s", text);
            CommLogAdd(text);
            CommLogFlush();
            CommLogStop();
            MessageBoxOnce("Unknown instrument shutdown", "Corvex Error", MB_OK | MB_ICONERROR | MB_TOPMOST);
            EnableMessageBoxes(false);
        } else if (msg.id == kMsgInstrumentRebooting) {
            Trace("Get ESC reboot and firmware load msg.\n");
            endAcquiring();
        }
        break;
    }
    case kMsgStartScan:
        if (recordOf(msg) && !m_links.proc.Post(kMsgStartScan, msg.Take<SCAN_MSG>()))
            refused(__LINE__);
        break;
    case kMsgAbort:
        // An abort reaches the scan task only while a run is going on, unlike kMsgStopRun below,
        // which is always passed on.
        if (m_acquiring) {
            endAcquiring();
            if (!m_links.scan.PostControl(kMsgStopRun))
                refused(__LINE__);
        }
        break;
    case kMsgFilesNotCreated:
        m_dataName.clear();
        endAcquiring();
        if (!m_links.scl.PostControl(kMsgFilesNotCreated))
            refused(__LINE__);
        break;
    case kMsgDataSet:
        dataSet(msg);
        break;
    case kMsgStopRun:
        endAcquiring();
        m_dataName.clear();
        if (!m_links.scan.PostControl(kMsgStopRun))
            refused(__LINE__);
        break;
    case kMsgCapLocFailed:
        if (!m_links.scl.PostControl(kMsgCapLocFailed))
            refused(__LINE__);
        endAcquiring();
        m_dataName.clear();
        if (!m_links.scan.PostControl(kMsgCapLocFailed))
            refused(__LINE__);
        break;
    case kMsgAcquUpdatePeriod:
        runLength(msg);
        break;
    default:
        PelixTask::Handle(msg);
        break;
    }
}

// Starts a run and forwards its record to proc. A timed run is measured here: the limit and start
// time are kept, and the interval in the record is overwritten before it is passed on.
void WatchDog::dataSet(QMSG& msg)
{
    if (m_acquiring)
        return; // the first data set keeps running; the record is freed with the message
    if (SCAN_MSG* request = recordOf(msg)) {
        RunRecord run = ReadRunRecord(*request);
        m_dataName = run.name;
        if (run.minutes) {
            m_timer = true;
            // The interval is in minutes, so 5 gives 300 seconds.
            m_acqSeconds = run.interval > 0 ? static_cast<long>(run.interval) * 60 : kShortestRunSeconds;
            m_start = os::clock().now();
            SetRunInterval(*request, kUntimedInterval);
        }
        if (!m_links.proc.Post(kMsgDataSet, msg.Take<SCAN_MSG>()))
            refused(__LINE__);
    }
    m_acquiring = true;
}

// Changes the length of a timed run by a signed number of minutes, or hands a request in other
// units to the scan task unchanged. The sign comes from a separate flag: 600 seconds with length 2
// and the flag clear becomes 480.
void WatchDog::runLength(QMSG& msg)
{
    SCAN_MSG* request = recordOf(msg);
    if (!m_acquiring || !request)
        return;
    RunRecord run = ReadRunRecord(*request);
    if (!run.minutes) {
        if (!m_links.scan.PostRequest(msg.Take<SCAN_MSG>()))
            refused(__LINE__);
        return;
    }
    long change = static_cast<long>(run.length) * 60;
    m_acqSeconds += run.lengthNotNegative ? change : -change;
    // The limit counts from m_start, not from now, so shortening a timed run below the time
    // already spent ends it in the checkTimer call that follows this message.
    if (m_acqSeconds <= 0)
        m_acqSeconds = kShortestRunSeconds;
    if (run.lcd) {
        char line[48];
        std::snprintf(line, sizeof line, "TIMER DOWN %ld", m_acqSeconds);
        std::unique_ptr<SCAN_MSG> timer = MakeRecord<SCAN_MSG>(kMsgNodeCommand);
        if (timer) {
            int id = 0;
            ParseSCL(line, &id, timer->payload, nullptr);
        }
        if (!m_links.scl.PostRequest(std::move(timer)))
            refused(__LINE__);
    }
    // Comes last because Take gives the record away; everything needed from it was already read
    // into run.
    if (!m_links.proc.Post(kMsgAcquUpdatePeriod, msg.Take<SCAN_MSG>()))
        refused(__LINE__);
    Trace("Update acq unit to %ld secs.\n", m_acqSeconds);
}

// Ends the run once more than m_acqSeconds have passed. The scl task is asked to stop the scan
// only if the instrument is in the scanning state, while the scan task is told in either case.
// Clearing the flags first keeps the next pass from sending the stops again.
void WatchDog::checkTimer()
{
    if (os::clock().now() - m_start <= std::chrono::seconds(m_acqSeconds))
        return;
    endAcquiring();
    if (m_instState == kStateScanning) {
        if (!m_links.scl.PostRequest(MakeRecord<SCAN_MSG>(kMsgStopScan)))
            refused(__LINE__);
    }
    if (!m_links.scan.PostControl(kMsgStopRun))
        refused(__LINE__);
}

// Also returns true when the space cannot be determined, so Handle ends the run rather than
// letting it go on unchecked.
bool WatchDog::diskLow()
{
    // ReadRunRecord leaves the name empty when it rejects it, so a run with an unusable name ends
    // here right after it starts.
    if (m_dataName.empty()) {
        ErrorOut("WatchDog(): Zero length data path.\n");
        return true;
    }
    // The free space is asked for the folder, as the data file may not exist yet. A bare file name
    // has no parent and means the current folder.
    std::filesystem::path folder = os::hostPath(m_dataName).parent_path();
    if (folder.empty())
        folder = ".";
    std::uint64_t bytes = 0;
    int error = 0;
    if (!m_freeSpace(folder, bytes, error)) {
        char text[400];
        std::snprintf(text, sizeof text, "WatchDog:  Failed calling GetDiskFreeSpaceEx(%s): error %d",
                      folder.c_str(), error);
        LogEvent(text);
        ErrorOut(text);
        return true;
    }
    if (bytes <= kLowDiskBytes) {
        Trace("Free disk space is %u bytes.\n", static_cast<unsigned>(bytes));
        return true;
    }
    return false;
}
