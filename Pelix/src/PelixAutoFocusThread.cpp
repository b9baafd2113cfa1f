// PelixAutoFocusThread.cpp -- one autofocus run after another: coarse scan, template, fine scan,
// template at the final position, report.
#include <pelix/PelixAutoFocusThread.h>

#include <pelix/AutoFocusReport.h>
#include <pelix/PelixConfig.h>
#include <pelix/PelixLog.h>
#include <pelix/PelixUtils.h>

#include <capscan/Irsp.h>
#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <os/Regstore.h>
#include <vfstore/ZQDebug.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Bounds the wait for a command's echo and for the start, data and template events of a scan, so a
// lost reply costs 30 seconds instead of hanging the run.
constexpr std::chrono::milliseconds kLineWait{30000};
// A scan runs to its end under a single wait, so this one is far longer: ten minutes.
constexpr std::chrono::milliseconds kScanWait{600000};
constexpr std::size_t kLineMax = 1024;

/// Thrown inside a run to end it at once.
struct RunEnd {
    // ThreadWork maps true to End::Failed (a command got no completion in time) and false to
    // End::Stopped (a stop was asked for).
    bool failed;
};

// Text longer than 1023 characters is cut, not overflowed: vsnprintf keeps the last byte of the
// buffer for the terminator.
std::string vformat(const char* format, va_list args)
{
    char text[kLineMax];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

} // namespace

// The flag is stored under the lock before the notify, so a Set that comes before the Wait is
// remembered and that Wait returns at once.
void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_set = true;
    }
    m_changed.notify_all();
}

void AutoResetEvent::Reset()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_set = false;
}

// Returns true if the event was set within the timeout. The flag is cleared on both outcomes, so
// one Set satisfies one Wait and a timed-out wait leaves nothing behind for the next.
bool AutoResetEvent::Wait(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_lock);
    bool set = os::clock().waitFor(m_changed, lock, timeout, [this] { return m_set; });
    m_set = false;
    return set;
}

// Called with each completed line. While WaitCompleted has registered a text, only an exact match
// wakes it; a null line counts as empty text.
void PelixAutoFocusSync::NotifyCompleted(const char* line)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::string text = line ? line : "";
    if (!m_expecting) {
        m_last = text;
        m_event.Set();
    } else if (text == m_expected) {
        m_event.Set();
    }
}

// Registers the text, waits, then unregisters it. Returns false on timeout, which SendSclAndWait
// turns into a failed run.
bool PelixAutoFocusSync::WaitCompleted(const std::string& text, std::chrono::milliseconds timeout)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_expected = text;
        m_expecting = true;
    }
    // The lock must be free during the wait: NotifyCompleted takes it to compare the line, and
    // holding it here would block the very call that sets the event.
    bool done = m_event.Wait(timeout);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_expected.clear();
        m_expecting = false;
    }
    if (!done)
        TraceText("PelixAutoFocusSync:Lock( \"%s\" ) timed out after %d seconds.\n", text.c_str(),
                  static_cast<int>(timeout.count() / 1000));
    return done;
}

// Decodes a packed little-endian request. The caller must supply at least 60 readable bytes, since
// the span is built from a bare pointer and the length cannot be checked here.
AutoFocusRequest AutoFocusRequest::FromBytes(const unsigned char* bytes)
{
    std::span<const std::byte> data(reinterpret_cast<const std::byte*>(bytes), 60);
    auto i32 = [&](std::size_t at) { return static_cast<std::int32_t>(os::loadLE32(data, at)); };
    AutoFocusRequest request;
    request.scanRate = i32(0);
    request.cycle = i32(4);
    request.skip = i32(8);
    request.step = i32(12);
    // The double is loaded as a 64-bit integer first so that the byte order is handled once, then
    // its bit pattern is copied; a pointer cast would break the aliasing rules.
    std::uint64_t bits = os::loadLE64(data, 16);
    std::memcpy(&request.sub, &bits, sizeof bits);
    request.coarse = i32(24);
    request.guess = i32(28);
    request.test = i32(32);
    request.dump = i32(36);
    request.pmt1 = i32(40);
    request.pmt2 = i32(44);
    return request;
}

