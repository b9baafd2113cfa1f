// MultiCast.cpp -- the multicast task: for now the shared skeleton, which traces and drops.
#include <pelix/PelixTasks.h>

MultiCast::MultiCast()
    : PelixTask("MultiCast", "MultiCast():  unable to create MultiCast queue", 35, 1000) { }

void MultiCast::FreeRecord(QMSG& msg)
{
    if (msg.id == kMsgStatusText)
        FreeTextRecord(msg);
}
