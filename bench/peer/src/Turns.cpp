// Turns.cpp -- rounds of every contender in turn.
#include <benchpeer/Turns.h>

#include <benchpeer/CpuClock.h>

namespace benchpeer {

void takeTurns(std::span<CallerChild* const> ours, PeerRounds& peer, ProcessStarts* starts)
{
    for (int run = 0; run < kRuns; ++run) {
        for (CallerChild* child : ours)
            child->round();
        peer.round();
        if (starts)
            starts->round();
    }
}

} // namespace benchpeer
