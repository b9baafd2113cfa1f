// CapNamingTest.cpp -- capillary and well names and indexes for every instrument type and pass.
#include <sampleio/CapNaming.h>

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every test starts from type 0, position 0, and leaves it so.
class CapNaming : public testing::Test {
protected:
    // The type and position are set through static calls and outlive a test object, so a value
    // left behind would change the names seen by the next test.
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
    }
};

} // namespace

TEST_F(CapNaming, InstrumentTypesGiveTheirCounts)
{
    struct Case {
        int type;
        int caps, wells, capRows, wellRows;
    };
    // Rows times columns give the counts: 8 by 12 is 96 and 16 by 24 is 384. Type 1 is the mixed
    // case, with 96 capillaries in 8 rows over 384 wells in 16.
    for (Case c :
         {Case{0, 96, 96, 8, 8}, Case{1, 96, 384, 8, 16}, Case{2, 384, 384, 16, 16}, Case{3, 96, 96, 8, 8}}) {
        CSampleioNaming::SetInstrumentType(static_cast<CInstrumentType>(c.type));
        int caps = 0, wells = 0, capRows = 0, wellRows = 0;
        EXPECT_EQ(CSampleioNaming::GetInstrumentType(&caps, &wells, &capRows, &wellRows), c.type);
        EXPECT_EQ(caps, c.caps);
        EXPECT_EQ(wells, c.wells);
        EXPECT_EQ(capRows, c.capRows);
        EXPECT_EQ(wellRows, c.wellRows);
    }
    // The loop's last type is still set, and the count pointers may be left out.
    EXPECT_EQ(CSampleioNaming::GetInstrumentType(), 3);
}

TEST_F(CapNaming, NamedPositions)
{
    struct Case {
        int type;
        int position;
        int index;
        bool capLayout;
        const char* suffix;
    };
    // Indexes run backwards, down the columns from the last one: index = last - (row + rows *
    // column), with row and column from 0. On 96 wells H11 is row 7, column 10, so 95 - (7 + 80) =
    // 8. On type 1 a pass takes every second row and column: index 0 is row 7, column 11, which
    // position 0 places at row 14, column 22, or O23, and position 2 one further each way, at P24.
    const Case cases[] = {
        {0, 0, 0, true, "H12"},  {0, 0, 95, true, "A01"},  {0, 0, 8, true, "H11"},  {0, 0, 0, false, "H12"},
        {1, 2, 95, true, "B02"}, {1, 0, 95, true, "A01"},  {1, 1, 95, true, "A02"}, {1, 3, 95, true, "B01"},
        {1, 0, 0, true, "O23"},  {1, 2, 0, true, "P24"},   {1, 0, 0, false, "P24"}, {1, 0, 383, false, "A01"},
        {2, 0, 0, true, "P24"},  {2, 0, 383, true, "A01"}, {2, 0, 16, true, "P23"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.position) + "/" +
                     std::to_string(c.index));
        CSampleioNaming::SetInstrumentType(static_cast<CInstrumentType>(c.type));
        CSampleioNaming::SetIndexPosition(c.position);
        EXPECT_EQ(CSampleioNaming::GetCapFileSuffix(c.index, c.capLayout), c.suffix);
        // The suffix must lead back to the same index, so each case checks both directions.
        EXPECT_EQ(CSampleioNaming::GetCapIndex(c.suffix, c.capLayout), c.index);
    }
}

