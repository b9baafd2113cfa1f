// ZQQueue.cpp -- the tasks' message queue, with waits on the suite's clock.
#include <hoststate/Hoststate.h>

#include <os/Clock.h>

#include <chrono>

// Hands messages from one thread to another in the order they were queued. Enqueue and Release
// change the queue under m_lock and then signal m_ready, on which Dequeue sleeps. Release refuses
// new messages but leaves the queued ones to be taken.
QMSG::QMSG(MSGID msgId, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
           std::uintptr_t p5)
    : id(msgId), param{p1, p2, p3, p4, p5}, sent(1)
{ }

ZQQueue::ZQQueue(int size) : m_size(size) { }

int ZQQueue::Enqueue(QMSG&& msg)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_released)
            return 0;
        m_messages.push_back(std::move(msg));
    }
    m_ready.notify_one();
    return 1;
}

int ZQQueue::Dequeue(QMSG& msg, long timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_lock);
    auto ready = [this] { return !m_messages.empty() || m_released; };
    // Negative waits without limit, zero polls, and a positive timeout runs on os::clock(), so a
    // replaced clock decides when it ends.
    if (timeoutMs < 0)
        m_ready.wait(lock, ready);
    else if (timeoutMs > 0)
        os::clock().waitFor(m_ready, lock, std::chrono::milliseconds(timeoutMs), ready);
    // Reached on timeout or on release with nothing queued; clearing the record frees what msg
    // held from an earlier call.
    if (m_messages.empty()) {
        msg.id = 0;
        msg.record.reset();
        return 0;
    }
    msg = std::move(m_messages.front());
    m_messages.pop_front();
    return 1;
}

void ZQQueue::Flush()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_messages.clear();
}

void ZQQueue::Release()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_released = true;
    }
    m_ready.notify_all();
}

std::size_t ZQQueue::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_messages.size();
}

bool ZQQueue::Released() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_released;
}

bool Is_384_Hoststate_DLL(bool want384)
{
    return !want384;
}
