// NamedEvent.cpp -- process-shared named events: manual and auto reset, set, reset and pulse.
#include "NamedShared.h"
#include "NamedStore.h"
#include "os/NamedObjects.h"

#include <atomic>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace os {

namespace {

detail::SharedEvent* eventOf(detail::NamedFile* f)
{
    return static_cast<detail::SharedEvent*>(f->map);
}

// Holds the event's own lock for a scope.
class Guard {
public:
    explicit Guard(detail::SharedEvent* e) : m_e(e) { m_ok = detail::lockRobust(&e->mutex) == 0; }
    ~Guard()
    {
        if (m_ok)
            pthread_mutex_unlock(&m_e->mutex);
    }
    bool ok() const { return m_ok; }
    // Lets go of the lock for a sleep and takes it again; false when it could not be taken back.
    void unlock()
    {
        if (m_ok)
            pthread_mutex_unlock(&m_e->mutex);
        m_ok = false;
    }
    bool relock()
    {
        m_ok = detail::lockRobust(&m_e->mutex) == 0;
        return m_ok;
    }

private:
    detail::SharedEvent* m_e;
    bool m_ok = false;
};

// Takes the event for a waiter that entered when the pulse count was `entry`; call under the lock.
bool takeLocked(detail::SharedEvent* e, std::uint64_t entry)
{
    if (e->signaled) {
        if (!e->manual)
            e->signaled = 0;
        return true;
    }
    if (e->manual)
        return e->pulses != entry;
    // A ticket goes only to a thread that was already waiting when it was given.
    if (e->tickets > 0 && entry < e->ticketPulse) {
        --e->tickets;
        return true;
    }
    return false;
}

// Registers the calling thread as a waiter; returns its slot, -1 when it is only counted.
int enterLocked(detail::SharedEvent* e)
{
    const pid_t me = ::getpid();
    for (std::size_t i = 0; i < detail::kTrackedWaiters; ++i) {
        if (e->waiterPids[i] == 0) {
            e->waiterPids[i] = me;
            return static_cast<int>(i);
        }
    }
    ++e->untracked;
    return -1;
}

void leaveLocked(detail::SharedEvent* e, int slot)
{
    if (slot >= 0 && static_cast<std::size_t>(slot) < detail::kTrackedWaiters)
        e->waiterPids[slot] = 0;
    else if (e->untracked > 0)
        --e->untracked;
}

// Threads waiting now whose process still lives; slots of processes that died are freed.
std::uint32_t liveWaitersLocked(detail::SharedEvent* e)
{
    std::uint32_t n = e->untracked;
    for (std::int32_t& pid : e->waiterPids) {
        if (pid == 0)
            continue;
        if (::kill(pid, 0) == 0 || errno == EPERM)
            ++n;
        else
            pid = 0;
    }
    return n;
}

std::atomic_ref<std::uint32_t> wakeWord(detail::SharedEvent* e)
{
    return std::atomic_ref<std::uint32_t>(e->wakeups);
}

// Wakes every sleeper of the event; call under the lock after changing the state.
void wakeAll(detail::SharedEvent* e)
{
    wakeWord(e).fetch_add(1);
    ::syscall(SYS_futex, &e->wakeups, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps until the event is woken or the deadline (null: none) passes, at most. Called with the
// lock held, which is let go for the sleep and taken again; false when it could not be retaken.
bool sleepUnlocked(detail::SharedEvent* e, Guard& g, const timespec* deadline)
{
    const std::uint32_t seen = wakeWord(e).load();
    g.unlock();
    // A wake between the unlock and the sleep changed the word, so the sleep returns at once.
    ::syscall(SYS_futex, &e->wakeups, FUTEX_WAIT_BITSET, seen, deadline, nullptr, FUTEX_BITSET_MATCH_ANY);
    return g.relock();
}

// Runs `change` on the event under its lock; false when the event is not open or its lock cannot
// be taken, so set, reset and pulse fail alike.
template <class Change>
bool changeLocked(detail::NamedFile* f, Change&& change)
{
    if (!f)
        return false;
    auto* e = eventOf(f);
    Guard g(e);
    if (!g.ok())
        return false;
    change(e);
    return true;
}

} // namespace

NamedEvent::NamedEvent() = default;
NamedEvent::~NamedEvent()
{
    close();
}

bool NamedEvent::create(std::string_view name, bool manualReset, bool initialState, std::string* error)
{
    close();
    m_file = detail::createNamed(
        "event", name, sizeof(detail::SharedEvent),
        [manualReset, initialState](void* p) {
            auto* e = static_cast<detail::SharedEvent*>(p);
            detail::initRobustMutex(&e->mutex, false);
            e->manual = manualReset ? 1 : 0;
            e->signaled = initialState ? 1 : 0;
        },
        m_existed, error);
    if (m_file && m_file->size < sizeof(detail::SharedEvent)) {
        if (error)
            *error = "named event " + std::string(name) + " is damaged";
        close();
    }
    return m_file != nullptr;
}

bool NamedEvent::open(std::string_view name, std::string* error)
{
    close();
    m_existed = true;
    m_file = detail::openNamed("event", name, true, error);
    if (m_file && m_file->size < sizeof(detail::SharedEvent)) {
        if (error)
            *error = "named event " + std::string(name) + " is damaged";
        close();
    }
    return m_file != nullptr;
}

void NamedEvent::close()
{
    detail::closeNamed(m_file);
    m_file = nullptr;
}

bool NamedEvent::isOpen() const
{
    return m_file != nullptr;
}

bool NamedEvent::set()
{
    return changeLocked(m_file, [](detail::SharedEvent* e) {
        e->signaled = 1;
        if (e->manual)
            ++e->pulses; // the threads waiting now are released even when a reset follows at once
        wakeAll(e);
    });
}

bool NamedEvent::reset()
{
    return changeLocked(m_file, [](detail::SharedEvent* e) { e->signaled = 0; });
}

bool NamedEvent::pulse()
{
    return changeLocked(m_file, [](detail::SharedEvent* e) {
        ++e->pulses;
        if (!e->manual) {
            e->tickets = std::min(e->tickets + 1, liveWaitersLocked(e));
            e->ticketPulse = e->pulses;
        }
        e->signaled = 0;
        wakeAll(e);
    });
}

WaitStatus NamedEvent::wait(std::uint32_t timeoutMs)
{
    if (!m_file)
        return WaitStatus::Failed;
    auto* e = eventOf(m_file);
    const timespec deadline = detail::deadlineAfter(timeoutMs == kWaitInfinite ? 0 : timeoutMs);
    Guard g(e);
    if (!g.ok())
        return WaitStatus::Failed;
    const int slot = enterLocked(e);
    const std::uint64_t pulses = e->pulses;
    WaitStatus result = WaitStatus::Timeout;
    for (;;) {
        if (takeLocked(e, pulses)) {
            result = WaitStatus::Signaled;
            break;
        }
        if (timeoutMs == 0 || (timeoutMs != kWaitInfinite && detail::msUntil(deadline) == 0))
            break;
        if (!sleepUnlocked(e, g, timeoutMs == kWaitInfinite ? nullptr : &deadline))
            return WaitStatus::Failed;
    }
    leaveLocked(e, slot);
    return result;
}

void NamedEvent::beginWait()
{
    if (!m_file)
        return;
    auto* e = eventOf(m_file);
    Guard g(e);
    if (!g.ok())
        return;
    m_waitSlot = enterLocked(e);
    m_waitGeneration = e->pulses;
}

WaitStatus NamedEvent::tryTake()
{
    if (!m_file)
        return WaitStatus::Failed;
    auto* e = eventOf(m_file);
    Guard g(e);
    if (!g.ok())
        return WaitStatus::Failed;
    return takeLocked(e, m_waitGeneration) ? WaitStatus::Signaled : WaitStatus::Timeout;
}

void NamedEvent::endWait()
{
    if (!m_file)
        return;
    auto* e = eventOf(m_file);
    Guard g(e);
    if (g.ok())
        leaveLocked(e, m_waitSlot);
    m_waitSlot = -1;
}

void NamedEvent::sleepOn(std::uint32_t ms)
{
    if (!m_file)
        return;
    auto* e = eventOf(m_file);
    const timespec deadline = detail::deadlineAfter(ms);
    Guard g(e);
    if (g.ok() && !e->signaled)
        sleepUnlocked(e, g, &deadline);
}

} // namespace os
