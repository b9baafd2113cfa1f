// SeqfitSequenceExtensionStep.cpp -- growing the called sequence from its seed toward both ends of the run:
// the caller kernel's walk over the interval the list predicts at its end.
#include "SeqfitKernelHost.h"

#include <callkernel/SequenceExtension.h>
#include <seqfit/adapter/ZQCapSequen.h>

namespace seqfit {

void ZQCapSequen::extendSequence(double minHeight, int dir)
{
    SeqfitKernelHost host{*this};
    callkernel::extendSequence(host, baseList, minHeight, dir);
}

} // namespace seqfit
