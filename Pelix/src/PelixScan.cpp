// PelixScan.cpp -- the scan task: for now the shared skeleton, which traces and drops.
#include <pelix/PelixTasks.h>

#include <pelix/PelixConfig.h>

#include <new>

ZQScan::ZQScan() : PelixTask("ZQScan", "ZQScan():  unable to create ZQScan queue", 0, 1000) { }

bool ZQScan::InitScan()
{
    Trace("Init.\n");
    try {
        m_queue = std::make_unique<ZQQueue>(GetScsiTimeOut() + 3);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}
