// PelixWatch.cpp -- the watchdog task: scan starts pass through it, instrument states go on.
#include <pelix/PelixTasks.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include <scanlink/ScanMsg.h>

WatchDog::WatchDog() : PelixTask("WatchDog", "WatchDog():  unable to create WatchDog queue", 10, 10000) { }

int WatchDog::Handle(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInstrumentDown:
    case kMsgInstrumentRebooting:
    case kMsgInstrumentReady:
    case kMsgScanning:
        // The scan task announces every check; the others hear of changes only.
        if (static_cast<int>(msg.id) != m_instState &&
            (!Tasks().multiCast.Post(msg.id) || !Tasks().test.Post(msg.id))) {
            TraceText("crash file is %s, line is %d.\n", "PelixWatch", __LINE__);
            Shutdown(kShutdownRefusedPost, 1);
        }
        m_instState = static_cast<int>(msg.id);
        break;
    case kMsgStartScan:
        if (msg.param[0] && Tasks().proc.Post(kMsgStartScan, msg.param[0])) {
            msg.param[0] = 0;
        } else if (msg.param[0]) {
            TraceText("crash file is %s, line is %d.\n", "PelixWatch", __LINE__);
            Shutdown(kShutdownRefusedPost, 1);
        }
        break;
    default:
        return PelixTask::Handle(msg);
    }
    return 1;
}

void WatchDog::FreeRecord(QMSG& msg)
{
    switch (msg.id) {
    case kMsgStartScan:
    case kMsgDataSet:
    case kMsgStopRun:
    case kMsgAcquUpdatePeriod:
        FreeScanMsgRecord(msg);
        break;
    default:
        break;
    }
}
