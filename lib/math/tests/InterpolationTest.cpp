// InterpolationTest.cpp -- Neville interpolation through a window of the point table.
#include <math/ZQXY.h>

#include <gtest/gtest.h>

namespace {

double quartic(double x)
{
    return 3 - 2 * x + 0.5 * x * x - 0.1 * x * x * x + 0.01 * x * x * x * x;
}

TEST(ZQXY, NevilleReproducesThePolynomialThroughItsPoints)
{
    ZQXY t(7);
    for (int i = 0; i < 7; ++i) {
        t.x(i) = i - 2; // points -2 .. 4; the window 2..6 holds x = 0 .. 4
        t.y(i) = quartic(i - 2);
    }
    for (double x : {6.0, -1.5, 0.0, 2.2, 3.9, 10.0}) {
        SCOPED_TRACE(x);
        double y = 0, dy = 0;
        t.polynomInterpolat(x, y, dy, 2, 5);
        EXPECT_NEAR(y, quartic(x), 1e-11);
    }
    double y = 0, dy = 0;
    t.polynomInterpolat(6.0, y, dy, 2, 5);
    EXPECT_NEAR(y, 0.36, 1e-12);

    double one = 0, untouched = 42;
    t.polynomInterpolat(100.0, one, untouched, 3, 1);
    EXPECT_EQ(one, quartic(1)); // point 3 holds x = 1
    EXPECT_EQ(untouched, 42);

    const ZQXY copy(t);
    EXPECT_EQ(copy.x(6), 4);
    EXPECT_EQ(copy.y(2), 3);
}

} // namespace
