// RunEngine.cpp -- a step starts when the engine may start it, and the log marks its command.
#include "RunViews.h"

bool RunViews::CanStart()
{
    return CountCapillaries() > 0;
}

void StartStep(RunViews* views, int step)
{
    if (views->CanStart())
        views->HighlightCommands(step, 1);
}
