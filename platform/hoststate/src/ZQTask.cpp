// ZQTask.cpp -- a task's thread: started, waited for on the suite's clock, never killed.
#include <hoststate/Hoststate.h>

#include <os/Clock.h>

#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

struct ZQTask::State {
    std::mutex lock;
    std::condition_variable ended;
    bool running = false;
    pid_t tid = 0;
    std::uintptr_t handle = 0;
};

namespace {
std::atomic<std::uintptr_t> g_nextHandle{1};
}

ZQTask::ZQTask() : m_state(std::make_shared<State>()) { }

ZQTask::~ZQTask()
{
    Detach();
}

std::uintptr_t ZQTask::Start(Entry entry, void* arg)
{
    std::unique_lock<std::mutex> lock(m_state->lock);
    if (m_state->running)
        return 0;
    auto state = m_state;
    state->running = true;
    state->tid = 0;
    state->handle = g_nextHandle++;
    try {
        std::thread thread([state, entry, arg] {
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->tid = ::gettid();
            }
            state->ended.notify_all();
            entry(arg);
            {
                std::lock_guard<std::mutex> guard(state->lock);
                state->running = false;
                state->handle = 0;
            }
            state->ended.notify_all();
        });
        // The state object outlives the thread whichever ends first, so the thread can always run
        // free; waits go through the state, not through join.
        thread.detach();
    } catch (const std::system_error&) {
        state->running = false;
        state->handle = 0;
        return 0;
    }
    // Wait for the thread id so that a priority can be set right after Start.
    m_state->ended.wait(lock, [this] { return m_state->tid != 0 || !m_state->running; });
    return m_state->handle ? m_state->handle : 1;
}

int ZQTask::Wait(long timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_state->lock);
    auto done = [this] { return !m_state->running; };
    if (timeoutMs < 0)
        m_state->ended.wait(lock, done);
    else
        os::clock().waitFor(m_state->ended, lock, std::chrono::milliseconds(timeoutMs), done);
    return m_state->running ? 1 : 0;
}

std::uintptr_t ZQTask::Handle() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->running ? m_state->handle : 0;
}

int NiceOfThreadPriority(int priority)
{
    if (priority >= 2)
        return -10;
    if (priority == 1)
        return -5;
    if (priority == 0)
        return 0;
    if (priority == -1)
        return 5;
    return 10;
}

bool ZQTask::SetPriority(int priority)
{
    pid_t tid;
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        if (!m_state->running || m_state->tid == 0)
            return false;
        tid = m_state->tid;
    }
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceOfThreadPriority(priority)) == 0;
}

void ZQTask::Detach()
{
    // A thread that did not end keeps the old state; the task gets a fresh one and counts as idle.
    auto old = m_state;
    std::lock_guard<std::mutex> guard(old->lock);
    if (old->running)
        m_state = std::make_shared<State>();
}
