// Tests of the piecewise-linear fuzzy sets: membership and hedges, union and intersection with their
// crossings, height and centroid, checked against numpy on random sets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <qkcore/CFuzzySet.h>
#include <qkcore/ClassicRand.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

using namespace qkcore;

namespace {

FuzzySetPtr make(std::vector<double> x, std::vector<double> y, int hedge = 0)
{
    return FuzzySetPtr(ConstructCFuzzySet(static_cast<int>(x.size()), x.data(), y.data(), hedge));
}

std::vector<std::pair<double, double>> points(const CFuzzySet& s)
{
    std::vector<std::pair<double, double>> p;
    for (int k = 0; k < s.n; ++k)
        p.emplace_back(s.x()[k], s.hread(s.y()[k]));
    return p;
}

using Points = std::vector<std::pair<double, double>>;

} // namespace

TEST(CFuzzySet, MembershipHoldsTheEndValuesAndHedgesWhatItReads)
{
    struct Case {
        int hedge;
        double v, expected;
    };
    // Points (0, 0.25), (1, 0.81), (2, 0.16).
    const Case cases[] = {
        {0, -1.0, 0.25},       {0, 0.0, 0.25},   {0, 0.5, 0.53},
        {0, 1.0, 0.81},        {0, 2.0, 0.16},   {0, 9.0, 0.16},
        {1, -1.0, 0.5},        {1, 9.0, 0.4},    {1, 0.5, std::sqrt(0.53)},
        {2, 1.0, 0.81 * 0.81}, {3, 0.0, 0.0625}, {3, 1.0, 0.9},
        {7, 0.5, 0.53}, // codes outside 0..3 read plainly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hedge) + " at " + std::to_string(c.v));
        const FuzzySetPtr s = make({0, 1, 2}, {0.25, 0.81, 0.16}, c.hedge);
        ASSERT_TRUE(s);
        EXPECT_NEAR(s->membership(c.v), c.expected, 1e-15);
    }
    EXPECT_EQ(make({0, 1, 2}, {0.25, 0.81, 0.16}, -2)->hedge, 0);
    EXPECT_DOUBLE_EQ(make({0, 1, 2}, {0.25, 0.81, 0.16}, 1)->compatIndex(), 0.9);
}

TEST(CFuzzySet, EmptySets)
{
    const FuzzySetPtr e(ConstructCFuzzySet(0, nullptr, nullptr, 0));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->invalid(), 1);
    EXPECT_EQ(e->membership(3.0), 0.0);
    EXPECT_EQ(e->compatIndex(), 0.0);
    double c = 5;
    EXPECT_EQ(e->fcentroid(c), 0);
    EXPECT_EQ(c, 0.0);
    const double x[] = {0, 1}, y[] = {1, 1};
    EXPECT_EQ(FuzzySetPtr(ConstructCFuzzySet(-4, x, y, 0))->invalid(), 1);

    // Joining into an empty set does nothing; joining an empty set empties the other.
    e->cj(*make({0, 1}, {1, 1}), 0);
    EXPECT_EQ(e->n, 0);
    const FuzzySetPtr s = make({0, 1}, {1, 1});
    s->cj(*e, 0);
    EXPECT_EQ(s->invalid(), 1);
    DestructCFuzzySet(nullptr);
}

TEST(CFuzzySet, CrossingLinesEmitTheirCrossingOnce)
{
    const FuzzySetPtr u = make({0, 1}, {0, 1});
    u->cj(*make({0, 1}, {1, 0}), 0);
    EXPECT_EQ(points(*u), (Points{{0, 1}, {0.5, 0.5}, {1, 1}}));
    const FuzzySetPtr i = make({0, 1}, {0, 1});
    i->cj(*make({0, 1}, {1, 0}), 1);
    EXPECT_EQ(points(*i), (Points{{0, 0}, {0.5, 0.5}, {1, 0}}));

    // A set joined with itself keeps its points; no crossing appears.
    const FuzzySetPtr t = make({0, 1, 2, 4}, {0.2, 1, 0.3, 0.6});
    t->cj(*t, 0);
    const Points same{{0, 0.2}, {1, 1}, {2, 0.3}, {4, 0.6}};
    ASSERT_EQ(t->n, 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(t->x()[k], same[static_cast<std::size_t>(k)].first);
        EXPECT_NEAR(t->y()[k], same[static_cast<std::size_t>(k)].second, 1e-15);
    }

    // Points in line with their neighbours are dropped.
    const FuzzySetPtr line = make({0, 0.5, 1}, {0, 0.5, 1});
    line->cj(*make({0, 1}, {0, 0}), 0);
    EXPECT_EQ(points(*line), (Points{{0, 0}, {1, 1}}));
}