// Shrinks the 21-line window by the coarse factor so that it spans about the same stage distance
// when each line covers a longer step. The result is forced odd, which gives the window a middle
// line: coarse 4 gives 5, coarse 2 gives 10 and then 11, coarse 30 gives 0 and then 1.
int CoarseWidth(int coarse)
{
    int width = coarse > 0 ? 21 / coarse : 21;
    return width % 2 == 0 ? width + 1 : width;
}

PelixAutoFocusThread::PelixAutoFocusThread(int stopAfterPass, int createStopped,
                                           std::shared_ptr<PelixAutoFocusSync> sync, SclPort scl)
    : CThreadBasic(stopAfterPass, createStopped, 0), m_analysis([] {
          // Scan packets always carry 96 capillaries; that is the count when no setting says less.
          int count = 96;
          GetInstalledCapillaries(&count);
          return count;
      }()),
      m_sync(std::move(sync)), m_scl(std::move(scl))
{
    char text[64] = {};
    if (_GetRegStr("Corvex\\Instrument Control", "FocusThreshold", text, sizeof text)) {
        // atoi gives 0 for text that is not a number, so the check below keeps the default
        // threshold for such text as well as for zero and negative values.
        int value = std::atoi(text);
        if (value > 0)
            m_focusThreshold = value;
    }
    m_log = std::make_unique<ZQDebug>("AutoFocusLog.txt", 1);
    m_dump = std::make_unique<ZQDebug>("AutoFocusDump.txt", 0);
    m_available = ThreadInit() != 0;
}

// Stops the thread before any member is destroyed, since the run uses the log, the sync object and
// the analysis.
PelixAutoFocusThread::~PelixAutoFocusThread()
{
    StopThread(1);
}

// Sets the limits for the runs to come: defaults first, then the registry values over them.
// Returns 1, which the constructor records as being available.
int PelixAutoFocusThread::ThreadInit()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_finished = false;
    m_limits = AutoFocusLimits{};
    // One capillary in eight by default: 96 capillaries allow 12. It is computed before the
    // registry read so that a stored setting can replace it.
    m_limits.MaxSuspiciousCaps = static_cast<std::uint32_t>(m_analysis.Count() / 8);
    const char* key = "Corvex\\Base Calling\\Autofocus";
    _GetRegDWORD(key, "MaxCapFocusSDev", &m_limits.MaxCapFocusSDev);
    _GetRegDWORD(key, "MaxSuspiciousCaps", &m_limits.MaxSuspiciousCaps);
    _GetRegDWORD(key, "MaxCapRange", &m_limits.MaxCapRange);
    if (m_dump)
        m_dump->Open();
    return 1;
}

void PelixAutoFocusThread::ThreadCleanup()
{
    if (m_dump)
        m_dump->Close();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // From here on AutoFocusHandle::Result gives the stored result instead of -1, so this is
        // set once the runs are over, not after each one.
        m_finished = true;
    }
    PostSclLine(m_scl, "AF$STOP");
}

// Queues a request and starts the thread if it is idle. Returns 0 when the request is null, the
// thread is unavailable, or a running thread has already decided to end; in those cases nothing is
// queued.
int PelixAutoFocusThread::StartAutoFocus(const unsigned char* request)
{
    if (!request) {
        TraceText("Invalid input parameter to StartAutoFocus()\n");
        return 0;
    }
    if (!m_available) {
        TraceText("AutoFocus is not available at this time.\n");
        return 0;
    }
    bool running;
    {
        // The thread decides under this lock whether its run was the last; queueing under it too
        // means a request is either seen by that decision or refused, never left in a list that
        // no thread will read.
        std::lock_guard<std::mutex> guard(m_lock);
        running = ThreadRunning() != 0;
        // m_closing matters only while the thread still runs. Once it has ended, the next start
        // clears the flag and launches the thread again.
        if (running && m_closing) {
            TraceText("AutoFocus is not available at this time.\n");
            return 0;
        }
        AddRequest(request);
        m_finished = false;
        if (running)
            SetToCycling();
        else
            m_closing = false;
    }
    return running ? 1 : StartThread();
}

void PelixAutoFocusThread::AddRequest(const unsigned char* request)
{
    // The bytes are decoded here, so the caller's buffer need not outlive the call. StartAutoFocus
    // holds m_lock around this, which the list needs.
    m_requests.push_back(AutoFocusRequest::FromBytes(request));
}

