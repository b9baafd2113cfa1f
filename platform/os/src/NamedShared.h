// NamedShared.h -- in-memory layout of named mutexes and events and the robust-lock helpers.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <pthread.h>

namespace os::detail {

// These records live only in shared memory between processes of one build on one machine; they
// are never stored in a file that outlives the processes, so a plain struct is the right form.
struct SharedMutex {
    pthread_mutex_t mutex;
};

// An event sleeps on a futex word rather than a process-shared condition variable: a waiter
// killed inside a condition wait leaves the condition's internal counts behind, and the next
// broadcast then blocks for ever; a futex keeps no state for a sleeper that died.
inline constexpr std::size_t kTrackedWaiters = 128;

struct SharedEvent {
    pthread_mutex_t mutex;
    std::uint32_t wakeups; // futex word: changed by every set and pulse, so sleepers wake
    std::uint32_t signaled;
    std::uint32_t manual;
    std::uint32_t untracked; // waiting threads beyond the table below, only counted
    std::uint32_t tickets; // waiters that auto-reset pulses still release
    std::uint64_t pulses; // counts pulses and manual sets, so a waiter sees one that came and went
    std::uint64_t ticketPulse; // the pulse count when the last ticket was given
    // The process of each thread inside a wait, 0 for a free slot. A pulse counts only waiters
    // whose process lives, so one killed inside a wait does not draw a release.
    std::int32_t waiterPids[kTrackedWaiters];
};

void initRobustMutex(pthread_mutex_t* m, bool recursive);

/// Locks a robust mutex; an owner that died leaves it consistent again. 0 on success.
int lockRobust(pthread_mutex_t* m);

/// Absolute CLOCK_MONOTONIC time ms milliseconds from now.
timespec deadlineAfter(std::uint32_t ms);
/// Milliseconds left until the deadline, 0 when passed.
std::uint32_t msUntil(const timespec& deadline);

} // namespace os::detail
