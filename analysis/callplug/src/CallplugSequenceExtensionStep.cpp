// CallplugSequenceExtensionStep.cpp -- growing the called sequence from either end: the caller kernel's walk
// over this caller's mobility model.
#include "CallplugKernelHost.h"

#include <callkernel/SequenceExtension.h>
#include <callplug/adapter/ZQCapSequen.h>

namespace callplug {

void ZQCapSequen::extendSequence(double threshold, int dir)
{
    CallplugKernelHost host{*this};
    callkernel::extendSequence(host, baseList, threshold, dir);
}

} // namespace callplug