// Ends the current run and drops the queued ones. The abort flag is set before anything can wake
// the run, so a scan wait that returns early is read as a stop and not as a finished scan.
void PelixAutoFocusThread::StopAutoFocus()
{
    if (!ThreadRunning())
        return;
    bool scanning;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Remembered so that "stopscan" can be posted after the lock is released, and only when a
        // scan is in progress.
        scanning = m_analysis.ScanRunning();
        if (scanning)
            m_abort = true;
        // The run in progress removes its own request when it ends.
        if (m_requests.size() > 1)
            m_requests.erase(m_requests.begin() + 1, m_requests.end());
        // A stopped thread still returns the stage, under the emergency stop that would end any
        // run queued now at its first line: it takes no new request.
        m_closing = true;
        // Set under the same lock as m_closing, so StartAutoFocus sees both changes or neither.
        SetThreadStopFlag();
    }
    if (scanning)
        PostSclLine(m_scl, "stopscan");
    PostSclLine(m_scl, "stoprun");
    // The stop is asked for, not waited for: the caller is the multicast task, which must go on
    // publishing while the run returns the stage.
    SetEmergencyStop(1);
    // Must follow SetEmergencyStop: a run woken here goes on to its next SendSclAndWait, which
    // throws because the stop is already visible. In the other order it could still send a line.
    SignalAll();
}

bool PelixAutoFocusThread::Finished()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_finished;
}

int PelixAutoFocusThread::Result()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_result;
}

int PelixAutoFocusThread::FocusPosition()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_focusPosition;
}

std::string PelixAutoFocusThread::Warning()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_warning;
}

// Stores the result before setting the event, so TakeTemplate reads the new value when it wakes.
void PelixAutoFocusThread::SetTemplateResult(int ok)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_templateResult = ok;
    }
    m_templateDone.Set();
}

// The running flag is cleared before the event is set, so the run does not wake to an analysis
// that still reports a scan in progress.
void PelixAutoFocusThread::OnScanStopped()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_analysis.SetScanRunning(false);
    }
    m_scanStopped.Set();
}

// Feeds one packet to the analysis and carries out what it asks for. Trace text and actions are
// collected under the lock and acted on after it, so neither tracing nor posting holds up the run
// or the getters.
void PelixAutoFocusThread::OnScanPacket(std::span<const std::byte> packet)
{
    std::string trace;
    unsigned action;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        action = m_analysis.OnScanPacket(packet, &trace);
    }
    if (!trace.empty())
        TraceText("%s", trace.c_str());
    if (action & FocusAnalysis::kStopScan)
        PostSclLine(m_scl, "stopscan");
    if (action & FocusAnalysis::kAbortScan)
        PostSclLine(m_scl, "abort");
}

// Wakes whichever wait the run is in, since the caller cannot know which one that is. The woken
// code must check the abort flag or the emergency stop to tell this from a real event.
void PelixAutoFocusThread::SignalAll()
{
    m_templateDone.Set();
    m_dataStarted.Set();
    m_scanStopped.Set();
    m_startAccepted.Set();
    if (m_sync)
        m_sync->Signal();
}

bool PelixAutoFocusThread::abortFlag()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_abort;
}

void PelixAutoFocusThread::LogLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (m_log)
        m_log->Log(text);
}

void PelixAutoFocusThread::DumpLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    if (m_dump)
        m_dump->Log(text);
}

// Takes m_lock itself, so the caller must not hold it; finalPosition calls it before opening its
// own locked block.
void PelixAutoFocusThread::WriteReport()
{
    // The run holds its lock while the report reads the analysis; the files take their own.
    std::lock_guard<std::mutex> guard(m_lock);
    WriteAutoFocusReport(m_analysis, m_final, m_started, m_log.get(), m_dump.get());
}

// Sends one formatted line and waits in the way that line needs: "startscan" for acceptance,
// "stopscan" for the end of the scan, any other for its own text to come back as completed. Throws
// RunEnd on an emergency stop or a missing completion, so callers can list commands without
// checking each one.
bool PelixAutoFocusThread::SendSclAndWait(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    ConsoleOut("%s\n", text.c_str());
    // Once a stop is asked for, only the lines that return the stage go out.
    if (!m_ending && GetEmergencyStop())
        throw RunEnd{false};
    if (text == "startscan") {
        // Cleared before the post, not after: an event left over from an earlier scan would end
        // the next wait at once, and one raised quickly by this scan would be lost if the reset
        // came later.
        m_templateDone.Reset();
        m_dataStarted.Reset();
        m_scanStopped.Reset();
        m_startAccepted.Reset();
        PostSclLine(m_scl, text.c_str());
        m_startAccepted.Wait(kLineWait);
        return true;
    }
    if (text == "stopscan") {
        PostSclLine(m_scl, text.c_str());
        // True means the scan ended without an abort.
        return !WaitScanStopped();
    }
    PostSclLine(m_scl, text.c_str());
    if (m_sync && !m_sync->WaitCompleted(text, kLineWait))
        throw RunEnd{true};
    return true;
}

