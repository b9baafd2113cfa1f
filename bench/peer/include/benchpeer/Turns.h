// Turns.h -- the contenders of a benchmark timed round by round in turn rather than one after the
// other. This machine's speed drifts by a third from one minute to the next; in turns, a drift
// meets every contender alike and the medians stay comparable.
#pragma once

#include <benchpeer/CallerRun.h>
#include <benchpeer/PeerCaller.h>
#include <benchpeer/ProcessStarts.h>

#include <span>

namespace benchpeer {

/// kRuns rounds; in each, every one of ours that has not failed runs a round, then the peer, then
/// the starts of the batch caller's program when given.
void takeTurns(std::span<CallerChild* const> ours, PeerRounds& peer, ProcessStarts* starts = nullptr);

} // namespace benchpeer
