// MakeEvent.h -- a small hand-made band event for the tests of either caller and of the kernel.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace callkerneltest {

/// An event (a caller kernel BandEvent, or a caller's own) of channel chnl over the samples v,
/// its first sample at scan start, cut from a trace of zeros with room to spare after it.
template <class Event>
Event makeEvent(const std::vector<double>& v, int start, int chnl)
{
    std::vector<double> trace(static_cast<std::size_t>(start) + v.size() + 5, 0.0);
    for (std::size_t i = 0; i < v.size(); ++i)
        trace[static_cast<std::size_t>(start) + i] = v[i];
    Event e;
    e.set(start, start + static_cast<int>(v.size()) - 1, chnl, std::span<const double>(trace));
    return e;
}

} // namespace callkerneltest
