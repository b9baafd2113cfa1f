// PelixTask.cpp -- the task skeleton: init, start, entry loop, stop and release.
#include <pelix/PelixTask.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include <sclutil/SclUtil.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>

namespace {
unsigned taskEntry(void* arg)
{
    return static_cast<PelixTask*>(arg)->RunThread();
}
} // namespace

PelixTask::PelixTask(const char* name, const char* queueFailText, int queueSize, long waitMs)
    : m_queueSize(queueSize), m_waitMs(waitMs), m_name(name), m_queueFailText(queueFailText)
{ }

PelixTask::~PelixTask() = default;

void PelixTask::Trace(const char* format, ...)
{
    char text[kTraceTextMax + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    TraceText("%s():  %s", m_name.c_str(), text);
}

void PelixTask::Init()
{
    Trace("Init.\n");
    try {
        m_queue = std::make_unique<ZQQueue>(m_queueSize);
    } catch (const std::bad_alloc&) {
        LogEvent(m_queueFailText.c_str());
        ErrorOut(m_queueFailText.c_str());
        std::_Exit(1);
    }
}

void PelixTask::Start()
{
    if (!m_task.Start(taskEntry, this))
        ErrorShutdown(17);
}

void PelixTask::SetTaskPriority(int priority)
{
    if (!m_task.SetPriority(priority)) {
        // An unprivileged process may not raise a thread's weight; the task runs all the same.
        std::string text = m_name + "():  Unable to set task priority";
        LogEvent(text.c_str());
    }
    Trace("Set Task Priority.\n");
}

int PelixTask::Post(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                    std::uintptr_t p5)
{
    return Send(QMSG(id, p1, p2, p3, p4, p5));
}

int PelixTask::Send(QMSG msg)
{
    if (!m_queue)
        return 1;
    return m_queue->Enqueue(std::move(msg));
}

bool PelixTask::OnTaskThread() const
{
    return m_threadId.load() == std::this_thread::get_id();
}

int PelixTask::NextMessage(QMSG& msg)
{
    return m_queue ? m_queue->Dequeue(msg, m_waitMs) : 0;
}

unsigned PelixTask::RunThread()
{
    m_threadId = std::this_thread::get_id();
    unsigned result = Entry();
    m_threadId = std::thread::id();
    return result;
}

unsigned PelixTask::Entry()
{
    Trace("Start.\n");
    for (;;) {
        QMSG msg;
        if (!NextMessage(msg))
            msg.id = 0;
        if (m_queue && m_queue->Released() && msg.id == 0)
            break;
        if (!Handle(msg))
            break;
    }
    Trace("Entry is down!\n");
    return 0;
}

int PelixTask::Handle(QMSG& msg)
{
    if (msg.id == kMsgEndTask)
        return 0;
    if (msg.id != 0)
        Trace("drop msg %u.\n", static_cast<unsigned>(msg.id));
    return 1;
}

void PelixTask::Stop()
{
    if (!m_queue)
        return;
    Post(kMsgEndTask);
    if (!Running())
        return;
    // A task that shuts the service down reaches the stop of its own thread; it ends by itself
    // once its handler returns and meets the end message.
    if (OnTaskThread())
        return;
    if (m_task.Wait(kTaskStopWaitMs))
        Trace("Task fails to exit.\n");
    if (Running()) {
        // No thread is killed: it may hold locks or be inside a system call. Waits on the task's
        // queue and on the instrument end at shutdown, so it leaves on its own soon.
        Trace("Task is forced to exit.\n");
        m_task.Detach();
    }
}

void PelixTask::Release()
{
    if (!m_queue)
        return;
    m_queue->Release();
    m_queue->Flush();
    // A thread that was left running may still look at its queue, so the queue stays.
    if (!Running())
        m_queue.reset();
}
