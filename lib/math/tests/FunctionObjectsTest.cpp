// FunctionObjectsTest.cpp -- trapezoid and Romberg integration, golden-section and grid searches,
// and the selection stepper.
#include <math/ZQdbFunc.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

class Func : public ZQdbFunc {
public:
    Func(double a, double b, std::function<double(double)> f) : ZQdbFunc(a, b), m_f(std::move(f)) { }
    double function(double x) override
    {
        calls.push_back(x);
        return m_f(x);
    }
    std::vector<double> calls;

private:
    std::function<double(double)> m_f;
};

class IntFunc : public ZQdbFuncOfInt {
public:
    IntFunc(int lo, int hi, std::function<double(int)> f) : m_f(std::move(f))
    {
        lower = lo;
        upper = hi;
    }
    double function(int i) override
    {
        calls.push_back(i);
        return m_f(i);
    }
    int lo() const { return lower; }
    int hi() const { return upper; }
    std::vector<int> calls;

private:
    std::function<double(int)> m_f;
};

class GridFunc : public ZQMultiDimFunc {
public:
    GridFunc(std::vector<ZQdbRange> r, std::function<double(const double*)> f)
        : ZQMultiDimFunc(static_cast<int>(r.size())), m_f(std::move(f))
    {
        for (std::size_t i = 0; i < r.size(); ++i)
            ranges[i] = r[i];
    }
    double function(int n, const double* x) override
    {
        calls.emplace_back(x, x + n);
        return m_f(x);
    }
    std::vector<std::vector<double>> calls;

private:
    std::function<double(const double*)> m_f;
};

TEST(ZQdbFunc, TrapezoidStagesRefineOnTheSameObject)
{
    Func f(0, 1, [](double x) { return x * x; });
    EXPECT_DOUBLE_EQ(f.trapezoidal(1), 0.5);
    EXPECT_EQ(f.calls, (std::vector<double>{1, 0})); // the upper end first
    EXPECT_DOUBLE_EQ(f.trapezoidal(2), 0.375);
    EXPECT_DOUBLE_EQ(f.trapezoidal(3), 0.34375);
    EXPECT_EQ(f.calls.size(), 5u); // 2, 1, 2 points
    EXPECT_DOUBLE_EQ(f.trapezoidal(1), 0.5); // stage 1 starts afresh
}

TEST(ZQdbFunc, RombergMatchesScipy)
{
    struct Case {
        std::string name;
        double a, b;
        std::function<double(double)> f;
        double expected;
    };
    const std::vector<Case> cases = {
        {"exp", 0, 1, [](double x) { return std::exp(x); }, std::numbers::e - 1},
        {"sin", 0, std::numbers::pi, [](double x) { return std::sin(x); }, 2.0},
        // /usr/bin/python3 -c "from scipy import integrate; import numpy as np;
        //     print(repr(integrate.quad(lambda x: x*x*np.exp(-x), 0, 2, epsabs=1e-14, epsrel=1e-14)[0]))"
        {"x^2 e^-x", 0, 2, [](double x) { return x * x * std::exp(-x); }, 0.6466471676338732},
        // ... quad(lambda x: 1/(1+x*x), 0, 3, ...)
        {"1/(1+x^2)", 0, 3, [](double x) { return 1 / (1 + x * x); }, 1.2490457723982544},
        {"reversed", 1, 0, [](double x) { return std::exp(x); }, 1 - std::numbers::e},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Func f(c.a, c.b, c.f);
        EXPECT_NEAR(f.RombergInteg(1e-10), c.expected, 1e-9 * std::fabs(c.expected));
        EXPECT_GE(f.calls.size(), 17u); // stages 1 to 5 before any acceptance
    }
}

TEST(ZQdbFunc, ConstantsAndEmptyIntervalsAreAcceptedAtStageFive)
{
    Func constant(2, 5, [](double) { return 4.0; });
    EXPECT_DOUBLE_EQ(constant.RombergInteg(1e-12), 12.0);
    EXPECT_EQ(constant.calls.size(), 17u);

    Func empty(3, 3, [](double x) { return x; });
    EXPECT_EQ(empty.RombergInteg(0.0), 0.0);
    EXPECT_EQ(empty.calls.size(), 17u);
}

TEST(ZQdbFunc, RombergFallsBackToTheFunctionsSize)
{
    // The integral of sin over a whole period is 0: no relative test can pass, the size test does.
    Func f(0, 2 * std::numbers::pi, [](double x) { return std::sin(x); });
    EXPECT_NEAR(f.RombergInteg(1e-6), 0.0, 1e-9);
}

