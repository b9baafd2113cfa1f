// SeqfitTestSupport.h -- small hand-made band events for the Seqfit tests.
#pragma once

#include <seqfit/adapter/ZQBandEvent.h>

#include <callkerneltest/MakeEvent.h>

#include <vector>

namespace seqfit::test {

// An event of channel chnl over the given samples, its first sample at scan start.
inline ZQBandEvent makeEvent(const std::vector<double>& v, int start = 100, int chnl = 2)
{
    return callkerneltest::makeEvent<ZQBandEvent>(v, start, chnl);
}

} // namespace seqfit::test