// Waits for the scan to end and returns true if the run must stop. A timeout sets the abort flag
// as well, so callers handle a scan that never ended like one the user stopped.
bool PelixAutoFocusThread::WaitScanStopped()
{
    if (!m_scanStopped.Wait(kScanWait)) {
        PostSclLine(m_scl, "scanstop");
        std::lock_guard<std::mutex> guard(m_lock);
        m_abort = true;
    }
    return abortFlag();
}

// Runs a short scan so that the template is updated at the current stage position, and returns the
// result that SetTemplateResult delivered, nonzero for success.
int PelixAutoFocusThread::TakeTemplate()
{
    SendSclAndWait("dacparm esd");
    SendSclAndWait("startscan");
    // Waits for data before stopping, so that the scan is not ended before it has produced any.
    m_dataStarted.Wait(kLineWait);
    SendSclAndWait("stopscan");
    if (!m_templateDone.Wait(kLineWait)) {
        std::lock_guard<std::mutex> guard(m_lock);
        // A missing answer counts as a failure; without this the result of an earlier scan would
        // be returned.
        m_templateResult = 0;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    return m_templateResult;
}

// Tries up to three times and stops at the first success. The flag selects only the wording of the
// final log line.
bool PelixAutoFocusThread::templateAttempts(bool afterFine)
{
    for (int attempt = 1; attempt <= 3; ++attempt) {
        LogLine("Template update attempt # %d\n", attempt);
        if (TakeTemplate()) {
            LogLine("Template Update Succeeded! - On attempt # %d\n", attempt);
            return true;
        }
        LogLine("Template Update Failed! - Attempt # %d\n", attempt);
    }
    LogLine("Unable to update template in 3 trys.\n");
    LogLine(afterFine ? "Autofocus Failed - terminating after fine scan.\n"
                      : "Autofocus Terminating - failed to update template after coarse scan.\n");
    return false;
}

namespace {
// A position must lie strictly between home (0) and the end of travel. This one test decides
// whether a guess replaces the coarse scan and whether a found focus may be moved to.
bool usable(int position)
{
    return position >= 1 && position < kFocusTravel;
}
} // namespace

PelixAutoFocusThread::End PelixAutoFocusThread::stopRun(const char* text)
{
    LogLine("%s", text);
    TraceText("%s", text);
    return End::Stopped;
}

PelixAutoFocusThread::End PelixAutoFocusThread::failRun(const char* text)
{
    LogLine("%s", text);
    TraceText("%s", text);
    return End::Failed;
}

bool PelixAutoFocusThread::emergencyStop()
{
    return GetEmergencyStop() != 0;
}

// Runs the phases in order. Each phase returns nothing to go on or an End to finish, and RunEnd
// may cut through any of them. m_initial must be set, by the scan or by the guess, before
// initialTemplate, and m_final by fineScan before finalPosition.
PelixAutoFocusThread::End PelixAutoFocusThread::runOnce(const AutoFocusRequest& request)
{
    if (std::optional<End> end = beginRun(request))
        return *end;
    // Used when a usable guess skips the coarse scan; otherwise coarseScan overwrites it with the
    // measured width. fineScan uses it to size its range.
    double coarseWidth = 300.0;
    if (!usable(request.guess)) {
        if (std::optional<End> end = coarseScan(request, coarseWidth))
            return *end;
    } else {
        m_initial = request.guess;
    }
    if (std::optional<End> end = initialTemplate())
        return *end;
    if (std::optional<End> end = fineScan(request, coarseWidth))
        return *end;
    return finalPosition();
}

std::optional<PelixAutoFocusThread::End> PelixAutoFocusThread::beginRun(const AutoFocusRequest& request)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_analysis.ClearScanData();
        m_abort = false;
        // A queued run reports its own spread, not the one before it.
        m_warning.clear();
        // Keeps the last good position, so that ThreadWork can move the stage back there if this
        // run does not finish.
        m_lastValid = m_focusPosition;
    }
    m_started = os::clock().now();
    LogLine("\n%s\n", std::string(73, '-').c_str());
    LogLine("\nAutoFocus Run: %s\n\n", LongDateTime(std::time(nullptr)).c_str());

    // A positive test value ends the run before it sends a command of its own. It returns Stopped,
    // so ThreadWork still homes the stage and restores the last position.
    if (request.test > 0) {
        m_final = request.test;
        LogLine("Test version of Autofocus finished.\n");
        return End::Stopped;
    }
    SendSclAndWait("stoprun");
    return std::nullopt;
}

