// ThreadBasic.cpp -- CThreadBasic, the worker thread base class with cooperative stopping.
#include <sclutil/ThreadBasic.h>

#include "SclPlatform.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

/// What the worker and its controller share. It outlives the object when a hung worker is left
/// behind, so the worker never reads freed flags.
struct CThreadBasic::State {
    std::mutex mutex;
    std::condition_variable changed;
    int stopFlag = 0;
    int emergency = 0;
    int suspendCount = 0;
    bool done = false;
    // Set for a worker the constructor started: the derived part does not exist yet, so the worker
    // waits, without calling into the object, until StartThread says construction is over.
    bool awaitingStart = false;
    // Set when the object no longer wants calls from the worker (left behind or being destroyed).
    bool noMoreCalls = false;
    unsigned tid = 0;
};

CThreadBasic::CThreadBasic(int stopAfterPass, int createStopped, int priority)
    : m_state(std::make_shared<State>()), m_priority(priority)
{
    m_state->stopFlag = stopAfterPass;
    if (!createStopped)
        launch(true);
}

CThreadBasic::~CThreadBasic()
{
    if (!m_thread.joinable())
        return;
    {
        // The derived part is gone: the worker may finish the call it is in, but make no other.
        std::lock_guard lock(m_state->mutex);
        m_state->noMoreCalls = true;
        m_state->stopFlag = 1;
        m_state->emergency = 1;
        m_state->suspendCount = 0;
    }
    m_state->changed.notify_all();
    releaseWorker(waitForWorker());
}

int CThreadBasic::ThreadInit()
{
    return 1;
}
void CThreadBasic::ThreadCleanup() { }

void CThreadBasic::ThreadProc(std::shared_ptr<State> state, CThreadBasic* self)
{
    auto mayCall = [&] {
        std::unique_lock lock(state->mutex);
        state->changed.wait(
            lock, [&] { return (state->suspendCount == 0 && !state->awaitingStart) || state->noMoreCalls; });
        return !state->noMoreCalls;
    };
    {
        std::lock_guard lock(state->mutex);
        state->tid = static_cast<unsigned>(gettid());
    }
    state->changed.notify_all();
    if (mayCall() && self->ThreadInit()) {
        for (;;) {
            if (!mayCall())
                break;
            try {
                self->ThreadWork(self);
            } catch (...) {
                // An exception ends the passes; it does not end the process.
                break;
            }
            std::lock_guard lock(state->mutex);
            if (state->stopFlag != 0 || state->noMoreCalls)
                break;
        }
    }
    bool call;
    {
        std::lock_guard lock(state->mutex);
        call = !state->noMoreCalls;
    }
    if (call)
        self->ThreadCleanup();
    {
        std::lock_guard lock(state->mutex);
        state->done = true;
    }
    state->changed.notify_all();
}

int CThreadBasic::StartThread()
{
    if (m_thread.joinable()) {
        bool released = false;
        {
            std::lock_guard lock(m_state->mutex);
            if (m_state->awaitingStart && !m_state->noMoreCalls) {
                m_state->awaitingStart = false;
                released = true;
            }
        }
        if (released) {
            m_state->changed.notify_all();
            return 1;
        }
        if (ThreadRunning())
            return 0; // two workers on one object would share its data
        m_thread.join();
    }
    return launch(false);
}

int CThreadBasic::launch(bool awaitStart)
{
    auto fresh = std::make_shared<State>();
    {
        std::lock_guard lock(m_state->mutex);
        fresh->stopFlag = m_state->stopFlag;
    }
    fresh->suspendCount = 1; // started suspended, so the priority is in place before the first pass
    fresh->awaitingStart = awaitStart;
    m_state = fresh;
    try {
        m_thread = std::thread(&CThreadBasic::ThreadProc, m_state, this);
    } catch (const std::system_error&) {
        return 0;
    }
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->tid != 0; });
    }
    applyPriority();
    return Resume() == 1 ? 1 : 0;
}

bool CThreadBasic::waitForWorker()
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, m_stopTimeout, [&] { return m_state->done; });
}

