// SeqBaseline.h -- the sequencing baseline removal that both trace generations share.
#pragma once

#include <span>

// Samples are read with their index clamped into x (an empty x reads as zeros), as both
// generations' traces read a neighbour outside their samples.

/// The point q of [a+1, b] whose chord from x[a] to x[q] has the lowest slope: the lower-hull
/// point of a..b seen from a. Where slopes agree to a part in 10^8 the later point wins. Returns b
/// when a == b and a + 1 when b < a + 2.
int getSteepestPnt(std::span<const double> x, int a, int b);

/// The widest run of a..b below fraction x the highest peak seen so far, searching leftwards
/// from b; its width, with the run in gapStart..gapEnd. 0, with gapStart and gapEnd unchanged,
/// when b <= a or the search reaches a before it leaves the peak at b.
int findWidestGap(std::span<const double> x, int a, int b, double fraction, int& gapStart, int& gapEnd);

/// Subtracts a triangle under each hump of start..end that stands between two near-zero
/// stretches wider than trunc(6 x sampleRate) scans; samples never go below zero. Nothing changes
/// for a window of 0 scans or an end outside x.
void deBaselineSeq(std::span<double> x, int start, int end, double sampleRate);
