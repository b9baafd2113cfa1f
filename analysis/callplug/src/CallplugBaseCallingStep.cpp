// CallplugBaseCallingStep.cpp -- procedure 5: the read is started in its most reliable region, extended base by
// base towards both ends, repaired, and every base scored; the longest confidently called stretch
// gives the overall quality.
#include "CallplugKernelHost.h"

#include <callkernel/BaseCalling.h>
#include <callplug/adapter/ZQCapSequen.h>

namespace callplug {

double ZQCapSequen::callBase()
{
    // Calling needs the model the band filter fitted; without it there is nothing to call by.
    if (!mobilityModel)
        return 0.0;
    refineBandEvents();
    // From here on the calling only reads the traces, so every search may use the peak index.
    const EventScope indexed(*this);
    CallplugKernelHost host{*this};
    return callkernel::callBases(host, baseList);
}

} // namespace callplug
