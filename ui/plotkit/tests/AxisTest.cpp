// AxisTest.cpp -- label spacing and the drawing of axes on a recording device.
#include <plotkit/GraphVect.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

bool hasText(const CRecordingDC& dc, const std::string& text)
{
    return std::any_of(dc.records().begin(), dc.records().end(),
                       [&](const std::string& r) { return r.find("'" + text + "'") != std::string::npos; });
}

} // namespace

TEST(Axis, LabelIncrementAndPrecision)
{
    C2DGraphVect doc;
    const C2DAxis& axis = *doc.pGetXAxis();
    const struct {
        double min, max;
        int n;
        double inc;
        int precision;
    } cases
        [] =
            {
                {0, 1000, 10, 100, 0},    {0, 0.5, 10, 0.1, 1},  {3.2, 3.3, 10, 0.1, 1},
                {-1000, 0, 10, 100, 0},   {-0.5, 0, 10, 0.1, 1}, {-7, -3, 4, 1, 0},
                {5, 5, 10, 0.1, 1}, // equal integer bounds: once looped for ever
                {0, 3e9, 10, 1e9, 0}, // beyond int: once overflowed
                {0, 1e300, 10, 1e299, 0}, {0, 10, -3, 100, 0}, // a negative capacity counts as none
            };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + " to " + std::to_string(c.max));
        const double inc = axis.dCalcLabInc(CDblRange(c.min, c.max), c.n);
        EXPECT_NEAR(inc, c.inc, c.inc * 1e-9);
        EXPECT_EQ(axis.iGetLabPrec(inc), c.precision);
    }
    EXPECT_EQ(axis.iGetLabPrec(0.05), 1);
    EXPECT_EQ(axis.iGetLabPrec(0.04), 2);
    EXPECT_EQ(axis.iCalcMaxLabs(CRange(0, 400), 20), 10);
}

TEST(Axis, DrawsTicsLabelsAndUnits)
{
    C2DGraphVect doc;
    C2DYAxis& y = *doc.pGetYAxis();
    doc.SetAxes(CDblRange(0, 1000), CDblRange(0, 1000));
    y.vSetUnits("rfu");
    CRecordingDC dc;
    EXPECT_EQ(y.iGetWndWidth(dc, CRange(0, 20)), 0); // no room for two labels
    EXPECT_GT(y.iGetWndWidth(dc, CRange(0, 400)), 0);
    y.draw(dc, CRect(0, 0, 60, 420), CRange(10, 410));
    EXPECT_TRUE(hasText(dc, "0"));
    EXPECT_TRUE(hasText(dc, "1000"));
    EXPECT_TRUE(hasText(dc, "rfu"));
    dc.clear();
    y.vSetUnits("");
    y.draw(dc, CRect(0, 0, 60, 420), CRange(10, 410));
    EXPECT_FALSE(hasText(dc, "rfu"));

    C2DXAxis& x = *doc.pGetXAxis();
    x.vSetPrecision(2);
    dc.clear();
    // Precision 2 over a coarse increment: mid tics are labelled with one more decimal.
    x.draw(dc, CRect(0, 0, 800, 40), CRange(0, 800), CDblRange(0, 2));
    EXPECT_TRUE(hasText(dc, "1.5"));
    EXPECT_GT(x.iGetWndHeight(dc), 0);
}