TEST_F(CapNaming, TextsOffTheLayoutOrNotPositionsGiveMinusOne)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(2);
    EXPECT_EQ(CSampleioNaming::GetCapIndex("B02", true), 95);
    EXPECT_EQ(CSampleioNaming::GetCapIndex("A01", true), -1); // not on this pass
    // The well layout takes in the whole plate, so A01 is found whichever pass is set.
    EXPECT_EQ(CSampleioNaming::GetCapIndex("A01", false), 383);

    CSampleioNaming::SetInstrumentType(kInstrument96);
    CSampleioNaming::SetIndexPosition(0);
    // Lower case and a missing leading zero are accepted.
    EXPECT_EQ(CSampleioNaming::GetCapIndex("a1", true), CSampleioNaming::GetCapIndex("A01", true));
    // I01 and A13 lie one past the last row and column of 8 by 12. "@" is the character just
    // before "A", and 0xC1 is "A" with its top bit set. The literal is split there because the hex
    // escape would otherwise take in the digits after it.
    for (const char* text : {"1A", "A0", "", "A-3", "I01", "A13", "Z99", "@01",
                             "\xC1"
                             "01"})
        EXPECT_EQ(CSampleioNaming::GetCapIndex(text, true), -1) << text;
    EXPECT_EQ(CSampleioNaming::GetCapIndex(nullptr, true), -1);

    char letter = 0;
    int number = 0;
    CSampleioNaming::GetCapSuffixParts("C07x", &letter, &number);
    EXPECT_EQ(letter, 'C');
    EXPECT_EQ(number, 7);
    // A number too large for an int stops at the largest int instead of wrapping.
    CSampleioNaming::GetCapSuffixParts("D99999999999", &letter, &number);
    EXPECT_EQ(number, 2147483647);
}

TEST_F(CapNaming, EveryCapillaryMapsToItsWellAndBack)
{
    // Index positions apply on type 1, whose four passes together cover every well once.
    struct Run {
        CInstrumentType type;
        std::vector<int> positions;
    };
    for (const Run& run :
         {Run{kInstrument96, {0}}, Run{kInstrument96On384, {0, 1, 2, 3}}, Run{kInstrument384, {0}}}) {
        CSampleioNaming::SetInstrumentType(run.type);
        int caps = 0, wells = 0;
        CSampleioNaming::GetInstrumentType(&caps, &wells);
        // Counts the hits per well over the passes of a type. On type 1, 4 passes of 96 make 384
        // hits, so a 1 everywhere means no well is shared and none is missed.
        std::vector<int> seenWells(static_cast<std::size_t>(wells), 0);
        for (int position : run.positions) {
            CSampleioNaming::SetIndexPosition(position);
            for (int cap = 0; cap < caps; ++cap) {
                SCOPED_TRACE(std::to_string(run.type) + "/" + std::to_string(position) + "/" +
                             std::to_string(cap));
                std::string suffix = CSampleioNaming::GetCapFileSuffix(cap, true);
                ASSERT_EQ(CSampleioNaming::GetCapIndex(suffix.c_str(), true), cap);
                // -5 is neither an index nor the -1 of a failed lookup, so an output left
                // unwritten shows up.
                int well = -5, back = -5;
                // The last argument gives the direction: 0 fills the well from the capillary, 1
                // the capillary from the well.
                CSampleioNaming::MapCapIndex(well, cap, 0);
                ASSERT_GE(well, 0);
                EXPECT_EQ(CSampleioNaming::GetCapFileSuffix(well, false), suffix);
                CSampleioNaming::MapCapIndex(well, back, 1);
                EXPECT_EQ(back, cap);
                int row = -1, column = -1;
                // Row and column must lead back to the capillary under both values of the last
                // flag, so the two calls have to agree on it.
                CSampleioNaming::GetCapOffsets(cap, &row, &column, true, false);
                EXPECT_EQ(CSampleioNaming::GetCapIndex(row, column, true, false), cap);
                CSampleioNaming::GetCapOffsets(cap, &row, &column, true, true);
                EXPECT_EQ(CSampleioNaming::GetCapIndex(row, column, true, true), cap);
                ++seenWells[static_cast<std::size_t>(well)];
            }
        }
        for (int w = 0; w < wells; ++w)
            EXPECT_EQ(seenWells[static_cast<std::size_t>(w)], 1) << run.type << " well " << w;
    }
}