// Prepares the analysis, then the stage. The geometry must be in place before the scan starts,
// because packets arrive on another thread and are interpreted with it.
void PelixAutoFocusThread::moveForScan(int step, int start, int width, int lines, bool fine)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_analysis.SetGeometry(step, start, width);
        m_analysis.PrepareScan(lines, fine);
    }
    // Home is already position 0, so a start of 0 needs no move.
    if (start > 0)
        SendSclAndWait("focus idle back step %d", start);
    SendSclAndWait("focus scan back step %d lines %d", step, lines);
}

// Steps through the travel in large strides to find a rough focus in m_initial, and measures how
// wide the peak region is.
std::optional<PelixAutoFocusThread::End> PelixAutoFocusThread::coarseScan(const AutoFocusRequest& request,
                                                                          double& coarseWidth)
{
    SendSclAndWait("focus home");
    // At least 1, because the travel is divided by it below. With coarse 4 and step 10 the stride
    // is 40 and the window is 5 lines.
    const int step = std::max(1, request.coarse * request.step);
    const int width = CoarseWidth(request.coarse);
    // The smallest of the requested count, the line limit and the number of strides that fit in
    // the travel.
    const int lines = std::min({request.cycle, kFocusMaxLines, kFocusTravel / step});
    const int start = request.skip > 0 ? request.skip : 0;
    moveForScan(step, start, width, lines, false);
    SendSclAndWait("scanrate %d", request.scanRate);
    SendSclAndWait("dataset AF$RAW1 scans %d raw", 2 * lines);
    SendSclAndWait("dacparm esd pmt1 %d pmt2 %d", request.pmt1, request.pmt2);
    SendSclAndWait("startscan");
    // "startscan" waits for acceptance alone, so the end of the scan has to be waited for here.
    if (WaitScanStopped())
        return stopRun("AutoFocus early termination requested during coarse scan.\n");
    SendSclAndWait("stoprun");
    int templateResult, scanned;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        templateResult = m_templateResult;
        // The scan may have been stopped before all requested lines were taken, so the log shows
        // the range that was really covered.
        scanned = m_analysis.Lines();
    }
    TraceText(templateResult == 1 ? "Template update at start of coarse scan succeeded - not important.\n"
                                  : "Template update at start of coarse scan failed - not important.\n");
    LogLine("Coarse Initial Scan Completed:\t\t %d:%d\n", start, start + step * scanned);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_analysis.RatePeakHeights();
        m_initial = m_analysis.FindFocus(m_focusThreshold);
        // A very narrow peak region is widened to 200, so that the fine scan still covers some
        // ground around the focus.
        coarseWidth = std::max(m_analysis.Right() - m_analysis.Left(), 200.0);
    }
    if (emergencyStop())
        return stopRun("AutoFocus early termination requested after coarse scan.\n");
    return std::nullopt;
}

// Moves to the rough focus and updates the template there before the fine scan.
std::optional<PelixAutoFocusThread::End> PelixAutoFocusThread::initialTemplate()
{
    // Moves are counted in steps back from home, so each move to a known position starts by
    // homing.
    SendSclAndWait("focus home");
    // Catches a coarse scan that found no focus inside the travel; a guess has already passed this
    // test.
    if (!usable(m_initial)) {
        char text[kLineMax];
        std::snprintf(text, sizeof text, "Invalid initial focus position: %d\n", m_initial);
        return failRun(text);
    }
    SendSclAndWait("focus idle back step %d", m_initial);
    if (!templateAttempts(false))
        return End::Failed;
    if (emergencyStop())
        return stopRun(
            "AutoFocus early termination requested after template attempt following coarse scan.\n");
    LogLine("\nInitial Template Scan(s) Completed at:\t   %d\n", m_initial);
    return std::nullopt;
}

