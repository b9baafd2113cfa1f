// PelixTasks.h -- the seven tasks of the scan controller.
#pragma once

#include <pelix/PelixTask.h>
#include <pelix/ZQTest.h>

#include <condition_variable>
#include <memory>
#include <mutex>

struct SCAN_MSG;

/// Decodes instrument answers into the status database and keeps the pipe clients informed.
class MultiCast : public PelixTask {
public:
    MultiCast();

protected:
    void FreeRecord(QMSG& msg) override;
};

/// Executes SCL: a control queue (notifications, the end message) and a request queue
/// (SCAN_MSG records, which the task owns once posted).
class PelixScl : public PelixTask {
public:
    PelixScl();
    void Init() override;
    void Release() override;
    /// Posts to the control queue; a task without queues counts as success.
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

/// Writes the sample files of a run.
class ZQProc : public PelixTask {
public:
    ZQProc();
};

/// Drives the instrument during a scan. Its queue holds the SCSI time-out + 3 entries.
class ZQScan : public PelixTask {
public:
    ZQScan();
    /// Makes the queue and the task's objects; false on failure.
    virtual bool InitScan();
};

/// Watches the instrument.
class WatchDog : public PelixTask {
public:
    WatchDog();
};

class PelixIPC;

/// The tasks of the process, made on first use.
struct PelixTasks {
    PelixTasks();
    ~PelixTasks();
    MultiCast multiCast;
    PelixScl scl;
    ZQProc proc;
    ZQScan scan;
    WatchDog watchDog;
    std::unique_ptr<PelixIPC> ipc;
    ZQTest test;
};

PelixTasks& Tasks();
