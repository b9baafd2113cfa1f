// PelixProc.cpp -- the data-file task: inquiry answers, scan starts and scan rates pass through it.
#include <pelix/PelixTasks.h>

#include <pelix/PelixLog.h>
#include <pelix/PelixService.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/Scl.h>

#include <cstring>

ZQProc::ZQProc() : PelixTask("ZQProc", "ZQProc():  unable to create proc queue", 60, -1) { }

namespace {
/// A hand-over another task refused ends the service; the record stays with the message, which
/// frees it.
void refusedHandOver(int line, bool trace)
{
    if (trace)
        TraceText("crash file is %s, line is %d.\n", "PelixProc", line);
    Shutdown(kShutdownRefusedPost, 1);
}
} // namespace

int ZQProc::Handle(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInquiry: {
        auto* packet = reinterpret_cast<IRSP_TYPE*>(msg.param[0]);
        if (!packet)
            break;
        m_port = msg.param[1];
        m_target = msg.param[2];
        m_bus = msg.param[3];
        std::memcpy(m_instrumentId, packet->bytes + kPacketBody, 10);
        m_instrumentId[10] = '\0';
        TraceText("%s is model.\n", m_instrumentId);
        SetNeedIndexPosition(m_instrumentId[2] == '1');
        if (Tasks().multiCast.Post(PacketWord(*packet, kPacketKind), msg.param[0], m_port, m_target, m_bus))
            msg.param[0] = 0;
        else
            refusedHandOver(__LINE__, false);
        break;
    }
    case kMsgStartScan:
    case kMsgScanRate: {
        auto* request = reinterpret_cast<SCAN_MSG*>(msg.param[0]);
        if (!request)
            break;
        if (Tasks().scan.PostRequest(request))
            msg.param[0] = 0;
        else
            refusedHandOver(__LINE__, true);
        break;
    }
    case kMsgInstrumentDown:
    case kMsgInstrumentReady:
        m_instState = static_cast<int>(msg.id);
        break;
    default:
        return PelixTask::Handle(msg);
    }
    return 1;
}

void ZQProc::FreeRecord(QMSG& msg)
{
    switch (msg.id) {
    case kMsgInquiry:
        FreePacketRecord(msg);
        break;
    case kMsgDataRecord:
        if (auto* record = reinterpret_cast<RawCapInfo*>(msg.param[0])) {
            delete record->packet;
            delete record;
        }
        msg.param[0] = 0;
        break;
    case kMsgStartScan:
    case kMsgDataSet:
    case kMsgScanRate:
    case kMsgCapUse:
    case kMsgAcquUpdatePeriod:
        FreeScanMsgRecord(msg);
        break;
    default:
        break;
    }
}