void CThreadBasic::releaseWorker(bool ended)
{
    if (ended) {
        m_thread.join();
        return;
    }
    std::fprintf(stderr, "Could not shut down thread ID = 0x%x.  It may be hung.  Left running detached.\n",
                 ThreadId());
    detachWorker();
}

void CThreadBasic::detachWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->noMoreCalls = true;
    }
    m_state->changed.notify_all();
    // A thread cannot be killed safely: it may hold a lock or be inside a system call. It keeps
    // running on its own and makes no further calls into the object once the call it is in returns.
    m_thread.detach();
}

int CThreadBasic::StopThread(int resumeFirst)
{
    if (!m_thread.joinable())
        return 1;
    if (!ThreadRunning()) {
        m_thread.join();
        return 1;
    }
    if (resumeFirst) {
        while (Resume() > 1) { }
    }
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopFlag = 1;
        // A worker still waiting for its object to be built never began: it leaves without calls.
        if (m_state->awaitingStart)
            m_state->noMoreCalls = true;
    }
    m_state->changed.notify_all();
    if (waitForWorker()) {
        m_thread.join();
        return 1;
    }
    char text[128];
    std::snprintf(text, sizeof text,
                  "Could not shut down thread ID = 0x%x.  It may be hung.  Kill it and proceed?", ThreadId());
    if (!sclutil::detail::sclAskYesNo(text, "Problem in CThreadBasic::StopThread()"))
        return 0; // the worker stays this object's, to be stopped again
    detachWorker();
    return 1;
}

int CThreadBasic::StopThreadNow(int resumeFirst)
{
    if (!ThreadRunning())
        return 1;
    SetEmergencyStop(1);
    return StopThread(resumeFirst);
}

void CThreadBasic::SetToCycling()
{
    std::lock_guard lock(m_state->mutex);
    m_state->stopFlag = 0;
}

void CThreadBasic::SetThreadStopFlag()
{
    std::lock_guard lock(m_state->mutex);
    m_state->stopFlag = 1;
}

void CThreadBasic::SetEmergencyStop(int value)
{
    std::lock_guard lock(m_state->mutex);
    m_state->emergency = value;
}

int CThreadBasic::GetEmergencyStop()
{
    std::lock_guard lock(m_state->mutex);
    return m_state->emergency;
}

int CThreadBasic::NotDoneYet()
{
    std::lock_guard lock(m_state->mutex);
    return m_state->stopFlag == 0 ? 1 : 0;
}

int CThreadBasic::ThreadRunning()
{
    if (!m_thread.joinable())
        return 0;
    std::lock_guard lock(m_state->mutex);
    return m_state->done ? 0 : 1;
}

int CThreadBasic::ThreadOpen()
{
    return m_thread.joinable() ? 1 : 0;
}

void CThreadBasic::SetThreadPriority(int priority)
{
    m_priority = priority;
    if (ThreadRunning())
        applyPriority();
}

void CThreadBasic::applyPriority()
{
    unsigned tid = ThreadId();
    if (tid == 0)
        return;
    // Windows priorities run from -15 (idle) to 15 (time critical); nice values the other way.
    int nice = std::clamp(-m_priority * 2, -20, 19);
    // Raising a thread above normal needs privileges this process may lack; then it stays normal.
    setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
}

void CThreadBasic::Suspend()
{
    std::lock_guard lock(m_state->mutex);
    ++m_state->suspendCount;
}

int CThreadBasic::Resume()
{
    int previous;
    {
        std::lock_guard lock(m_state->mutex);
        previous = m_state->suspendCount;
        if (m_state->suspendCount > 0)
            --m_state->suspendCount;
    }
    m_state->changed.notify_all();
    return previous;
}

unsigned CThreadBasic::ThreadId() const
{
    if (!m_thread.joinable())
        return 0;
    std::lock_guard lock(m_state->mutex);
    return m_state->tid;
}

void CThreadBasic::SetStopTimeout(std::chrono::milliseconds timeout)
{
    m_stopTimeout = timeout;
}
