// RunTaskFixture.h -- the queues of every task made, so a task under test can hand over, and what
// was handed over read back.
#pragma once

#include <pelix/PelixTasks.h>

#include <os/Clock.h>
#include <scanlink/ScanMsg.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

struct Posted {
    MSGID id = 0;
    SCAN_MSG record; ///< a copy of the request it carried (all zero when none)
    bool hasRecord = false;
    std::uintptr_t word = 0; ///< the first word when it carried no request
};

class RunTaskFixture : public testing::Test {
protected:
    void SetUp() override
    {
        testing::internal::CaptureStdout();
        Tasks().multiCast.Init();
        Tasks().scl.Init();
        Tasks().proc.Init();
        Tasks().scan.InitScan();
        Tasks().watchDog.Init();
        Tasks().test.Init();
        // The scan task announces the instrument as down when it starts.
        takeRequests(Tasks().proc.Queue());
        takeRequests(Tasks().scan.Queue());
        takeRequests(Tasks().scl.RequestQueue());
        for (PelixTask* task : std::initializer_list<PelixTask*>{&Tasks().multiCast, &Tasks().scl,
                                                                 &Tasks().watchDog, &Tasks().test})
            takeIds(task->Queue());
    }
    void TearDown() override
    {
        for (PelixTask* task :
             std::initializer_list<PelixTask*>{&Tasks().multiCast, &Tasks().scl, &Tasks().proc, &Tasks().scan,
                                               &Tasks().watchDog, &Tasks().test})
            task->Release();
        os::setClock(nullptr);
        if (!m_tracesTaken) {
            std::string out = testing::internal::GetCapturedStdout();
            if (HasFailure()) // gtest's own failure lines were captured with the traces
                std::fputs(out.c_str(), stderr);
        }
    }
    std::string traces()
    {
        m_tracesTaken = true;
        return testing::internal::GetCapturedStdout();
    }

    /// Takes what waits on a queue whose records (when any) are requests.
    static std::vector<Posted> takeRequests(ZQQueue* queue)
    {
        std::vector<Posted> out;
        QMSG msg;
        while (queue && queue->Dequeue(msg, 0)) {
            Posted p;
            p.id = msg.id;
            if (const SCAN_MSG* request = msg.Get<SCAN_MSG>()) {
                p.record = *request;
                p.hasRecord = true;
            }
            out.push_back(p);
        }
        return out;
    }
    /// Ids waiting on a queue of plain messages.
    static std::vector<MSGID> takeIds(ZQQueue* queue)
    {
        std::vector<MSGID> out;
        QMSG msg;
        while (queue && queue->Dequeue(msg, 0))
            out.push_back(msg.id);
        return out;
    }

    testkit::TempRoot m_root;
    bool m_tracesTaken = false;
};