TEST_F(CapNaming, MapLeavesOutputsForWellsOffThePassAndIndexesOutsideTheMap)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(1);
    // 7 is a mark: it tells an output set to -1 from one left alone. A well on the plate but off
    // the pass gives -1, while an index outside the map, such as 384, changes nothing.
    int cap = 7;
    int well = CSampleioNaming::GetCapIndex("A01", false);
    CSampleioNaming::MapCapIndex(well, cap, 1);
    EXPECT_EQ(cap, -1); // A01 is not run on the A02 pass
    well = 384;
    cap = 7;
    CSampleioNaming::MapCapIndex(well, cap, 1);
    EXPECT_EQ(cap, 7);
    // 96 is one past the last capillary; together with -1 below it tests both ends of the range.
    cap = 96;
    well = 11;
    CSampleioNaming::MapCapIndex(well, cap, 0);
    EXPECT_EQ(well, 11);
    cap = -1;
    CSampleioNaming::MapCapIndex(well, cap, 0);
    EXPECT_EQ(well, 11);
}

TEST_F(CapNaming, FixedTexts)
{
    // The same characters as string 3007 of the error table.
    EXPECT_EQ(CSampleioNaming::GetWrongNonSpaceCharacters(), "\\/:*?\"<>|,;");
    EXPECT_EQ(CSampleioNaming::GetCapFileExtension(), ".rsd");
    EXPECT_TRUE(CSampleioNaming::IsNotUsedCapillary("not used"));
    EXPECT_TRUE(CSampleioNaming::IsNotUsedCapillary("NOT USED"));
    EXPECT_FALSE(CSampleioNaming::IsNotUsedCapillary("NOT_USED"));
    EXPECT_FALSE(CSampleioNaming::IsNotUsedCapillary(nullptr));
}

TEST_F(CapNaming, WellIdUsageMakesNamesUnique)
{
    std::vector<std::string> names(96);
    // Starting from -1 shows that entries for empty names are written too, as 0.
    std::vector<int> usage(96, -1);
    names[95] = "Sample 1"; // A01
    names[94] = "sample_1"; // B01
    names[10] = "Other";
    names[11] = "NOT USED";
    names[12] = "not used";
    // "Sample 1" and "sample_1" count as the same name, so case and the choice of blank or
    // underscore make no difference. The two unused entries match as well but stay at 0.
    CSampleioNaming::CalcWellIDUsage(96, names.data(), usage.data());
    EXPECT_EQ(usage[95], 1);
    EXPECT_EQ(usage[94], 1);
    EXPECT_EQ(usage[10], 0);
    EXPECT_EQ(usage[11], 0);
    EXPECT_EQ(usage[12], 0);
    EXPECT_EQ(usage[0], 0); // empty names never count
    EXPECT_EQ(names[95], "Sample 1");

    // X at A01, X at B01, XA01 elsewhere: round one gives XA01, XB01, XA01; round two appends
    // again to the first and third.
    std::vector<std::string> three(96);
    std::vector<int> u3(96, -1);
    three[95] = "X";
    three[94] = "X";
    three[50] = "XA01";
    CSampleioNaming::CalcWellIDUsage(96, three.data(), u3.data());
    // The usage is the number of times the well is appended: X at A01 becomes XA01, meets the name
    // at index 50, and becomes XA01A01.
    EXPECT_EQ(u3[95], 2);
    EXPECT_EQ(u3[94], 1);
    EXPECT_EQ(u3[50], 1);
}

TEST_F(CapNaming, FilePathsAndDefaultPrefixes)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(2);
    auto prefixes = CSampleioNaming::DefaultFilePrefixes();
    ASSERT_EQ(prefixes.size(), 96u);
    EXPECT_EQ(prefixes[95], "B02");
    EXPECT_EQ(prefixes[0], "P24");
    // The usage says how often the suffix is added: once gives Sample_1B02, twice gives XA01A01,
    // and 0 leaves the name alone. A folder with a trailing separator gets no second one.
    EXPECT_EQ(CSampleioNaming::ComposeCapFilePath("/runs/r1", "Sample_1", 95, 1, true, ".rsd"),
              "/runs/r1/Sample_1B02.rsd");
    EXPECT_EQ(CSampleioNaming::ComposeCapFilePath("/runs/r1/", "X", 383, 2, false, ".ESD"),
              "/runs/r1/XA01A01.ESD");
    EXPECT_EQ(CSampleioNaming::ComposeCapFilePath("/runs/r1", "B02", 95, 0, true, ".rsd"),
              "/runs/r1/B02.rsd");
}
