// ThreadBasic.h -- CThreadBasic, the base class of a worker thread that runs a body once or over and
// over until told to stop.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

/// A worker thread with a cooperative stop flag and an emergency-stop flag the body can poll.
/// Derive, override ThreadWork (and ThreadInit / ThreadCleanup when needed), and stop the worker
/// in the derived destructor: once the derived part is gone the worker makes no further calls
/// into the object.
class CThreadBasic {
public:
    /// `stopAfterPass` nonzero: one pass, then stop; 0: cycle until stopped. The worker starts at
    /// once unless `createStopped` is nonzero.
    explicit CThreadBasic(int stopAfterPass = 0, int createStopped = 1, int priority = 0);
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    /// Starts the worker (suspended, then resumed); clears the emergency flag and keeps the stop
    /// flag. 1 on success; 0 when it could not be started or a worker of this object still runs.
    int StartThread();
    /// Sets the stop flag and waits for the worker to leave after its current pass. 1 when the
    /// worker is gone (or was not running). A worker that does not end within the stop time-out
    /// (60 s) is logged to standard error and left running detached, and the result is 0.
    int StopThread(int resumeFirst);
    /// Sets the emergency-stop flag, then StopThread; 1 at once when no worker runs.
    int StopThreadNow(int resumeFirst);

    void SetToCycling();
    void SetThreadStopFlag();
    void SetEmergencyStop(int value);

    /// 1 while the worker has not ended.
    int ThreadRunning();
    /// 1 while a worker is held by the object.
    int ThreadOpen();
    /// Stores the priority (Windows thread priority values) and applies it, as far as this system
    /// allows an unprivileged process, to a running worker.
    void SetThreadPriority(int priority);
    /// Suspends the worker before its next pass; Resume undoes one Suspend and returns the count
    /// before it.
    void Suspend();
    int Resume();
    /// The system's id of the worker, 0 while there is none.
    unsigned ThreadId() const;

protected:
    /// On the worker before the first pass; 0 skips all passes (cleanup still runs).
    virtual int ThreadInit();
    /// One pass of the body; `self` is this object.
    virtual void ThreadWork(void* self) = 0;
    /// On the worker after the last pass.
    virtual void ThreadCleanup();
    int GetEmergencyStop();
    /// How long StopThread waits for a worker (60 s unless changed).
    void SetStopTimeout(std::chrono::milliseconds timeout);

private:
    struct State;
    static void ThreadProc(std::shared_ptr<State> state, CThreadBasic* self);
    int NotDoneYet();
    void applyPriority();
    bool waitForWorker();
    void releaseWorker(bool ended);

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    int m_priority = 0;
    std::chrono::milliseconds m_stopTimeout{60000};
};
