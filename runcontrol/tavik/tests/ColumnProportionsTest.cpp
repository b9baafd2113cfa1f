// ColumnProportionsTest.cpp -- proportional column widths: equal shares at the first layout,
// dragged shares kept on resizing, rounding kept on the right side of the width, and the
// list's numbers playing no part.
#include <tavikcore/ColumnProportions.h>

#include <numeric>

#include <gtest/gtest.h>

namespace {

CColumnProportions columns(int count)
{
    CColumnProportions proportions(count);
    for (int i = 0; i < count; ++i)
        proportions.AddColumn();
    return proportions;
}

TEST(ColumnProportions, FirstLayoutSharesEquallyWhateverTheNumbers)
{
    for (const char* spec : {"Time\\-1\\Protocol\\0\\Run\\2", "Time\\7\\Protocol\\8\\Run\\9"}) {
        const std::vector<CColumnSpec> parsed = ParseColumnSpec(spec);
        ASSERT_EQ(parsed.size(), 3u) << spec;
        CColumnProportions proportions(3);
        for (std::size_t i = 0; i < parsed.size(); ++i)
            ASSERT_TRUE(proportions.AddColumn());
        EXPECT_EQ(proportions.Resize(301), (std::vector<int>{100, 100, 101})) << spec;
    }
    EXPECT_EQ(ParseColumnSpec("Time\\-1\\Protocol\\0\\Run\\2")[0].number, -1);
    EXPECT_EQ(ParseColumnSpec("Time\\-1\\Protocol\\0\\Run\\2")[2].title, "Run");
    EXPECT_EQ(ParseColumnSpec("Last")[0].number, 0) << "a title without its number";
}

TEST(ColumnProportions, DraggedShareSurvivesWidening)
{
    CColumnProportions proportions = columns(2);
    proportions.Resize(300);
    const int dragged[] = {100, 200};
    proportions.Track(dragged);
    const std::vector<int> widths = proportions.Resize(600);
    EXPECT_EQ(widths, (std::vector<int>{200, 400}));
    EXPECT_EQ(proportions.Resize(450), (std::vector<int>{150, 300}));
}

TEST(ColumnProportions, TinyColumnsCountAsTenAndTrackingWaitsForTheFirstLayout)
{
    CColumnProportions proportions = columns(2);
    const int early[] = {50, 250};
    proportions.Track(early);
    EXPECT_EQ(proportions.Resize(200), (std::vector<int>{100, 100})) << "nothing learnt before the layout";
    const int squeezed[] = {0, 190};
    proportions.Track(squeezed);
    EXPECT_EQ(proportions.GetTotal(), 200);
    EXPECT_EQ(proportions.Resize(400), (std::vector<int>{20, 380}));
}

TEST(ColumnProportions, RoundingStaysOnTheSideOfTheWidthItWasOn)
{
    // Columns a pixel narrower than the list stay inside it when it grows a little.
    CColumnProportions narrower = columns(1);
    narrower.Resize(200);
    const int narrow[] = {199};
    narrower.Track(narrow);
    narrower.Resize(200); // the last width is the tracked width's list
    const std::vector<int> wider = narrower.Resize(201);
    EXPECT_LE(std::accumulate(wider.begin(), wider.end(), 0), 201);

    // Columns wider than the list (a horizontal scroll bar) keep overflowing when it shrinks.
    CColumnProportions overflowing = columns(2);
    overflowing.Resize(3);
    const int wide[] = {2, 2};
    overflowing.Track(wide); // counted as 10 each: total 20 in a list 3 wide
    const std::vector<int> shrunk = overflowing.Resize(1);
    EXPECT_GT(std::accumulate(shrunk.begin(), shrunk.end(), 0), 1);
}

TEST(ColumnProportions, RefusesColumnsBeyondItsRoom)
{
    CColumnProportions proportions(2);
    EXPECT_TRUE(proportions.AddColumn());
    EXPECT_TRUE(proportions.AddColumn());
    EXPECT_FALSE(proportions.AddColumn());
    EXPECT_EQ(proportions.GetColumnCount(), 2);
    CColumnProportions none(0);
    EXPECT_TRUE(none.Resize(100).empty());
}

} // namespace

TEST(ColumnProportions, FirstSharesGiveTheFirstLayoutAndBadOnesAreRefused)
{
    CColumnProportions proportions = columns(3);
    const double zero[] = {1, 0, 1};
    proportions.SetFirstShares(zero);
    const double few[] = {2, 1};
    CColumnProportions short_ = columns(3);
    short_.SetFirstShares(few);
    EXPECT_EQ(short_.Resize(300), (std::vector<int>{100, 100, 100})) << "fewer shares than columns";
    EXPECT_EQ(proportions.Resize(300), (std::vector<int>{100, 100, 100})) << "a share of 0 is refused";
    CColumnProportions shared = columns(3);
    const double shares[] = {2, 1, 1};
    shared.SetFirstShares(shares);
    EXPECT_EQ(shared.Resize(400), (std::vector<int>{200, 100, 100}));
    EXPECT_EQ(shared.Resize(800), (std::vector<int>{400, 200, 200})) << "the shares stay";
}