TEST(CFuzzySet, JoinStoresThroughTheWriteHedge)
{
    // Read as sqrt(y), stored as y^2: the stored outline reads back as the maximum of what both sets
    // read.
    const FuzzySetPtr a = make({0, 2}, {0.25, 0.25}, 1); // reads 0.5
    const FuzzySetPtr b = make({1, 3}, {0.0, 1.0});
    a->cj(*b, 0);
    // Between breakpoints the stored values are interpolated before the read hedge, so compare at the
    // breakpoints and where the stored values are level.
    for (double v : {-1.0, 0.5, 1.5, 2.0, 3.0, 4.0}) {
        SCOPED_TRACE(v);
        const double bv = v <= 1 ? 0.0 : v >= 3 ? 1.0 : (v - 1) / 2;
        const double av = 0.5;
        EXPECT_NEAR(a->membership(v), std::max(av, bv), 1e-12);
    }
}

TEST(CFuzzySet, ScaleNegateCentroidAndPrint)
{
    const FuzzySetPtr t = make({0.875, 0.99, 1.105}, {0, 1, 0});
    double c = 0;
    ASSERT_EQ(t->fcentroid(c), 1);
    EXPECT_NEAR(c, 0.99, 1e-15);
    t->scale(0.5);
    EXPECT_EQ(t->compatIndex(), 0.5);
    t->negate();
    EXPECT_EQ(points(*t), (Points{{0.875, 1}, {0.99, 0.5}, {1.105, 1}}));
    const FuzzySetPtr flat = make({0, 1}, {0, 0});
    EXPECT_EQ(flat->fcentroid(c), 0);
    EXPECT_EQ(c, 0.0);

    testing::internal::CaptureStdout();
    make({0, 1.5}, {0.25, 1}, 1)->print("okSp");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nCFuzzySet:[okSp]\n    x        y"
                                                      "\n     0.000    0.500"
                                                      "\n     1.500    1.000\n");
}

// Union, intersection and centroid of random sets against numpy's evaluation on a fine grid.
TEST(CFuzzySet, RandomJoinsMatchNumpy)
{
    if (!testkit::haveTool("/usr/bin/python3") ||
        testkit::runTool("/usr/bin/python3 -c 'import numpy' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "numpy is not installed";
    testkit::TempRoot root;
    ClassicRand rng(18);
    auto randomSet = [&rng](std::vector<double>& x, std::vector<double>& y) {
        const int n = 2 + rng.rand() % 7;
        double at = 10 * rng.drand48() - 5;
        x.clear(), y.clear();
        for (int k = 0; k < n; ++k) {
            at += 0.05 + 3 * rng.drand48();
            x.push_back(at);
            y.push_back(rng.drand48());
        }
    };
    std::ostringstream cases;
    cases.precision(17);
    const int kCases = 60;
    for (int t = 0; t < kCases; ++t) {
        std::vector<double> xa, ya, xb, yb;
        randomSet(xa, ya);
        randomSet(xb, yb);
        for (int mode : {0, 1}) {
            const FuzzySetPtr a = make(xa, ya);
            a->cj(*make(xb, yb), mode);
            double c = 0;
            a->fcentroid(c);
            auto row = [&cases](const std::vector<double>& v) {
                for (double d : v)
                    cases << d << ' ';
                cases << '\n';
            };
            cases << mode << ' ' << c << '\n';
            row(xa), row(ya), row(xb), row(yb);
            row(std::vector<double>(a->x(), a->x() + a->n));
            row(std::vector<double>(a->y(), a->y() + a->n));
        }
    }
    testkit::writeFile(root / "cases.txt", cases.str());
    // For every case: the largest gap between our outline and numpy's max/min of the two sets on a
    // grid (inside and beyond the points), and our centroid less numpy's integral ratio.
    const char* script = R"(
import sys
import numpy as np
trapz = getattr(np, "trapezoid", None) or np.trapz
rows = [list(map(float, l.split())) for l in open(sys.argv[1])]
for k in range(0, len(rows), 7):
    mode, c = rows[k]
    xa, ya, xb, yb, xo, yo = (np.array(r) for r in rows[k + 1:k + 7])
    g = np.linspace(min(xa[0], xb[0]) - 1, max(xa[-1], xb[-1]) + 1, 20001)
    fa, fb = np.interp(g, xa, ya), np.interp(g, xb, yb)
    f = np.maximum(fa, fb) if mode == 0 else np.minimum(fa, fb)
    err = np.max(np.abs(np.interp(g, xo, yo) - f))
    h = np.linspace(xo[0], xo[-1], 400001)
    fh = np.interp(h, xa, ya)
    fh = np.maximum(fh, np.interp(h, xb, yb)) if mode == 0 else np.minimum(fh, np.interp(h, xb, yb))
    area = trapz(fh, h)
    cn = trapz(h * fh, h) / area if area > 1e-12 else 0.0
    print(err, c - cn)
)";
    testkit::writeFile(root / "check.py", script);
    std::string out;
    ASSERT_EQ(testkit::runTool("/usr/bin/python3 " + (root / "check.py").string() + " " +
                                   (root / "cases.txt").string(),
                               &out),
              0)
        << out;
    std::istringstream in(out);
    int seen = 0;
    double err = 0, dc = 0;
    while (in >> err >> dc) {
        SCOPED_TRACE("case " + std::to_string(seen));
        EXPECT_LT(err, 1e-9);
        EXPECT_LT(std::fabs(dc), 1e-6);
        ++seen;
    }
    EXPECT_EQ(seen, 2 * kCases);
}
