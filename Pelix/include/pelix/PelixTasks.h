// PelixTasks.h -- the seven tasks of the scan controller, and the one place that wires them:
// every task is given the ports of the tasks it posts to, and of no other.
#pragma once

#include <pelix/MultiCast.h>
#include <pelix/PelixIPC.h>
#include <pelix/PelixProc.h>
#include <pelix/PelixScan.h>
#include <pelix/PelixScl.h>
#include <pelix/PelixWatch.h>
#include <pelix/ZQTest.h>

#include <functional>
#include <memory>

/// The tasks of the process, made on first use. Shutdown stops them through the hook they
/// register when made.
struct PelixTasks {
    PelixTasks();
    ~PelixTasks();

    /// The ports a task of each kind is given; a test or benchmark that makes a task of its own
    /// wires it to these tasks the same way.
    MultiCastLinks LinksForMultiCast();
    SclLinks LinksForScl();
    ProcLinks LinksForProc();
    ScanLinks LinksForScan();
    WatchLinks LinksForWatchDog();
    IpcLinks LinksForIpc();
    TestLinks LinksForTest();

    /// The tasks' part of a shutdown: tells the clients, then stops and releases every task,
    /// asking `report` between the steps; false when a report failed (the rest is left).
    bool StopAll(const std::function<bool()>& report);

    MultiCast multiCast;
    PelixScl scl;
    ZQProc proc;
    ZQScan scan;
    WatchDog watchDog;
    std::unique_ptr<PelixIPC> ipc;
    ZQTest test;

private:
    // Each port names its task only when a message is posted, so the tasks may be made in any
    // order and each may reach another not yet made.
    TaskPort portOfMultiCast();
    TaskPort portOfProc();
    TaskPort portOfWatchDog();
    TaskPort portOfTest();
    SclPort portOfScl();
    ScanPort portOfScan();
};

PelixTasks& Tasks();