// Scans in single request steps around m_initial and leaves the refined focus in m_final.
std::optional<PelixAutoFocusThread::End> PelixAutoFocusThread::fineScan(const AutoFocusRequest& request,
                                                                        double coarseWidth)
{
    SendSclAndWait("focus home");
    const int step = std::max(1, request.step);
    const int width = 21;
    // Extra lines for the measured width. With sub 0.5, width 300 and step 10 this is 15, which
    // makes 21 + 1 + 15 = 37 lines.
    const int extra = static_cast<int>(std::floor(request.sub * coarseWidth / step));
    int lines = width + 1 + extra;
    // Puts m_initial near the middle of the range. Continuing the example with m_initial 1000: 7 +
    // 10 + 1 = 18 lines before it, so the scan starts at 820 and ends at 820 + 370 = 1190.
    int start = m_initial - (extra / 2 + (width - 1) / 2 + 1) * step;
    if (start <= 0)
        start = 0;
    start = std::min(start, 2500);
    // A range that would pass the end of travel is shortened rather than shifted, with one line
    // left spare.
    if (step * lines + start > kFocusTravel)
        lines = (kFocusTravel - start) / step - 1;
    lines = std::min(lines, kFocusMaxLines);
    moveForScan(step, start, width, lines, true);
    SendSclAndWait("dataset AF$RAW2 scans %d raw", 2 * lines);
    SendSclAndWait("dacparm esd pmt1 %d pmt2 %d", request.pmt1, request.pmt2);
    SendSclAndWait("startscan");
    if (WaitScanStopped())
        return stopRun("AutoFocus early termination requested during fine scan.\n");
    SendSclAndWait("stoprun");
    LogLine("Fine Second Scan Completed:\t\t %d:%d\n\n", start, start + step * lines);
    int templateResult;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        templateResult = m_templateResult;
    }
    TraceText(templateResult == 1 ? "Template update at start of fine scan succeeded - not important.\n"
                                  : "Template update at start of fine scan failed - not important.\n");
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_analysis.RatePeakHeights();
        m_final = m_analysis.FindFocus(m_focusThreshold);
    }
    if (emergencyStop())
        return stopRun("AutoFocus early termination requested after fine scan.\n");
    return std::nullopt;
}

// Moves to m_final, updates the template there, writes the report and only then publishes the
// position, so a failure on the way leaves m_focusPosition as it was.
PelixAutoFocusThread::End PelixAutoFocusThread::finalPosition()
{
    SendSclAndWait("focus home");
    char text[kLineMax];
    if (!usable(m_final)) {
        std::snprintf(text, sizeof text, "Invalid focus fosition from fine scan: %d\n", m_final);
        return failRun(text);
    }
    SendSclAndWait("focus idle back step %d", m_final);
    if (!templateAttempts(true))
        return End::Failed;
    WriteReport();
    double spread;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_focusPosition = m_final;
        spread = m_analysis.AllSdev();
    }
    // Too much spread does not fail the run. It stores a warning, and ThreadWork turns a stored
    // warning into result 2.
    if (spread <= m_limits.MaxCapFocusSDev)
        return End::Done;
    std::snprintf(text, sizeof text, "Excessive spread in the capillary focus positions: Std.Dev. = %f\n",
                  spread);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_warning = text;
    }
    LogLine("************* Possible Autofocus Failure *************\n");
    LogLine("%s", text);
    ConsoleOut("%s", text);
    return End::Done;
}

