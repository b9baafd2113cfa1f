// PelixTasks.h -- the seven tasks of the scan controller.
#pragma once

#include <pelix/MultiCast.h>
#include <pelix/PelixScan.h>
#include <pelix/PelixScl.h>
#include <pelix/PelixTask.h>
#include <pelix/ZQTest.h>

#include <memory>

/// Writes the sample files of a run. Inquiry answers, scan starts and scan rates pass through
/// it on their way to MultiCast and the scan task.
class ZQProc : public PelixTask {
public:
    ZQProc();

protected:
    int Handle(QMSG& msg) override;
    void FreeRecord(QMSG& msg) override;

private:
    int m_instState = 59;
    char m_instrumentId[11] = {};
    std::uintptr_t m_port = 0, m_target = 0, m_bus = 0;
};

/// Guards a running acquisition. Scan starts pass through it to the data-file task; instrument
/// states that change go on to MultiCast and the dry-run task.
class WatchDog : public PelixTask {
public:
    WatchDog();

protected:
    int Handle(QMSG& msg) override;
    void FreeRecord(QMSG& msg) override;

private:
    int m_instState = 59;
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
