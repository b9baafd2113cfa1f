// PelixTasks.h -- the seven tasks of the scan controller.
#pragma once

#include <pelix/MultiCast.h>
#include <pelix/PelixProc.h>
#include <pelix/PelixScan.h>
#include <pelix/PelixScl.h>
#include <pelix/PelixTask.h>
#include <pelix/PelixWatch.h>
#include <pelix/ZQTest.h>

#include <memory>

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
