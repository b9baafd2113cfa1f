// ThreadBasic.h -- CThreadBasic, the base class of a worker thread that runs a body once or over and
// over until told to stop.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

/// A worker thread with a cooperative stop flag and an emergency-stop flag the body can poll.
/// Derive, override ThreadWork (and ThreadInit / ThreadCleanup when needed), and keep the worker's
/// calls inside the derived object's lifetime, which the base cannot do on its own:
/// - Start: a base constructor runs before the derived part exists, so a worker it started could
///   call ThreadInit / ThreadWork of a half-built object (a pure virtual call, or a data race on
///   the derived members). With `createStopped` 0 the constructor therefore starts the worker
///   held: it exists (ThreadOpen, ThreadRunning and ThreadId answer as for a running worker) but
///   makes no call into the object until the most-derived constructor ends with StartThread(),
///   which lets it begin. Stopping or destroying a held worker ends it without any call.
/// - Stop: the derived destructor must stop the worker (StopThread / StopThreadNow) before its own
///   members go. The base destructor stops a worker that is still running, but by then the derived
///   part is already destroyed and a pass under way would run on freed members; it only guarantees
///   that no further call into the object starts.
class CThreadBasic {
public:
    /// `stopAfterPass` nonzero: one pass, then stop; 0: cycle until stopped. With `createStopped` 0
    /// the worker is started held until the derived constructor calls StartThread (see above);
    /// otherwise StartThread starts it.
    explicit CThreadBasic(int stopAfterPass = 0, int createStopped = 1, int priority = 0);
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    /// Starts the worker (suspended, then resumed); clears the emergency flag and keeps the stop
    /// flag. 1 on success; 0 when it could not be started or a worker of this object still runs.
    /// On a worker the constructor left held it lets that worker begin and returns 1.
    int StartThread();
    /// Sets the stop flag and waits for the worker to leave after its current pass. 1 when the
    /// worker is gone (or was not running). For a worker that does not end within the stop
    /// time-out (60 s) the operator is asked whether to go on without it: No keeps the worker and
    /// answers 0; Yes leaves it running detached, making no further calls into the object, and
    /// answers 1.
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
    int launch(bool awaitStart);
    void applyPriority();
    bool waitForWorker();
    void releaseWorker(bool ended);
    void detachWorker();

    std::shared_ptr<State> m_state;
    std::thread m_thread;
    int m_priority = 0;
    std::chrono::milliseconds m_stopTimeout{60000};
};
