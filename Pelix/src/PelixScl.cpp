// PelixScl.cpp -- the SCL script task's queues; its handler is still the skeleton's.
#include <pelix/PelixScl.h>

#include <os/Clock.h>
#include <scanlink/ScanMsg.h>

#include <chrono>

PelixScl::PelixScl() : PelixTask("PelixScl", "PelixScl():  unable to create PelixScl queue", 10, 1000) { }

void PelixScl::Init()
{
    PelixTask::Init();
    m_requests = std::make_unique<ZQQueue>(80);
}

void PelixScl::ring()
{
    {
        std::lock_guard<std::mutex> guard(m_bellLock);
        ++m_rings;
    }
    m_bell.notify_all();
}

int PelixScl::PostControl(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3,
                          std::uintptr_t p4, std::uintptr_t p5)
{
    int ok = PelixTask::Post(id, p1, p2, p3, p4, p5);
    ring();
    return ok;
}

int PelixScl::Post(MSGID id, std::uintptr_t p1, std::uintptr_t p2, std::uintptr_t p3, std::uintptr_t p4,
                   std::uintptr_t p5)
{
    return PostControl(id, p1, p2, p3, p4, p5);
}

int PelixScl::PostRequest(SCAN_MSG* msg)
{
    if (!msg)
        return 0;
    if (!m_requests)
        return 1;
    int ok = m_requests->Enqueue(QMSG(msg->id, reinterpret_cast<std::uintptr_t>(msg)));
    ring();
    return ok;
}

int PelixScl::NextMessage(QMSG& msg)
{
    // Control messages first, so the end message overtakes a backlog of requests.
    std::unique_lock<std::mutex> lock(m_bellLock);
    for (;;) {
        unsigned seen = m_rings;
        lock.unlock();
        m_fromRequests = false;
        if (m_queue && m_queue->Dequeue(msg, 0))
            return 1;
        if (m_requests && m_requests->Dequeue(msg, 0)) {
            m_fromRequests = true;
            return 1;
        }
        if (m_queue && m_queue->Released())
            return 0;
        lock.lock();
        if (!os::clock().waitFor(m_bell, lock, std::chrono::milliseconds(m_waitMs),
                                 [&] { return m_rings != seen; }))
            return 0;
    }
}

void PelixScl::FreeRecord(QMSG& msg)
{
    // Everything on the request queue is a SCAN_MSG; of the control messages only instrument
    // answers carry a record.
    if (m_fromRequests)
        FreeScanMsgRecord(msg);
    else if (msg.id == kMsgResponse)
        FreePacketRecord(msg);
}

void PelixScl::Release()
{
    if (m_requests) {
        m_requests->Release();
        QMSG msg;
        while (m_requests->Dequeue(msg, 0))
            FreeScanMsgRecord(msg);
    }
    PelixTask::Release();
    ring();
    if (!Running())
        m_requests.reset();
}
