// NoiseRowsTest.cpp -- every row of the noise-peak table, each with a case that makes it the first to
// hold, and the exit past 1.9 intervals.
#include "../src/NoisePeakRules.h"

#include <tracekit/ZQTrace.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using callplug::ZQBandEvent;
using callplug::noise::anyRowReachable;
using callplug::noise::firstRule;
using callplug::noise::NoiseMeasures;

namespace {
// One case of the noise table: the test copies a base set of measures that meets no rule, applies
// the case's changes, and expects firstRule to return the case's number. Each case then serves
// twice more, with its height and length measures raised past the limits, where no rule may hold.
// The cases share the events and the wells through pointers and captured references, and some of
// them write into a well, so the order in which they run matters. The unnamed namespace keeps this
// Row apart from a Row of another test file.
struct Row {
    int rule; // the first rule expected to hold; 0 for none
    // Called once per case; the raised variants are copied from its result and do not run it
    // again.
    std::function<void(NoiseMeasures&)> set;
};
} // namespace

TEST(NoiseRows, EachRowIsFirstForItsCase)
{
    tracekit::ZQTrace trace(20);
    // With equal samples everywhere, the summit of an event is decided by the tie rule alone,
    // which the assertion on the summit below pins down.
    trace = 1.0;
    ZQBandEvent e, near, twoPeaks;
    e.set(5, 9, 1, trace);
    near.set(2, 4, 1, trace); // ends one scan before e
    tracekit::ZQTrace drawn(40);
    const double shape[7] = {1, 5, 2, 1, 2, 6, 1}; // peaks 5 and 6 at scans 21 and 25
    for (int k = 0; k < 7; ++k)
        drawn[20 + k] = shape[k];
    // Covers exactly the seven drawn samples, scans 20..26, so both peaks and the dip to 1 between
    // them at scan 23 lie inside the event.
    twoPeaks.set(20, 26, 1, drawn);
    // A measure set that no row accepts: neighbours of other channels with two peaks, a long
    // two-peak event, no height ratio, centred, before the signal start's reach.
    // A well of zero samples: rules 21, 51 and 81 read it.
    callplug::ZQCapSequen well(4, 40);
    // A second well in which channel 2 peaks at e's summit (scan 5, the first of its equal samples),
    // above e's height, inside the signal range: rule 81 reads it.
    callplug::ZQCapSequen summitPeak(4, 40);
    // 39 is the last of the well's 40 scans, so scan 5, where the peak is placed, lies before the
    // end of the signal range.
    summitPeak.setSignalEndPnt(39);
    // Scans 4, 5 and 6 get 1, 3 and 1, a peak with a lower sample on either side. Channel 2
    // differs from e's channel 1, which is what makes it a peak of another channel.
    summitPeak.setValue(2, 4, 1.0);
    summitPeak.setValue(2, 5, 3.0);
    summitPeak.setValue(2, 6, 1.0);
    // The peak above is written at scan 5 by hand. If the summit of a level event were chosen
    // differently, the case for rule 81 would miss it, so the test stops here rather than report a
    // confusing rule number.
    ASSERT_EQ(e.getSummitLocatn(), 5);
    NoiseMeasures base;
    // Every copy of base points at this one well. A sample that a case writes into it is therefore
    // still there for the cases that follow; only a case that sets q.well looks elsewhere.
    base.well = &well;
    base.e = &e;
    // Puts the signal start at scan 100, well after e at 5..9. The cases for rules 21 and 51 move
    // it to 0, so that the sample they write at scan 3 lies after the start.
    base.S = 100;
    base.Send = 0;
    // Together with h = 5 this keeps h below hE. The case for rule 1 lifts h to 11, just past
    // these 10, and puts both neighbours in e's channel.
    base.hE = 10;
    base.r = 0.01;
    base.h = 5;
    // The event sits in channel 1 with its neighbours in 0 and 2. Many cases write q.cB = 1 or
    // q.cA = 1 as a plain number to put a neighbour in the event's own channel, so changing cE
    // here means changing all of those too.
    base.cE = 1, base.cB = 0, base.cA = 2;
    base.nE = 2, base.nB = 2, base.nA = 2;
    base.I = 10;
    // Set directly, like the other measures, and not derived from e: cases raise it to 2000 while
    // e stays at scans 5..9.
    base.xs = 0;
    base.o = 1.0;
    base.N = 0.5;
    // Two separate measures that merely start equal. The case for rule 2 shortens t alone, while
    // many later ones shorten tp alone, so a rule that read the wrong one of them would fail its
    // case.
    base.t = base.tp = 10;
    base.u = base.v = base.m = 1;
    // Changes the event's own peak count only; its neighbours keep two peaks unless singles is
    // applied as well.
    auto one = [](NoiseMeasures& q) { q.nE = 1; };
    // The counterpart for the two neighbours. Several cases, such as those for rules 17 and 26,
    // use it without one, so the event itself still has two peaks there.
    auto singles = [](NoiseMeasures& q) { q.nB = q.nA = 1; };

    // The cases follow the order of the rules, and each number is the rule's place in that order.
    // The case for rule 2 has o = 1.92 and still expects 2, so the exit past 1.9 intervals comes
    // after that rule. The repeat of rule 3's case, with o at 2.0 instead of 1.2, expects 0. The
    // remaining cases stay at 1.85 or below, clear of the exit.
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
             // The case for rule 4 with r raised from 0.55 to 0.65 and the preceding neighbour
             // moved into the event's channel at a gap of 3. Rule 4 has to let go of it before
             // rule 5 can be the first.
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
             // hE drops from 10 to 4, which is below both peaks, 5 and 6, of the twoPeaks event
             // placed before it.
             q.r = 0.6, q.o = 1.45, q.xs = 500, one(q), q.hE = 4, q.cB = 1, q.before = twoPeaks, q.pA = 30;
         }},
        {19, [](NoiseMeasures& q) { q.r = 0.7, q.cB = 1, q.tp = 0.05; }},
        {20,
         [](NoiseMeasures& q) {
             // u and m go down to 0.3 while v keeps the base value of 1, so the two sides are no
             // longer level.
             q.r = 0.7, q.o = 1.3, q.tp = 0.15, q.cB = q.cA = 1, q.L = 1.1, q.u = q.m = 0.3, q.pA = 10,
             q.xs = 1;
         }},
        // The event's channel is positive two scans before it.
        {21, [&](NoiseMeasures& q) { q.r = 0.75, q.o = 0.95, q.S = 0, well.setValue(1, 3, 1.0); }},
        {22,
         [&](NoiseMeasures& q) {
             // near covers scans 2..4 and e starts at 5, so no free scan lies between the event
             // and its neighbour.
             q.r = 0.65, q.o = 1.3, q.tp = 0.25, q.cB = q.cA = 1, q.nB = 1, q.aB = 3, q.before = near;
         }},
        {23, [&](NoiseMeasures& q) { q.r = 0.42, q.o = 1.15, one(q), q.L = 2.1; }},
        {24,
         [&](NoiseMeasures& q) {
             q.r = 0.6, q.o = 1.45, one(q), q.L = 1.8, q.tp = 0.3, q.A = 4.5, q.cB = 1, q.nB = 1;
         }},
        {25,
         [&](NoiseMeasures& q) {
             // nA = 2 repeats the base value, to go with the two-peaked event put after e. This is
             // also the only case that changes I, from 10 to 8.
             q.r = 0.65, q.o = 1.35, one(q), q.L = 1.4, q.cA = 1, q.nA = 2, q.gA = 2.5, q.after = twoPeaks,
             q.I = 8;
         }},
        {26,
         [&](NoiseMeasures& q) {
             q.r = 0.65, q.o = 1.2, q.tp = 0.2, q.A = 4.5, singles(q), q.cB = 1, q.gB = 2;
         }},
        {27,
         [&](NoiseMeasures& q) {
             // Lower but wider than the case for rule 26: r falls from 0.65 to 0.5 while o grows
             // from 1.2 to 1.45, with A and gB raised a little.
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
             // cB is left at 0, so the two-peaked neighbour before the event belongs to another
             // channel, unlike in most cases that set gB.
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
             // r is above 1 here while tp keeps the base value of 10. The case must still count as
             // reachable, so a long event may not be ruled out as soon as r passes 1; rule 54
             // stretches this to r = 1.1.
             q.r = 1.05, q.o = 1.0, q.xs = 2000, q.A = 2.5, singles(q), q.cB = 1, q.gB = 1.2;
         }},
        {49, [](NoiseMeasures& q) { q.r = 0.25, q.o = 1.7, q.xs = 2000, q.N = 0.2, q.L = 2.5; }},
        {50,
         [&](NoiseMeasures& q) {
             // The two-peaked neighbour comes after the event here, not before it as in the case
             // for rule 40.
             q.r = 0.4, q.o = 1.3, q.xs = 2000, q.N = 0.4, q.L = 2.6, q.after = twoPeaks;
         }},
        {51, [&](NoiseMeasures& q) { q.r = 0.82, q.o = 0.9, q.L = 1.1, q.S = 0, well.setValue(1, 3, 1.0); }},
        {52, [&](NoiseMeasures& q) { q.r = 0.6, q.o = 1.4, q.xs = 2000, q.A = 3.5, singles(q), q.cB = 1, q.gB = 1.5, q.before = near; }},
        {53, [](NoiseMeasures& q) { q.r = 0.4, q.o = 1.7, q.xs = 2000, q.N = 0.05, q.L = 1.8, q.cB = 1, q.gB = 2.2; }},
        {54, [&](NoiseMeasures& q) { q.r = 1.1, q.o = 0.7, q.xs = 2000, q.A = 1.5, q.cB = 1, q.gB = 1.25, q.before = near; }},
        {55, [&](NoiseMeasures& q) { q.r = 0.74, q.o = 1.29, q.A = 2.8, q.cB = 1, q.gB = 1.35, q.before = near; }},
        {56, [&](NoiseMeasures& q) { q.r = 0.25, q.o = 1.7, q.L = 4.5, q.cB = 1, q.gB = 4.5, q.after = twoPeaks; }},
        {57, [&](NoiseMeasures& q) { q.r = 0.4, q.o = 1.4, q.L = 2.3, q.cB = 1, q.gB = 2.3, q.after = twoPeaks; }},
        {58, [](NoiseMeasures& q) { q.r = 0.81, q.o = 1.2, q.L = 0.95, q.A = 1.6, q.cB = 1, q.gB = 1.8; }},
        {59, [&](NoiseMeasures& q) { q.r = 0.85, q.o = 1.3, q.L = 1.3, q.cB = 1, q.nB = 1, q.aB = 3.5, q.before = near; }},
        {60, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.3, q.N = 0.4, q.L = 1.3, q.cB = 1, q.gB = 2.0; }},
        {61, [](NoiseMeasures& q) { q.r = 0.6, q.o = 1.6, q.N = 0.3, q.xs = 2000, q.A = 2.1, q.cB = 1, q.gB = 2.3; }},
        {62, [&](NoiseMeasures& q) { q.r = 1.05, q.o = 1.3, q.N = 0.3, q.xs = 2000, q.A = 1.8, singles(q), q.cB = 1, q.gB = 1.2, q.v = 2, q.u = 0.5, q.tp = 0.5; }},
        {63, [&](NoiseMeasures& q) { q.r = 0.45, q.o = 1.1, q.xs = 2000, q.L = 1.7, q.after = twoPeaks; }},
        {64, [](NoiseMeasures& q) { q.r = 0.86, q.o = 1.15, q.xs = 2000, q.L = 1.25, q.cB = 1, q.gB = 1.25; }},
        {65, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.3, q.xs = 2000, q.A = 1.6, q.cB = 1, q.gB = 1.95; }},
        {66, [](NoiseMeasures& q) { q.r = 0.9, q.o = 0.95, q.xs = 2000, q.A = 2.6, q.cB = 1, q.gB = 1.65; }},
        {67, [&](NoiseMeasures& q) { q.r = 0.3, q.o = 1.35, q.L = 2.1, q.after = twoPeaks; }},
        {68, [&](NoiseMeasures& q) { q.r = 0.6, q.o = 1.05, q.xs = 700, q.N = 0.7, singles(q), q.L = 1.45; }},
        {69, [&](NoiseMeasures& q) { q.r = 0.7, q.o = 0.85, q.xs = 700, q.N = 0.65, q.L = 1.2, singles(q); }},
        {70, [&](NoiseMeasures& q) { q.r = 1.0, q.o = 1.2, q.xs = 1000, q.N = 0.75, q.L = 1.0, singles(q), q.cB = 1, q.gB = 1.7; }},
        {71, [](NoiseMeasures& q) { q.r = 0.8, q.o = 1.45, q.xs = 2000, q.L = 1.1, q.N = 0.1, q.cB = 1, q.b2 = true, q.hB2 = 20; }},
        {72, [](NoiseMeasures& q) { q.r = 0.55, q.o = 1.6, q.xs = 2000, q.L = 1.1, q.N = 0.2, q.A = 2.3, q.cB = 1, q.gB = 2.1; }},
        {73, [&](NoiseMeasures& q) { q.r = 0.86, q.o = 1.35, q.xs = 2000, q.L = 1.35, q.A = 2, singles(q), q.cB = 1, q.gB = 1.5, q.v = 2, q.u = 0.5, q.tp = 0.5; }},
        {74, [](NoiseMeasures& q) { q.r = 0.84, q.o = 1.1, q.xs = 2000, q.cB = 1, q.gB = 1.6; }},
        {75, [](NoiseMeasures& q) { q.r = 0.9, q.o = 1.05, q.xs = 2000, q.cB = 1, q.gB = 1.5; }},
        {76, [](NoiseMeasures& q) { q.r = 0.95, q.o = 0.95, q.xs = 700, q.N = 0.2, q.xtB = 1, q.gB = 1.5, q.xtE = 3; }},
        {77, [](NoiseMeasures& q) { q.r = 0.65, q.o = 0.95, q.xs = 700, q.N = 0.2, q.xtB = 1, q.gB = 2, q.xtE = 2; }},
        {78, [](NoiseMeasures& q) { q.r = 0.8, q.o = 1.0, q.xs = 700, q.N = 0.05, q.xtB = 1, q.tp = 0.5, q.gB = 1.2, q.xtE = 2; }},
        {79, [](NoiseMeasures& q) { q.r = 0.28, q.o = 1.85, q.xs = 500, q.cB = 1, q.gB = 3.5; }},
        {80, [](NoiseMeasures& q) { q.r = 0.84, q.o = 1.35, q.xs = 700, q.tp = 0.15, q.cB = 1, q.gB = 1.6, q.nB = 1; }},
        {81, [&](NoiseMeasures& q) { q.r = 0.7, q.o = 1.3, q.xs = 1200, q.L = 1.4, q.well = &summitPeak; }},
        // The same case without the peak in another channel is no noise.
        {0, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.3, q.xs = 1200, q.L = 1.4; }},
        {82, [](NoiseMeasures& q) { q.r = 0.55, q.o = 1.1, q.xs = 1200, q.L = 1.5, q.N = 0.2, q.tp = 0.4; }},
        {83, [](NoiseMeasures& q) { q.r = 0.62, q.o = 1.5, q.xs = 1200, q.L = 1.2, q.tp = 0.2, q.N = 0.7, q.cB = q.cA = 1, q.gA = 1.7; }},
        {84, [](NoiseMeasures& q) { q.r = 0.75, q.o = 1.0, q.xs = 1200, q.L = 1.2, q.tp = 0.3, q.N = 0.15; }},
        {85, [](NoiseMeasures& q) { q.r = 0.55, q.o = 0.8, q.xs = 1200, q.L = 1.6, q.tp = 0.4; }},
        {86, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.1, q.xs = 1200, q.L = 1.5, q.tp = 0.3, q.N = 0.25; }},
        {87, [](NoiseMeasures& q) { q.r = 0.92, q.o = 1.0, q.xs = 1200, q.L = 1.0, q.tp = 0.25, q.cB = 1, q.gB = 1.5; }},
        {88, [](NoiseMeasures& q) { q.r = 0.35, q.o = 0.65, q.N = 0.1; }},
        {89, [](NoiseMeasures& q) { q.r = 0.95, q.o = 1.25, q.tp = 0.4, q.N = 0.2, q.cB = 1, q.b2 = true, q.hB2 = 10; }},
        {90, [](NoiseMeasures& q) { q.r = 0.95, q.o = 1.05, q.tp = 0.3, q.L = 1.0, q.xs = 500, q.N = 0.3, q.cB = 1, q.b2 = true, q.hB2 = 10; }},
        {91, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.1, q.xs = 700, q.N = 0.2, q.gB = 1.35; }},
        {92, [](NoiseMeasures& q) { q.r = 0.45, q.o = 1.0, q.xs = 700, q.L = 1.45; }},
        {93, [](NoiseMeasures& q) { q.r = 0.45, q.o = 1.1, q.xs = 700, q.L = 1.65, q.Q = 0.2; }},
        {94, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.0, q.tp = 0.45, q.xs = 700, q.L = 1.2, q.Q = 0.4; }},
        {95, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.2, q.tp = 0.6, q.nz = 0.3, q.xs = 700, q.L = 1.3, q.Q = 0.8; }},
        {96, [](NoiseMeasures& q) { q.r = 0.55, q.o = 1.05, q.xs = 700, q.N = 0.05, q.gB = 1.8; }},
        {97, [](NoiseMeasures& q) { q.r = 0.55, q.o = 1.4, q.xs = 700, q.N = 0.1, q.L = 1.65, q.nz = 0.25, q.gB = 2.1, q.cB = 1; }},
        {98, [](NoiseMeasures& q) { q.r = 0.65, q.o = 1.05, q.xs = 700, q.L = 1.3, q.nz = 0.25, q.N = 0.2, q.qB = 0.5; }},
        {99, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.2, q.nz = 0.25, q.xs = 700, q.N = 0.05, q.gB = 1.5; }},
        {100, [](NoiseMeasures& q) { q.r = 0.7, q.o = 1.1, q.nz = 0.25, q.L = 1.35, q.xs = 700; }},
        {101, [](NoiseMeasures& q) { q.r = 0.8, q.o = 0.9, q.nz = 0.2, q.xs = 700, q.N = 0.3, q.gB = 1.3; }},
        {102, [](NoiseMeasures& q) { q.r = 0.85, q.o = 1.05, q.xs = 700, q.N = 0.2, q.gB = 1.6, q.b2 = true, q.b2Chnl = 1, q.hB2 = 10; }},
        {103, [](NoiseMeasures& q) { q.r = 0.04, q.o = 1.45, q.L = 1.05, q.N = 0.2, q.xs = 700; }},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        // Names the index in the table, not the rule. The two extra cases that expect 0 shift the
        // count: rule 3 is at index 3, rule 4 at 5, rule 81 at 82 and rule 103 at 105.
        SCOPED_TRACE(i);
        // Undoes the previous case's measures, but not what it wrote into the shared well: the
        // sample from rule 21's case at channel 1, scan 3 stays set from then on.
        NoiseMeasures q = base;
        rows[i].set(q);
        EXPECT_EQ(firstRule(q), rows[i].rule);
        // The decision skips the neighbour searches of an event no row can reach.
        EXPECT_TRUE(rows[i].rule == 0 || anyRowReachable(q.r, q.tp));
        // Whatever else the measures say, a high and long event passes no row.
        for (const auto& [r, tp] : {std::pair{1.15000000001, 0.5000001}, std::pair{3.0, 2.0}}) {
            // The first pair lies a hair above r = 1.15 and tp = 0.5, to catch a limit that is set
            // too loosely; the second lies far beyond both.
            NoiseMeasures high = q;
            // Starts from q, not from base, so neighbours, gaps and the other settings that made
            // the case's rule hold are still in place, and only height and length can turn it
            // away.
            high.r = r;
            // Both length measures are raised, since a case may have shortened either one: rule
            // 2's case leaves t at 0.3, rule 4's leaves tp at 0.3.
            high.tp = high.t = tp;
            EXPECT_FALSE(anyRowReachable(high.r, high.tp));
            // Checked next to anyRowReachable so that the shortcut and the rule list agree: where
            // the shortcut says no rule can be reached, the full list must find none either. A new
            // rule meant for high, long events would fail here until the shortcut's limits are
            // changed with it.
            EXPECT_EQ(firstRule(high), 0);
        }
    }
}
