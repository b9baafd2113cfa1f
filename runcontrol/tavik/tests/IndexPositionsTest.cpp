// IndexPositionsTest.cpp -- the labels of the four index positions and the next free one.
#include <tavikcore/IndexPositions.h>
#include <tavikcore/ProtocolOptions.h>

#include <sampleio/CapNaming.h>

#include <gtest/gtest.h>

TEST(IndexPositions, LabelsNameTheFirstWellOfEachQuadrant)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(2);
    CProtocolOptions options;
    options.m_csIndexOrder = "1342";
    const char* expected[] = {"(A01)  1", "3  (A02)", "4  (B02)", "(B01)  2"};
    for (int place = 0; place < 4; ++place)
        EXPECT_EQ(tavik::GetIndexPositionLabel(place, options.GetIndexAt(place)), expected[place]) << place;
    EXPECT_EQ(tavik::GetIndexPositionLabel(2, -1), "B02");
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 2) << "the index position is restored";
    CSampleioNaming::SetInstrumentType(kInstrument96);
    CSampleioNaming::SetIndexPosition(0);
}

TEST(IndexPositions, FirstFreePlaceFollowsTheIndexOrder)
{
    CProtocolOptions options;
    options.m_csIndexOrder = "1342"; // places holding positions 1, 3, 4, 2
    struct Case {
        const char* used;
        int free;
    };
    // Position 2 sits at place 3: after place 0 it is the next to run.
    const Case cases[] = {{"", 0}, {"1", 3}, {"14", 1}, {"142", 2}, {"1234", -1}, {"x9", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(tavik::FirstFreePlace(c.used, options), c.free) << c.used;
    EXPECT_TRUE(tavik::IsPlaceUsed("24", 1));
    EXPECT_FALSE(tavik::IsPlaceUsed("24", 0));
    EXPECT_FALSE(tavik::IsPlaceUsed("1234", 4));
}
