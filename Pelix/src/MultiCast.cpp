// MultiCast.cpp -- the multicast task: for now the shared skeleton, which traces and drops.
#include <pelix/MultiCast.h>

MultiCast::MultiCast()
    : PelixTask("MultiCast", "MultiCast():  unable to create MultiCast queue", 35, 1000) { }

void MultiCast::FreeRecord(QMSG& msg)
{
    switch (msg.id) {
    case kMsgStatusText:
        FreeTextRecord(msg);
        break;
    case kMsgInquiry:
    case kMsgNodeStatusAll:
    case kMsgShowPacket:
    case kMsgNodePacket:
    case kMsgNodeErrorPacket:
        FreePacketRecord(msg);
        break;
    case kMsgDataSet:
    case kMsgScanRate:
    case kMsgStatusInquiry:
    case kMsgAutoFocus:
        FreeScanMsgRecord(msg);
        break;
    default:
        break;
    }
}
