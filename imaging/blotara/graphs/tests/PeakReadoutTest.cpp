// PeakReadoutTest.cpp -- the review pane's texts of one peak.
#include <graphs/PeakReadout.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The input for one CPeak. Here `end` is one past the last pixel, as the readout shows: an end of
// 21 is displayed as 20.
struct PeakSpec {
    double area;
    int start, end, apex;
    unsigned long separation;
};

// A peak list over `specs`; the peaks live as long as `owned`.
CPeakList peakList(const std::vector<PeakSpec>& specs, std::vector<std::unique_ptr<CPeak>>& owned)
{
    // The list takes raw pointers. Moving the unique_ptr into `owned` afterwards does not move the
    // peak itself, so the pointer in the list stays good.
    CPeakList list;
    for (const PeakSpec& s : specs) {
        auto peak = std::make_unique<CPeak>();
        peak->vSetArea(s.area);
        peak->vSetHeight(s.area / 2);
        peak->vSetStart(s.start);
        peak->vSetEnd(s.end);
        peak->vSetApex(s.apex);
        peak->vSetSeparation(s.separation);
        list.Add(peak.get());
        owned.push_back(std::move(peak));
    }
    return list;
}

TEST(PeakReadout, TextsOfOnePeak)
{
    std::vector<std::unique_ptr<CPeak>> owned;
    // The areas add up to 4, so an area of 2 reads as 50.000 percent and an area of 1 as 25.000.
    // The separation values 0, 1 and 3 give VV, BV and BB. Heights are half the area, hence 1.000
    // for the last peak.
    const CPeakList peaks = peakList({{1, 0, 5, 2, 0}, {1, 5, 10, 7, 1}, {2, 10, 21, 15, 3}}, owned);
    struct Case {
        int index;
        const char *peak, *start, *end, *area, *percent, *separation;
    };
    const Case cases[] = {{2, "3", "Pixel: 10", "Pixel: 20", "2.000", "50.000", "BB"},
                          {0, "1", "Pixel: 0", "Pixel: 4", "1.000", "25.000", "VV"},
                          {1, "2", "Pixel: 5", "Pixel: 9", "1.000", "25.000", "BV"},
                          {9, "3", "Pixel: 10", "Pixel: 20", "2.000", "50.000", "BB"}, // clamped
                          {-4, "1", "Pixel: 0", "Pixel: 4", "1.000", "25.000", "VV"}};
    for (const Case& c : cases) {
        const blotara::PeakReadout r = blotara::peakReadout(peaks, c.index);
        SCOPED_TRACE(c.index);
        EXPECT_EQ(r.peak, c.peak);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.end, c.end);
        EXPECT_EQ(r.area, c.area);
        EXPECT_EQ(r.percent, c.percent);
        EXPECT_EQ(r.separation, c.separation);
    }
    EXPECT_EQ(blotara::peakReadout(peaks, 2).apex, "Pixel: 15");
    EXPECT_EQ(blotara::peakReadout(peaks, 2).height, "1.000");
}

// An empty list has no index to clamp to, so its texts stay empty. When the areas sum to zero, the
// percentage must read 0.000 and not the result of dividing zero by zero.
TEST(PeakReadout, NoPeaksAndAZeroTotal)
{
    const blotara::PeakReadout none = blotara::peakReadout(CPeakList(), 0);
    EXPECT_TRUE(none.peak.empty() && none.area.empty() && none.percent.empty() && none.separation.empty());
    std::vector<std::unique_ptr<CPeak>> owned;
    const CPeakList zero = peakList({{0, 0, 3, 1, 0}, {0, 3, 6, 4, 0}}, owned);
    EXPECT_EQ(blotara::peakReadout(zero, 1).percent, "0.000");
}

} // namespace