// Handles one request per call. The request stays at the front of the list while it runs, which is
// what StopAutoFocus relies on when it erases everything behind the first entry.
void PelixAutoFocusThread::ThreadWork(void*)
{
    AutoFocusRequest request;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_requests.empty()) {
            // Set together with the stop flag under the lock, so a request that arrives now is
            // refused instead of waiting in a list nobody reads.
            m_closing = true;
            SetThreadStopFlag();
            return;
        }
        request = m_requests.front();
    }
    End end;
    // Cleared for each run, since the recovery of the previous one may have left it set.
    m_ending = false;
    try {
        end = runOnce(request);
    } catch (const RunEnd& ending) {
        end = ending.failed ? End::Failed : End::Stopped;
    }
    int result = 0;
    if (end == End::Done) {
        std::lock_guard<std::mutex> guard(m_lock);
        // Results: 1 is a clean finish, 2 a finish with a warning; 0 stands for a stopped or
        // failed run.
        result = m_warning.empty() ? 1 : 2;
    } else {
        // Lets the homing lines below pass the emergency stop check in SendSclAndWait, which would
        // otherwise throw before the stage is returned.
        m_ending = true;
        try {
            SendSclAndWait("focus home");
            int last;
            {
                std::lock_guard<std::mutex> guard(m_lock);
                last = m_lastValid;
                // Zero or less means that no earlier position is known; the stage then stays at
                // home.
                if (last > 0)
                    m_focusPosition = last;
            }
            if (last > 0)
                SendSclAndWait("focus idle back step %d", last);
        } catch (const RunEnd&) { }
        TraceText(end == End::Stopped ? "AutoFocus Thread Terminating Early Due To User Request.\n"
                                      : "AutoFocus Thread Terminating Early Due To Error.\n");
    }
    bool last;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_result = result;
        if (!m_requests.empty())
            m_requests.pop_front();
        // Removing the request and deciding whether to end share one lock, so a request added in
        // between cannot be missed.
        last = m_requests.empty();
        if (last) {
            m_closing = true;
            SetThreadStopFlag();
        }
    }
    if (last) {
        LogLine("AutoFocus(s) Done.\n");
    } else {
        LogLine("Starting next AutoFocus in queue.\n");
    }
    // Every run's lines reach the file, a failed run's too: its failure text points the operator
    // there.
    if (m_log && m_log->Open())
        m_log->Close();
}

namespace {

/// What MultiCast and the tasks hold: the thread and its sync object stay shared, so a second
/// request while one runs joins the running thread's queue instead of starting a rival run.
class AutoFocusHandle final : public PelixAutoFocus {
public:
    // Both pointers must belong together: completions go to the sync object that this thread waits
    // on.
    AutoFocusHandle(std::shared_ptr<PelixAutoFocusThread> thread, std::shared_ptr<PelixAutoFocusSync> sync)
        : m_thread(std::move(thread)), m_sync(std::move(sync))
    { }
    bool StartAutoFocus(const unsigned char* payload) override
    {
        return m_thread->StartAutoFocus(payload) != 0;
    }
    void StopAutoFocus() override { m_thread->StopAutoFocus(); }
    // Gives -1 until the thread has finished, so with queued requests the value seen is that of
    // the last run.
    int Result() const override { return m_thread->Finished() ? m_thread->Result() : -1; }
    int FocusPosition() const override { return m_thread->FocusPosition(); }
    std::string Warning() const override { return m_thread->Warning(); }
    void OnStartAccepted() override { m_thread->OnStartAccepted(); }
    void OnDataStarted() override { m_thread->OnDataStarted(); }
    void OnScanStopped() override { m_thread->OnScanStopped(); }
    void SetTemplateResult(int ok) override { m_thread->SetTemplateResult(ok); }
    void NotifyCompleted(const char* line) override { m_sync->NotifyCompleted(line); }
    void OnScanPacket(const IRSP_TYPE& packet) override
    {
        m_thread->OnScanPacket(std::as_bytes(std::span<const unsigned char>(packet.bytes)));
    }

private:
    std::shared_ptr<PelixAutoFocusThread> m_thread;
    std::shared_ptr<PelixAutoFocusSync> m_sync;
};

// Guards the two globals below, which are replaced as a pair.
std::mutex g_factoryLock;
std::shared_ptr<PelixAutoFocusThread> g_thread;
std::shared_ptr<PelixAutoFocusSync> g_sync;

} // namespace

// Gives out a handle to the running thread if there is one; the scl passed in is then not used.
// Otherwise a new pair is built. Older handles keep their own thread alive through their shared
// pointers.
std::unique_ptr<PelixAutoFocus> MakePelixAutoFocus(const SclPort& scl)
{
    std::lock_guard<std::mutex> guard(g_factoryLock);
    if (!g_thread || !g_thread->ThreadRunning()) {
        auto sync = std::make_shared<PelixAutoFocusSync>();
        auto thread = std::make_shared<PelixAutoFocusThread>(1, 1, sync, scl);
        g_sync = std::move(sync);
        g_thread = std::move(thread);
    }
    return std::make_unique<AutoFocusHandle>(g_thread, g_sync);
}
