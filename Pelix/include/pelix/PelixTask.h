// PelixTask.h -- the skeleton every task of the scan controller shares: a thread, a queue, a handler.
#pragma once

#include <hoststate/Hoststate.h>
#include <pelix/PelixMsg.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

/// Windows thread priorities, as the tasks are given them.
inline constexpr int kPriorityLowest = -2;
inline constexpr int kPriorityBelowNormal = -1;
inline constexpr int kPriorityNormal = 0;
inline constexpr int kPriorityHighest = 2;

/// How long Stop waits for a task's thread before letting it run on detached.
inline constexpr long kTaskStopWaitMs = 10000;

class PelixTask {
public:
    /// `queueFailText` is the event-log text when the queue cannot be made; `waitMs` how long the
    /// entry loop waits for a message before it hands the handler an empty one (-1: no limit).
    PelixTask(const char* name, const char* queueFailText, int queueSize, long waitMs);
    virtual ~PelixTask();
    PelixTask(const PelixTask&) = delete;
    PelixTask& operator=(const PelixTask&) = delete;

    const char* Name() const { return m_name.c_str(); }

    /// Traces "<name>():  Init.\n" and makes the queue; a queue that cannot be made ends the
    /// process at once.
    virtual void Init();
    /// Starts the thread at the entry loop; no thread is ErrorShutdown(17).
    virtual void Start();
    void SetTaskPriority(int priority);
    /// Posts the end message, waits for the thread (not when called from it) and lets a thread
    /// that would not end run on detached.
    virtual void Stop();
    /// Drops the queue and the task's objects.
    virtual void Release();

    /// Enqueues a message; a task without a queue counts as success. Nonzero on success.
    virtual int Post(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                     std::uintptr_t p4 = 0, std::uintptr_t p5 = 0);
    /// Enqueues a message owning `record`; the words after it go to param[1] on. Whatever
    /// happens the record is the message's: a refused or dropped message frees it.
    template <class T>
    int Post(MSGID id, std::unique_ptr<T> record, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0)
    {
        return Send(QMSG(id, std::move(record), p2, p3, p4, p5));
    }
    /// Enqueues a whole message; a task without a queue takes it as done and drops it.
    virtual int Send(QMSG msg);

    bool Running() const { return m_task.Handle() != 0; }
    bool OnTaskThread() const;
    ZQQueue* Queue() { return m_queue.get(); }

    /// Runs Entry on the calling thread, which counts as the task's own meanwhile.
    unsigned RunThread();

protected:
    /// The task's body: "Start.", the message loop, "Entry is down!".
    virtual unsigned Entry();
    /// One message; 0 ends the loop. An empty message (id 0) means the wait ran out. The default
    /// traces the message and drops it; the end message gives 0. A record the handler leaves in
    /// the message is freed with it.
    virtual int Handle(QMSG& msg);
    /// Takes the next message, waiting as the task does; 0 when none arrived.
    virtual int NextMessage(QMSG& msg);
    /// "<name>():  " and the formatted text, through TraceText.
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));

    std::unique_ptr<ZQQueue> m_queue;
    const int m_queueSize;
    const long m_waitMs;

private:
    std::string m_name;
    std::string m_queueFailText;
    ZQTask m_task;
    std::atomic<std::thread::id> m_threadId{};
};
