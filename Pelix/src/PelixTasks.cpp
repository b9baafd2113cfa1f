// PelixTasks.cpp -- the process's tasks and their wiring.
#include <pelix/PelixTasks.h>

#include <pelix/PelixService.h>

// Builds the process's tasks and wires them through ports, small objects whose lambdas forward a
// message to the target task's Send or PostRequest. Links are handed out while some targets are
// not yet constructed; this works because the lambdas capture only this and reach the member when
// a message is sent, so no port may be used before its target exists. The constructor also
// registers StopAll as the task stopper, which first ends the threads in stages and then releases
// the queues.
PelixTasks::PelixTasks()
    : multiCast(LinksForMultiCast()), scl(LinksForScl()), proc(LinksForProc()), scan(LinksForScan()),
      watchDog(LinksForWatchDog()), ipc(std::make_unique<PelixIPC>(LinksForIpc())), test(LinksForTest())
{
    SetTaskStopper([this](const std::function<bool()>& report) { return StopAll(report); });
}

PelixTasks::~PelixTasks() = default;

TaskPort PelixTasks::portOfMultiCast()
{
    return TaskPort([this](QMSG msg) { return multiCast.Send(std::move(msg)); });
}

TaskPort PelixTasks::portOfProc()
{
    return TaskPort([this](QMSG msg) { return proc.Send(std::move(msg)); });
}

TaskPort PelixTasks::portOfWatchDog()
{
    return TaskPort([this](QMSG msg) { return watchDog.Send(std::move(msg)); });
}

TaskPort PelixTasks::portOfTest()
{
    return TaskPort([this](QMSG msg) { return test.Send(std::move(msg)); });
}

SclPort PelixTasks::portOfScl()
{
    return SclPort(
        RequestPort([this](std::unique_ptr<SCAN_MSG> msg) { return scl.PostRequest(std::move(msg)); }),
        TaskPort([this](QMSG msg) { return scl.Send(std::move(msg)); }));
}

ScanPort PelixTasks::portOfScan()
{
    return ScanPort(
        RequestPort([this](std::unique_ptr<SCAN_MSG> msg) { return scan.PostRequest(std::move(msg)); }),
        TaskPort([this](QMSG msg) { return scan.Send(std::move(msg)); }));
}

MultiCastLinks PelixTasks::LinksForMultiCast()
{
    return {portOfScl()};
}

SclLinks PelixTasks::LinksForScl()
{
    return {portOfScan(), portOfWatchDog(), portOfProc(), portOfMultiCast(), portOfTest()};
}

ProcLinks PelixTasks::LinksForProc()
{
    return {portOfScan(), portOfMultiCast(), portOfWatchDog(), portOfTest()};
}

ScanLinks PelixTasks::LinksForScan()
{
    return {portOfScl(), portOfProc(), portOfWatchDog(), portOfMultiCast(), portOfTest()};
}

WatchLinks PelixTasks::LinksForWatchDog()
{
    return {portOfScl(), portOfScan(), portOfProc(), portOfMultiCast(), portOfTest()};
}

IpcLinks PelixTasks::LinksForIpc()
{
    return {portOfScl(), portOfMultiCast()};
}

TestLinks PelixTasks::LinksForTest()
{
    return {portOfScl()};
}

// A false from report ends the sequence at once: later tasks are not stopped and no queue is
// released. The multicast task stops after scl, scan, proc and watchDog, since these hold ports to
// it and may post until their own threads end.
bool PelixTasks::StopAll(const std::function<bool()>& report)
{
    if (!multiCast.Post(kMsgShuttingDown))
        Shutdown(kShutdownRefusedPost, 1);
    test.Stop();
    if (!report())
        return false;
    scl.Stop();
    scan.Stop();
    if (!report())
        return false;
    proc.Stop();
    watchDog.Stop();
    multiCast.Stop();
    ipc->Stop();
    if (!report())
        return false;
    // Releases wait until every Stop has been called, because a task finishing its last message
    // may still post to another one. Once a PelixTask's queue is gone its Send returns 1, so such
    // a late post does not count as refused.
    ipc->Release();
    scan.Release();
    scl.Release();
    test.Release();
    watchDog.Release();
    proc.Release();
    multiCast.Release();
    return true;
}

PelixTasks& Tasks()
{
    // Never destroyed: a task thread left running detached at shutdown may still reach its task.
    static PelixTasks* tasks = new PelixTasks;
    return *tasks;
}
