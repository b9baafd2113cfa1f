// DisplayEvents.cpp -- runtime records of the synchronisation events and the screen record.
#include "display/DisplayEvents.h"

namespace blotara {

IMPLEMENT_DYNAMIC(EventZoomReduce, CObject)
IMPLEMENT_DYNAMIC(EventZoomStack, CObject)
IMPLEMENT_DYNAMIC(EventScroll, CObject)

namespace {
ScreenRecord& screen()
{
    static ScreenRecord record;
    return record;
}
} // namespace

const ScreenRecord& GetScreenRecord()
{
    return screen();
}
void SetScreenRecord(const ScreenRecord& record)
{
    screen() = record;
}

} // namespace blotara
