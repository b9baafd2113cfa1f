// PelixIPC.cpp -- the pipe server task.
#include <pelix/PelixIPC.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>
#include <pelix/PelixTasks.h>

#include <scanlink/ScanMsg.h>

#include <algorithm>
#include <array>
#include <new>

namespace {
// Ids the SCL task takes from clients; 25 is a line of SCL text.
constexpr std::array<MSGID, 15> kSclIds{8, 9, 10, 13, 14, 15, 17, 22, 23, 25, 37, 38, 48, 65, 66};
} // namespace

PelixIPC::PelixIPC()
    : PelixTask("PelixIPC", "PelixIPC():  unable to create MultiCast queue", 15, -1)
{
}

PelixIPC::~PelixIPC() = default;

void PelixIPC::ProcessRequest(SCAN_MSG& msg)
{
    msg.status = kScanMsgAccepted;
    if (std::find(kSclIds.begin(), kSclIds.end(), msg.id) != kSclIds.end()) {
        auto* copy = new (std::nothrow) SCAN_MSG(msg);
        if (!copy || !Tasks().scl.PostRequest(copy)) {
            delete copy;
            TraceText("crash file is %s, line is %d.\n", "PelixIPC", __LINE__);
            Shutdown(kShutdownRefusedPost, 1);
        }
    } else if (msg.id == kMsgClientHello) {
        if (!Tasks().multiCast.Post(kMsgClientHello))
            Shutdown(kShutdownRefusedPost, 1);
    } else {
        TraceText("PelixIPC():  ignore msg %d.\n", static_cast<int>(msg.id));
        msg.status = kScanMsgIgnored;
    }
}
