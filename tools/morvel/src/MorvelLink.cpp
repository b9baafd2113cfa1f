// MorvelLink.cpp -- the exported window-less client functions.
#include <morvel/HostRecord.h>
#include <morvel/MorvelLink.h>
#include <morvel/PelixClientLink.h>

#include <cstring>
#include <memory>
#include <mutex>

using namespace morvel;

extern "C" {

int CoInitPelix()
{
    if (!ProcessLink()) {
        SetProcessLink(std::make_unique<CPelixClientLink>());
        ProcessLink()->StartPipeThread(nullptr);
    }
    return 1;
}

int CoUnInitPelix()
{
    SetProcessLink(nullptr);
    return 1;
}

int CoDoSclCmd(const char* line)
{
    // The lock outlives every link, so it is safe to take first; holding it keeps the link from
    // being swapped out while the line is queued.
    std::lock_guard guard(LinkLock());
    // The record is judged before the link: a busy scan controller says so even to a caller whose
    // link has ended since the record was last refreshed.
    if (HostState(LinkHostRecord()) == host::kStateDown)
        return 2;
    if (ScanBusy(LinkHostRecord()))
        return 1;
    CPelixClientLink* link = ProcessLink();
    if (!link)
        return 2;
    return link->Send(std::make_unique<SCAN_MSG>(kSclLine, line ? line : "")) ? 0 : 2;
}

int GetHostStatus(HOST_STATUS* out)
{
    std::lock_guard guard(LinkLock());
    if (out)
        std::memcpy(out->bytes, LinkHostRecord().bytes, kHostStatusSize);
    return HostState(LinkHostRecord()) == host::kStateDown ? 2 : 1;
}
}
