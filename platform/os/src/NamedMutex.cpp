// NamedMutex.cpp -- robust, process-shared named mutexes.
#include "NamedShared.h"
#include "NamedStore.h"
#include "os/NamedObjects.h"

#include <thread>

namespace os {

namespace detail {

void initRobustMutex(pthread_mutex_t* m, bool recursive)
{
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
    if (recursive)
        pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(m, &a);
    pthread_mutexattr_destroy(&a);
}

int lockRobust(pthread_mutex_t* m)
{
    int r = pthread_mutex_lock(m);
    if (r == EOWNERDEAD) {
        pthread_mutex_consistent(m);
        r = 0;
    }
    return r;
}

timespec deadlineAfter(std::uint32_t ms)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    t.tv_sec += ms / 1000;
    t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

std::uint32_t msUntil(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long ns = (deadline.tv_sec - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
    // Rounded up, so a wait never ends before its deadline.
    return ns > 0 ? static_cast<std::uint32_t>((ns + 999999) / 1000000) : 0;
}

} // namespace detail

namespace {
pthread_mutex_t* mutexOf(detail::NamedFile* f)
{
    return &static_cast<detail::SharedMutex*>(f->map)->mutex;
}
} // namespace

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex()
{
    close();
}

bool NamedMutex::create(std::string_view name, bool initiallyOwned, std::string* error)
{
    close();
    // The initial ownership is taken while the new mutex is initialised, under the lock that makes
    // it visible: taken afterwards, another process could open and take it first, and the creator
    // would be refused what Windows gives in one step.
    bool taken = false;
    m_file = detail::createNamed(
        "mutex", name, sizeof(detail::SharedMutex),
        [initiallyOwned, &taken](void* p) {
            pthread_mutex_t* m = &static_cast<detail::SharedMutex*>(p)->mutex;
            detail::initRobustMutex(m, true);
            taken = initiallyOwned && pthread_mutex_trylock(m) == 0;
        },
        m_existed, error);
    if (taken)
        ++m_held; // before anything can close the handle, so a close keeps the owned view
    if (m_file && m_file->size < sizeof(detail::SharedMutex)) {
        if (error)
            *error = "named mutex " + std::string(name) + " is damaged";
        close();
    }
    if (!m_file)
        return false;
    // As on Windows, only the creator gets initial ownership; an opener of an existing mutex
    // learns that it existed and waits for it only if it chooses to.
    if (initiallyOwned && !m_existed && !taken) {
        if (error)
            *error = "cannot take named mutex " + std::string(name);
        close();
        return false;
    }
    return true;
}

bool NamedMutex::open(std::string_view name, std::string* error)
{
    close();
    m_existed = true;
    m_file = detail::openNamed("mutex", name, true, error);
    if (m_file && m_file->size < sizeof(detail::SharedMutex)) {
        if (error)
            *error = "named mutex " + std::string(name) + " is damaged";
        close();
    }
    return m_file != nullptr;
}

void NamedMutex::close()
{
    if (m_held.exchange(0) > 0)
        detail::keepNamed(m_file);
    else
        detail::closeNamed(m_file);
    m_file = nullptr;
}

bool NamedMutex::isOpen() const
{
    return m_file != nullptr;
}

WaitStatus NamedMutex::wait(std::uint32_t timeoutMs)
{
    if (!m_file)
        return WaitStatus::Failed;
    int r;
    if (timeoutMs == kWaitInfinite) {
        r = pthread_mutex_lock(mutexOf(m_file));
    } else if (timeoutMs == 0) {
        r = pthread_mutex_trylock(mutexOf(m_file));
    } else {
        const timespec deadline = detail::deadlineAfter(timeoutMs);
        r = pthread_mutex_clocklock(mutexOf(m_file), CLOCK_MONOTONIC, &deadline);
    }
    switch (r) {
    case 0:
        ++m_held;
        return WaitStatus::Signaled;
    case EOWNERDEAD:
        pthread_mutex_consistent(mutexOf(m_file));
        ++m_held;
        return WaitStatus::Abandoned;
    case EBUSY:
    case ETIMEDOUT:
        return WaitStatus::Timeout;
    default:
        return WaitStatus::Failed;
    }
}

bool NamedMutex::release()
{
    if (!m_file || pthread_mutex_unlock(mutexOf(m_file)) != 0)
        return false;
    if (m_held.fetch_sub(1) <= 0)
        m_held.fetch_add(1); // released a level taken through another handle of this thread
    return true;
}

WaitStatus NamedMutex::tryTake()
{
    return wait(0);
}

void NamedMutex::sleepOn(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace os
