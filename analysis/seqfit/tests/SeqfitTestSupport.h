// SeqfitTestSupport.h -- small hand-made band events for the Seqfit tests.
#pragma once

#include <seqfit/ZQBandEvent.h>

#include <traceanl/ZQTrace.h>

#include <vector>

namespace seqfit::test {

// An event of channel chnl over the given samples, its first sample at scan start.
inline ZQBandEvent makeEvent(const std::vector<double>& v, int start = 100, int chnl = 2)
{
    traceanl::ZQTrace trace(start + static_cast<int>(v.size()) + 5);
    for (std::size_t i = 0; i < v.size(); ++i)
        trace[start + static_cast<int>(i)] = v[i];
    ZQBandEvent e;
    e.set(start, start + static_cast<int>(v.size()) - 1, chnl, trace);
    return e;
}

} // namespace seqfit::test
