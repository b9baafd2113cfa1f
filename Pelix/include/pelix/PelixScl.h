// PelixScl.h -- the SCL script task: executes SCL lines and scripts and follows the instrument.
#pragma once

#include <pelix/PelixTask.h>

#include <condition_variable>
#include <memory>
#include <mutex>

struct SCAN_MSG;

/// Executes SCL: a control queue (notifications, the end message) and a request queue
/// (SCAN_MSG records, which the task owns once posted).
class PelixScl : public PelixTask {
public:
    PelixScl();
    void Init() override;
    void Release() override;
    /// Posts to the control queue; a task without queues counts as success. Message 32 carries a
    /// packet in its first word, which the task then owns.
    int PostControl(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
                    std::uintptr_t p4 = 0, std::uintptr_t p5 = 0);
    int Post(MSGID id, std::uintptr_t p1 = 0, std::uintptr_t p2 = 0, std::uintptr_t p3 = 0,
             std::uintptr_t p4 = 0, std::uintptr_t p5 = 0) override;
    /// Posts a heap record under its own id; on success the task owns it, on failure the caller.
    int PostRequest(SCAN_MSG* msg);
    ZQQueue* RequestQueue() { return m_requests.get(); }

protected:
    int NextMessage(QMSG& msg) override;
    void FreeRecord(QMSG& msg) override;

private:
    void ring();
    std::unique_ptr<ZQQueue> m_requests;
    std::mutex m_bellLock;
    std::condition_variable m_bell;
    unsigned m_rings = 0;
    bool m_fromRequests = false; ///< the message being handled came from the request queue
};
