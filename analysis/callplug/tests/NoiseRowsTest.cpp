// NoiseRowsTest.cpp -- rows 1 to 50 of the noise-peak table (but 21, which reads the trace), each with a
// case that makes it the first to hold, and the exit past 1.9 intervals.
#include "../src/NoisePeakRules.h"

#include <tracekit/ZQTrace.h>

#include <gtest/gtest.h>

#include <functional>

using callplug::ZQBandEvent;
using callplug::noise::firstRule;
using callplug::noise::NoiseMeasures;

namespace {
struct Row {
    int rule; // the first rule expected to hold; 0 for none
    std::function<void(NoiseMeasures&)> set;
};
} // namespace

TEST(NoiseRows, EachRowIsFirstForItsCase)
{
    tracekit::ZQTrace trace(20);
    trace = 1.0;
    ZQBandEvent e, near, twoPeaks;
    e.set(5, 9, 1, trace);
    near.set(2, 4, 1, trace); // ends one scan before e
    tracekit::ZQTrace drawn(40);
    const double shape[7] = {1, 5, 2, 1, 2, 6, 1}; // peaks 5 and 6 at scans 21 and 25
    for (int k = 0; k < 7; ++k)
        drawn[20 + k] = shape[k];
    twoPeaks.set(20, 26, 1, drawn);
    // A measure set that no row accepts: neighbours of other channels with two peaks, a long
    // two-peak event, no height ratio, centred, before the signal start's reach.
    NoiseMeasures base;
    base.well = nullptr;
    base.e = &e;
    base.S = 100;
    base.Send = 0;
    base.hE = 10;
    base.r = 0.01;
    base.h = 5;
    base.cE = 1, base.cB = 0, base.cA = 2;
    base.nE = 2, base.nB = 2, base.nA = 2;
    base.I = 10;
    base.xs = 0;
    base.o = 1.0;
    base.N = 0.5;
    base.t = base.tp = 10;
    base.u = base.v = base.m = 1;
    auto one = [](NoiseMeasures& q) { q.nE = 1; };
    auto singles = [](NoiseMeasures& q) { q.nB = q.nA = 1; };

    const Row rows[] = {
        {0, [](NoiseMeasures&) {}},
        {1, [](NoiseMeasures& q) { q.cB = q.cA = q.cE, q.h = 11; }},
        {2, [](NoiseMeasures& q) { q.r = 0.2, q.o = 1.92, q.N = 0.2, q.t = 0.3, q.xs = 2000, q.L = 5; }},
        {3, [&](NoiseMeasures& q) { q.r = 0.4, q.o = 1.2, one(q), singles(q), q.xs = 500, q.N = 0.2; }},
        // Past 1.9 intervals the same event is no noise.
        {0, [&](NoiseMeasures& q) { q.r = 0.4, q.o = 2.0, one(q), singles(q), q.xs = 500, q.N = 0.2; }},
        {4, [&](NoiseMeasures& q) { q.r = 0.55, q.o = 1.25, one(q), q.tp = 0.3, q.L = 1.3; }},
        {5,
         [&](NoiseMeasures& q) {
             q.r = 0.65, q.o = 1.25, one(q), q.tp = 0.3, q.L = 1.3, q.cB = 1, q.gB = 3;
         }},
        {6, [&](NoiseMeasures& q) { q.r = 0.65, q.o = 1.05, one(q), q.tp = 0.3, q.A = 2; }},
        {7, [&](NoiseMeasures& q) { q.r = 0.25, q.o = 1.35, one(q), q.L = 1.3; }},
        {8, [&](NoiseMeasures& q) { q.r = 0.25, q.o = 1.5, one(q), q.L = 2.6; }},
        {9, [&](NoiseMeasures& q) { q.r = 0.2, q.o = 1.65, one(q), q.L = 1.3; }},
        {10, [&](NoiseMeasures& q) { q.r = 0.2, q.o = 1.75, one(q), q.L = 3.6, q.N = 0.2; }},
        {11, [&](NoiseMeasures& q) { q.r = 0.1, q.o = 1.72, one(q), q.L = 1.3, singles(q); }},
        {12, [&](NoiseMeasures& q) { q.r = 0.45, q.o = 0.85, q.xs = 500, one(q), q.L = 1.3; }},
        {13, [&](NoiseMeasures& q) { q.r = 0.35, q.o = 1.3, one(q), q.L = 1.7; }},
        {14, [&](NoiseMeasures& q) { q.r = 0.35, q.o = 1.38, one(q), singles(q), q.A = 4.5; }},
        {15, [&](NoiseMeasures& q) { q.r = 0.35, q.o = 1.5, one(q), singles(q), q.A = 5.5; }},
        {16, [&](NoiseMeasures& q) { q.r = 0.35, q.o = 1.05, one(q), singles(q), q.A = 3; }},
        {17, [&](NoiseMeasures& q) { q.r = 0.45, q.o = 1.2, singles(q); }},
        {18,
         [&](NoiseMeasures& q) {
             q.r = 0.6, q.o = 1.45, q.xs = 500, one(q), q.hE = 4, q.cB = 1, q.before = twoPeaks, q.pA = 30;
         }},
        {19, [](NoiseMeasures& q) { q.r = 0.7, q.cB = 1, q.tp = 0.05; }},
        {20,
         [](NoiseMeasures& q) {
             q.r = 0.7, q.o = 1.3, q.tp = 0.15, q.cB = q.cA = 1, q.L = 1.1, q.u = q.m = 0.3, q.pA = 10,
             q.xs = 1;
         }},
        {22,
         [&](NoiseMeasures& q) {
             q.r = 0.65, q.o = 1.3, q.tp = 0.25, q.cB = q.cA = 1, q.nB = 1, q.aB = 3, q.before = near;
         }},
        {23, [&](NoiseMeasures& q) { q.r = 0.42, q.o = 1.15, one(q), q.L = 2.1; }},
        {24,
         [&](NoiseMeasures& q) {
             q.r = 0.6, q.o = 1.45, one(q), q.L = 1.8, q.tp = 0.3, q.A = 4.5, q.cB = 1, q.nB = 1;
         }},
        {25,
         [&](NoiseMeasures& q) {
             q.r = 0.65, q.o = 1.35, one(q), q.L = 1.4, q.cA = 1, q.nA = 2, q.gA = 2.5, q.after = twoPeaks,
             q.I = 8;
         }},
        {26,
         [&](NoiseMeasures& q) {
             q.r = 0.65, q.o = 1.2, q.tp = 0.2, q.A = 4.5, singles(q), q.cB = 1, q.gB = 2;
         }},
        {27,
         [&](NoiseMeasures& q) {
             q.r = 0.5, q.o = 1.45, q.tp = 0.2, q.A = 5.5, singles(q), q.cB = 1, q.gB = 2.3;
         }},
        {28, [](NoiseMeasures& q) { q.r = 0.45, q.o = 1.1, q.L = 2.1, q.xs = 500; }},
        {29, [](NoiseMeasures& q) { q.r = 0.75, q.o = 1.2, q.cB = 1, q.gB = 2.1; }},
        {30, [](NoiseMeasures& q) { q.r = 0.75, q.o = 1.3, q.L = 1.3, q.cA = 1, q.gA = 1.3, q.N = 0.2; }},
        {31, [](NoiseMeasures& q) { q.r = 0.85, q.o = 1.35, q.N = 0.1, q.L = 1.2, q.tp = 0.05; }},
        {32, [&](NoiseMeasures& q) { q.r = 0.8, q.o = 1.3, q.A = 4, singles(q), q.cB = 1, q.gB = 1.8; }},
        {33, [](NoiseMeasures& q) { q.r = 0.8, q.o = 0.95, q.cB = 1, q.gB = 1.9; }},
        {34, [](NoiseMeasures& q) { q.r = 0.75, q.o = 0.6, q.tp = 0.05, q.A = 4.5; }},
        {35, [&](NoiseMeasures& q) { q.r = 0.5, q.o = 1.35, q.L = 2.1, q.before = twoPeaks; }},
        {36, [](NoiseMeasures& q) { q.r = 0.88, q.o = 1.1, q.L = 1.0, q.xs = 500, q.cB = 1, q.gB = 1.5; }},
        {37, [](NoiseMeasures& q) { q.r = 0.95, q.o = 0.7, q.xs = 2000, q.cB = 1, q.gB = 1.3; }},
        {38, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.2, q.xs = 2000, q.cB = 1, q.gB = 2.0; }},
        {39, [](NoiseMeasures& q) { q.r = 0.35, q.o = 1.6, q.xs = 2000, q.N = 0.2, q.cB = 1, q.gB = 3.5; }},
        {40,
         [&](NoiseMeasures& q) {
             q.r = 0.6, q.o = 0.9, q.N = 0.2, q.gB = 2.5, q.before = twoPeaks, q.tp = 1;
         }},
        {41, [](NoiseMeasures& q) { q.r = 0.45, q.o = 1.6, q.N = 0.2, q.cB = 1, q.gB = 3; }},
        {42, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.25, q.A = 3, q.cB = 1, q.gB = 1.4; }},
        {43,
         [&](NoiseMeasures& q) {
             q.r = 0.88, q.o = 1.55, q.A = 5, q.N = 0.2, singles(q), q.cB = 1, q.gB = 1.7;
         }},
        {44, [](NoiseMeasures& q) { q.r = 0.78, q.o = 0.85, q.N = 0.1, q.cB = 1; }},
        {45, [](NoiseMeasures& q) { q.r = 0.74, q.o = 1.28, q.N = 0.1, q.cB = 1, q.gB = 2.1; }},
        {46, [](NoiseMeasures& q) { q.r = 0.45, q.o = 1.5, q.xs = 2000, q.A = 2.5, q.cB = 1, q.gB = 2.8; }},
        {47, [](NoiseMeasures& q) { q.r = 0.95, q.o = 0.78, q.xs = 2000, q.A = 1.9, q.cB = 1, q.gB = 1.3; }},
        {48,
         [&](NoiseMeasures& q) {
             q.r = 1.05, q.o = 1.0, q.xs = 2000, q.A = 2.5, singles(q), q.cB = 1, q.gB = 1.2;
         }},
        {49, [](NoiseMeasures& q) { q.r = 0.25, q.o = 1.7, q.xs = 2000, q.N = 0.2, q.L = 2.5; }},
        {50,
         [&](NoiseMeasures& q) {
             q.r = 0.4, q.o = 1.3, q.xs = 2000, q.N = 0.4, q.L = 2.6, q.after = twoPeaks;
         }},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        NoiseMeasures q = base;
        rows[i].set(q);
        EXPECT_EQ(firstRule(q), rows[i].rule);
    }
}
