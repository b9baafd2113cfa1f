// Hoststate.h -- task threads and message queues of the scan controller's tasks.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

using MSGID = std::uint32_t;

/// What a message may own: a record of any type, freed with the message.
struct QRecord {
    virtual ~QRecord() = default;
};

template <class T>
struct QRecordOf final : QRecord {
    explicit QRecordOf(std::unique_ptr<T> owned) : value(std::move(owned)) { }
    std::unique_ptr<T> value;
};

/// One queue message: an id, five plain words and at most one owned record. The message owns its
/// record wherever it is, in a queue or in a handler, so a record nobody took is freed with the
/// message that carries it.
struct QMSG {
    QMSG() = default;
    explicit QMSG(MSGID msgId, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                  std::uintptr_t p4 = 0, std::uintptr_t p5 = 0);
    /// A message owning `owned`; the words after it go to param[1] on, param[0] stays 0.
    template <class T>
    QMSG(MSGID msgId, std::unique_ptr<T> owned, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
         std::uintptr_t p4 = 0, std::uintptr_t p5 = 0)
        : QMSG(msgId, 0, p2, p3, p4, p5)
    {
        Give(std::move(owned));
    }
    QMSG(QMSG&&) noexcept = default;
    QMSG& operator=(QMSG&&) noexcept = default;
    ~QMSG() = default;

    /// The record, when the message owns one of type T; it stays the message's.
    template <class T>
    T* Get() const
    {
        auto* held = dynamic_cast<QRecordOf<T>*>(record.get());
        return held ? held->value.get() : nullptr;
    }
    /// Takes the record of type T out of the message; null (and the message keeps what it has)
    /// when it owns none of that type.
    template <class T>
    std::unique_ptr<T> Take()
    {
        auto* held = dynamic_cast<QRecordOf<T>*>(record.get());
        if (!held)
            return nullptr;
        std::unique_ptr<T> taken = std::move(held->value);
        record.reset();
        return taken;
    }
    /// Hands the message a record; an empty pointer leaves it without one.
    template <class T>
    void Give(std::unique_ptr<T> owned)
    {
        if (owned)
            record = std::make_unique<QRecordOf<T>>(std::move(owned));
        else
            record.reset();
    }

    MSGID id = 0; ///< 0 after a dequeue that found nothing
    std::uintptr_t param[5] = {};
    std::uint32_t sent = 0; ///< senders set 1
    std::unique_ptr<QRecord> record;
};

/// A queue with one reader and any number of writers. The size given at construction is what
/// the tasks expect to hold at most; the queue grows past it rather than refuse a message, because
/// a refused post ends the whole service. Only a released queue refuses.
class ZQQueue {
public:
    explicit ZQQueue(int size);
    ZQQueue(const ZQQueue&) = delete;
    ZQQueue& operator=(const ZQQueue&) = delete;

    /// Moves the message in; nonzero on success, 0 after Release(), when `msg` keeps what it had.
    int Enqueue(QMSG&& msg);
    /// Takes the oldest message into `msg`, waiting up to timeoutMs milliseconds of os::clock()
    /// (-1: no limit). Nonzero when one arrived; otherwise msg.id is 0. A released queue gives what
    /// it still holds, then 0 at once, so a reader blocked here wakes at shutdown.
    int Dequeue(QMSG& msg, long timeoutMs);
    /// Drops every waiting message with its record.
    void Flush();
    /// Refuses further messages and wakes the reader. What is still waiting stays to be taken, and
    /// is freed with the queue when nobody takes it.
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