TEST(ZQdbFuncDeathTest, RombergThatCannotConvergeEndsTheProcess)
{
    // Deterministic noise: the trapezoid estimates wander by about 1e-3 at every stage.
    Func f(0, 1, [](double x) {
        const double v = std::sin(x * 12.9898) * 43758.5453;
        return v - std::floor(v);
    });
    EXPECT_EXIT((dup2(2, 1), f.RombergInteg(1e-10)), testing::ExitedWithCode(911 & 0xff),
                "RombergInteg: Too many steps\n");
}

TEST(ZQdbFuncOfInt, GoldenSectionSearch)
{
    IntFunc narrow(-3, 0, [](int) { return 0.0; });
    EXPECT_EQ(narrow.goldenSearchMax(5), -1); // truncated toward zero
    EXPECT_TRUE(narrow.calls.empty());
    EXPECT_EQ(narrow.lo(), -3);

    // Width 2, tol 0: both ends, one step (the inner points meet), then the end check. The
    // middle point is never looked at.
    IntFunc two(0, 2, [](int i) { return -std::abs(i - 1); });
    EXPECT_EQ(two.goldenSearchMax(0), 2);
    EXPECT_EQ(two.calls, (std::vector<int>{0, 2, 2, 2}));

    for (int peak : {0, 1, 37, 62, 99, 100}) {
        SCOPED_TRACE(peak);
        IntFunc f(0, 100, [peak](int i) { return -double(i - peak) * (i - peak); });
        EXPECT_NEAR(f.goldenSearchMax(1), peak, 1); // to within the tolerance
        EXPECT_LE(f.lo(), peak);
        EXPECT_GE(f.hi(), peak);
    }
}

TEST(ZQMultiDimFunc, GridSearchOverCellCentres)
{
    GridFunc flat({ZQdbRange(0, 1)}, [](const double*) { return 1.0; });
    const double step = 0.3;
    double best = -1;
    flat.GlobalMax(&step, &best);
    ASSERT_EQ(flat.calls.size(), 4u); // 4 cells of width 0.25
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(flat.calls[k][0], 0.125 + 0.25 * k);
    EXPECT_DOUBLE_EQ(best, 0.125); // the first of equal maxima

    // Two coordinates, the first fastest; the maximum near (0.7, -2).
    GridFunc two({ZQdbRange(0, 1), ZQdbRange(-3, 3)},
                 [](const double* x) { return -std::pow(x[0] - 0.7, 2) - std::pow(x[1] + 2, 2); });
    const double steps[2] = {0.125, 1.0};
    double point[2] = {0, 0};
    two.GlobalMax(steps, point);
    EXPECT_EQ(two.calls.size(), 48u); // 8 by 6 cells
    EXPECT_DOUBLE_EQ(two.calls[1][0], 0.1875);
    EXPECT_DOUBLE_EQ(two.calls[8][1], -1.5);
    EXPECT_DOUBLE_EQ(point[0], 0.6875);
    EXPECT_DOUBLE_EQ(point[1], -2.5); // -2.5 and -1.5 tie: the first wins

    // A step that does not divide the range exactly in floating point adds a cell: 1 / 0.1 leaves
    // a remainder, so 11 cells.
    GridFunc tenth({ZQdbRange(0, 1)}, [](const double*) { return 0.0; });
    const double stepTenth = 0.1;
    double t = 0;
    tenth.GlobalMax(&stepTenth, &t);
    EXPECT_EQ(tenth.calls.size(), 11u);

    // A range of zero length is its single point.
    GridFunc zero({ZQdbRange(2, 2)}, [](const double* x) { return x[0]; });
    double z = 0;
    zero.GlobalMax(&step, &z);
    EXPECT_EQ(z, 2);

    GridFunc copy({}, [](const double*) { return 0.0; });
    copy = two;
    copy.calls.clear();
    double again[2] = {0, 0};
    copy.GlobalMax(steps, again);
    EXPECT_EQ(copy.calls.size(), 48u);
}

TEST(ZQSet, StepsThroughSelections)
{
    const ZQSet set(4);
    char flags[4] = {0, 0, 1, 1};
    std::vector<std::string> seen;
    while (set.becomNextCombo(0, flags))
        seen.push_back(
            {char('0' + flags[0]), char('0' + flags[1]), char('0' + flags[2]), char('0' + flags[3])});
    EXPECT_EQ(seen, (std::vector<std::string>{"0101", "0110", "1010", "1100"}));
    EXPECT_EQ(std::string(flags, 4), std::string("\1\1\0\0", 4));

    char none[4] = {0, 0, 0, 0};
    EXPECT_FALSE(set.becomNextCombo(0, none));
    char other[4] = {0, 2, 1, 0}; // bytes other than 0 and 1 are passed over
    EXPECT_TRUE(set.becomNextCombo(0, other));
    EXPECT_EQ(std::string(other, 4), std::string("\0\1\0\0", 4));
}

} // namespace
