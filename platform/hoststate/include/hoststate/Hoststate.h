// Hoststate.h -- task threads and message queues of the scan controller's tasks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

using MSGID = std::uint32_t;

/// One queue message: an id and five words. A word may carry a heap record that the message owns
/// (the receiver frees it), so words are wide enough for a pointer.
struct QMSG {
    QMSG() = default;
    explicit QMSG(MSGID msgId, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                  std::uintptr_t p4 = 0, std::uintptr_t p5 = 0);
    QMSG(const QMSG&) = default;
    QMSG& operator=(const QMSG&) = default;
    virtual ~QMSG() = default;

    MSGID id = 0; ///< 0 after a dequeue that found nothing
    std::uintptr_t param[5] = {};
    std::uint32_t sent = 0; ///< senders set 1
};

/// A queue with one reader and any number of writers. The size given at construction is what
/// the tasks expect to hold at most; the queue grows past it rather than refuse a message, because
/// a refused post ends the whole service. Only a released queue refuses.
class ZQQueue {
public:
    explicit ZQQueue(int size);
    ZQQueue(const ZQQueue&) = delete;
    ZQQueue& operator=(const ZQQueue&) = delete;

    /// Copies the message in; nonzero on success, 0 after Release().
    int Enqueue(const QMSG& msg);
    /// Takes the oldest message into `msg`, waiting up to timeoutMs milliseconds of os::clock()
    /// (-1: no limit). Nonzero when one arrived; otherwise msg.id is 0. A released queue gives what
    /// it still holds, then 0 at once, so a reader blocked here wakes at shutdown.
    int Dequeue(QMSG& msg, long timeoutMs);
    /// Drops every waiting message (their heap records are the caller's to free first).
    void Flush();
    /// Refuses further messages and wakes the reader.
    void Release();

    int Size() const { return m_size; }
    std::size_t Count() const;
    bool Released() const;

private:
    const int m_size;
    mutable std::mutex m_lock;
    std::condition_variable m_ready;
    std::deque<QMSG> m_messages;
    bool m_released = false;
};

/// A task's thread. The handle is 0 ("none") until Start and again once the entry function has
/// returned, which is how a task tells that it is no longer running.
class ZQTask {
public:
    using Entry = unsigned (*)(void* arg);

    ZQTask();
    /// A thread still running is detached, never killed.
    ~ZQTask();
    ZQTask(const ZQTask&) = delete;
    ZQTask& operator=(const ZQTask&) = delete;

    /// Starts entry(arg) on a new thread; the thread's handle, 0 on failure or when one runs.
    std::uintptr_t Start(Entry entry, void* arg);
    /// Waits up to timeoutMs of os::clock() (-1: no limit) for the entry to return; 0 when it has
    /// (or no thread was started), 1 on time-out.
    int Wait(long timeoutMs);
    /// The handle while the thread runs, 0 when none.
    std::uintptr_t Handle() const;
    /// Gives the thread the scheduling weight of a Windows thread priority (-2 lowest .. 2
    /// highest) as a nice value. Best effort: false when the system refuses (an unprivileged
    /// process cannot raise its weight), and nothing else changes.
    bool SetPriority(int priority);
    /// Lets a thread that would not end run on by itself; the task counts as not running.
    void Detach();

private:
    struct State;
    std::shared_ptr<State> m_state;
};

/// Maps a Windows thread priority (-2 .. 2) onto a nice value.
int NiceOfThreadPriority(int priority);

/// Build check: this is the 96-capillary build. True when want384 is false.
bool Is_384_Hoststate_DLL(bool want384);
