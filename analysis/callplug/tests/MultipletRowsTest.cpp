// MultipletRowsTest.cpp -- every row of the extra-multiplet table, each with a case that makes it the
// first row to hold, held against the rule list row by row.
#include "../src/MultipletRules.h"

#include <tracekit/ZQTrace.h>

#include <gtest/gtest.h>

#include <functional>

using callplug::ZQBandEvent;
using callplug::multiplet::firstRule;
using callplug::multiplet::MultipletMeasures;

namespace {

// One case of a table-driven check. The test starts from a base set of measures that meets no
// rule, lets the case change a few fields of a copy, and expects firstRule to return exactly the
// case's number. Since the first rule that holds wins, a case must also fail every rule ahead of
// its own, so a rule widened or inserted earlier in the list shows up as a wrong number in a later
// case.
struct Row {
    int rule; // the first rule expected to hold; 0 for none
    // A std::function rather than a plain function pointer, because many cases capture the helper
    // lambdas or longNext by reference.
    std::function<void(MultipletMeasures&)> set;
};

} // namespace

TEST(MultipletRows, EachRowIsFirstForItsCase)
{
    tracekit::ZQTrace trace(100);
    trace = 1.0;
    ZQBandEvent e, prev, next, longNext;
    e.set(16, 18, 1, trace);
    prev.set(10, 14, 1, trace);
    next.set(20, 24, 1, trace);
    // Starts where next does but runs 21 scans against its 5; only the case for rule 6 swaps it
    // in.
    longNext.set(20, 40, 1, trace);
    // A measure set that no row accepts: two-peak neighbours, long event, level neighbours,
    // centred, far from touching, early in the run.
    MultipletMeasures base;
    // Held by pointer, so each copy of base looks at this same e, which has to outlive them.
    base.e = &e;
    base.prev = prev;
    base.next = next;
    base.H = 100;
    base.E = 100;
    base.nP = 2;
    base.nN = 2;
    // Given by hand: prev ends at scan 14 and e starts at 16, yet the gap measure is 10. Nothing
    // in the test recomputes measures from the events.
    base.gP = base.gN = 10;
    base.I = 10;
    base.o = 1.0;
    base.t = 10;
    base.u = base.v = base.C = 1;
    base.L = 0;
    base.N = 0.5;
    base.A = 0;
    auto singles = [](MultipletMeasures& q) { q.nP = q.nN = 1; };
    auto far150 = [](MultipletMeasures& q) { q.far100 = q.far150 = true; };

    const Row rows[] = {
        {0, [](MultipletMeasures&) {}},
        {1, [](MultipletMeasures& q) { q.L = 1, q.t = 0.05; }},
        {2, [](MultipletMeasures& q) { q.o = 1.4, q.L = 1.2, q.t = 0.1, q.N = 0.2; }},
        {3, [](MultipletMeasures& q) { q.o = 1.1, q.L = 0.9, q.t = 0.2; }},
        {4, [](MultipletMeasures& q) { q.o = 1.17, q.L = 1.0, q.t = 0.4, q.far300 = true; }},
        {5, [](MultipletMeasures& q) { q.o = 1.1, q.L = 0.85, q.far300 = true; }},
        {6, [&](MultipletMeasures& q) { singles(q), q.o = 1.29, q.N = 0.2, q.next = longNext; }},
        {7, [&](MultipletMeasures& q) { singles(q), q.o = 1.36, q.A = 2; }},
        {8, [&](MultipletMeasures& q) { singles(q), q.o = 1.4, q.v = q.C = 0.1, q.t = 0.1; }},
        {9, [&](MultipletMeasures& q) { singles(q), q.o = 1.355, q.v = q.C = 0.2, q.t = 0.5; }},
        {10, [](MultipletMeasures& q) { q.o = 1.34, q.t = 0.3, q.far100 = true; }},
        {11, [&](MultipletMeasures& q) { singles(q), q.o = 1.31, q.far100 = true, q.gP = 2, q.gN = 6; }},
        {12, [&](MultipletMeasures& q) { singles(q), q.o = 1.5, q.t = 0.1, q.A = 5, q.L = 1.2; }},
        {13, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.2, q.L = 0.7, q.t = 0.5; }},
        {14,
         [&](MultipletMeasures& q) {
             singles(q), far150(q), q.o = 1.3, q.gP = 2, q.gN = 3, q.v = 1.5, q.t = 0.4;
         }},
        {15, [&](MultipletMeasures& q) { singles(q), q.o = 1.39, q.gP = q.gN = 2; }},
        {16, [&](MultipletMeasures& q) { singles(q), q.o = 1.37, q.t = 0.5, q.gP = 2; }},
        {17, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.305, q.L = 0.95; }},
        {18, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.42, q.t = 0.1, q.L = 0.935; }},
        {19,
         [&](MultipletMeasures& q) {
             // The only case that moves E, to half of H.
             singles(q), far150(q), q.o = 1.375, q.t = 0.175, q.L = 0.96, q.E = 50;
         }},
        {20, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.385, q.t = 0.05; }},
        {21, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.26, q.L = 0.63; }},
        {22,
         [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.42, q.t = 0.2, q.N = 0.2, q.L = 0.91; }},
        {23, [&](MultipletMeasures& q) { singles(q), far150(q), q.o = 1.28, q.L = 0.65; }},
        {24, [&](MultipletMeasures& q) { far150(q), q.o = 1.435, q.L = 0.88, q.t = 0.05; }},
        {25, [&](MultipletMeasures& q) { far150(q), q.o = 1.34, q.L = 1.1, q.t = 1; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.rule);
        // A fresh copy for each case, so that no setting leaks into the next one.
        MultipletMeasures q = base;
        r.set(q);
        EXPECT_EQ(firstRule(q), r.rule);
    }
}
