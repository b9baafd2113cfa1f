// PelixAutoFocusThread.h -- the autofocus worker: focus scans through SCL lines, the analysis of
// their packets, the template at the best position and the report files.
#pragma once

#include <pelix/FocusAnalysis.h>
#include <pelix/PelixAutoFocus.h>

#include <sclutil/ThreadBasic.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <memory>
#include <optional>
#include <mutex>
#include <string>

class ZQDebug;

/// An auto-reset event whose waits run on the process clock.
class AutoResetEvent {
public:
    void Set();
    void Reset();
    /// True when the event was set within the time-out; the wait clears it.
    bool Wait(std::chrono::milliseconds timeout);

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_set = false;
};

/// Lets the autofocus wait until the SCL task has completed the line it sent.
class PelixAutoFocusSync {
public:
    void NotifyCompleted(const char* line);
    /// False on a time-out (after its text on the console).
    bool WaitCompleted(const std::string& text, std::chrono::milliseconds timeout);
    void Signal() { m_event.Set(); }

private:
    std::mutex m_lock;
    std::string m_expected;
    bool m_expecting = false;
    std::string m_last;
    AutoResetEvent m_event;
};

/// The 60-byte AUTOFOCUS request as the run reads it.
struct AutoFocusRequest {
    std::int32_t scanRate = 0;
    std::int32_t cycle = 200;
    std::int32_t skip = 0;
    std::int32_t step = 3;
    double sub = 1.0;
    std::int32_t coarse = 5;
    std::int32_t guess = 0;
    std::int32_t test = 0;
    std::int32_t dump = 0;
    std::int32_t pmt1 = 750;
    std::int32_t pmt2 = 750;
    static AutoFocusRequest FromBytes(const unsigned char* bytes);
};

struct AutoFocusLimits {
    std::uint32_t MaxCapFocusSDev = 50;
    std::uint32_t MaxSuspiciousCaps = 0;
    std::uint32_t MaxCapRange = 100;
};

/// Smoothing width in lines of a coarse scan with the given step multiplier (always odd).
int CoarseWidth(int coarse);

class PelixAutoFocusThread : public CThreadBasic {
public:
    PelixAutoFocusThread(int stopAfterPass, int createStopped, std::shared_ptr<PelixAutoFocusSync> sync,
                         SclPort scl);
    ~PelixAutoFocusThread() override;

    int StartAutoFocus(const unsigned char* request);
    void StopAutoFocus();

    // Read by the multicast task once the thread has finished.
    bool Finished();
    int Result();
    int FocusPosition();
    std::string Warning();

    // Set by the other tasks.
    void SetTemplateResult(int ok);
    void OnStartAccepted() { m_startAccepted.Set(); }
    void OnDataStarted() { m_dataStarted.Set(); }
    void OnScanStopped();
    void OnScanPacket(std::span<const std::byte> packet);

    /// The run's analysis, for reading after a run (take the lock through Lock()).
    FocusAnalysis& Analysis() { return m_analysis; }
    std::unique_lock<std::mutex> Lock() { return std::unique_lock<std::mutex>(m_lock); }

    /// Writes the report of the successful run that ended at the final position.
    void WriteReport();

protected:
    int ThreadInit() override;
    void ThreadWork(void* self) override;
    void ThreadCleanup() override;

private:
    friend struct AutoFocusTestAccess;
    enum class End { Done, Stopped, Failed };
    /// One run, phase by phase; a phase that ends the run early gives its end, else nothing.
    End runOnce(const AutoFocusRequest& request);
    /// Clears the last run's state and logs the run's head; a test request ends here.
    std::optional<End> beginRun(const AutoFocusRequest& request);
    /// Without a usable guess: the coarse scan over the travel, which finds the initial position
    /// and the peak width the fine scan spans.
    std::optional<End> coarseScan(const AutoFocusRequest& request, double& coarseWidth);
    /// Both scans start alike: the analysis told the scan's geometry, the head moved back to the
    /// start and the scan of `lines` lines set up.
    void moveForScan(int step, int start, int width, int lines, bool fine);
    /// Moves to the initial position and takes a template there.
    std::optional<End> initialTemplate();
    /// The fine scan around the initial position, which finds the final one.
    std::optional<End> fineScan(const AutoFocusRequest& request, double coarseWidth);
    /// Moves to the final position, takes its template, writes the report and weighs the spread.
    End finalPosition();
    End stopRun(const char* text);
    End failRun(const char* text);
    bool emergencyStop();
    /// Queues a copy of a 60-byte request; the caller holds the lock.
    void AddRequest(const unsigned char* request);
    bool SendSclAndWait(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool WaitScanStopped();
    int TakeTemplate();
    bool templateAttempts(bool afterFine);
    void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void DumpLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void SignalAll();
    bool abortFlag();

    std::mutex m_lock;
    std::deque<AutoFocusRequest> m_requests;
    FocusAnalysis m_analysis;
    std::shared_ptr<PelixAutoFocusSync> m_sync;
    SclPort m_scl; ///< where the run's SCL lines go
    AutoResetEvent m_templateDone;
    AutoResetEvent m_dataStarted;
    AutoResetEvent m_scanStopped;
    AutoResetEvent m_startAccepted;
    int m_templateResult = 0;
    bool m_finished = false;
    int m_result = 0;
    int m_focusPosition = 0;
    bool m_abort = false;
    bool m_ending = false;
    // Set once the last queued run has ended: the thread takes no further request.
    bool m_closing = false;
    std::string m_warning;
    AutoFocusLimits m_limits;
    int m_focusThreshold = 0;
    bool m_available = false;
    std::unique_ptr<ZQDebug> m_log;
    std::unique_ptr<ZQDebug> m_dump;
    int m_initial = 0;
    int m_final = 0;
    int m_lastValid = 0;
    std::chrono::steady_clock::time_point m_started;
};
