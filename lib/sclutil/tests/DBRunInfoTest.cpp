// DBRunInfoTest.cpp -- the run information record: layout, generated identifier, AdjustRunID.
#include <sclutil/DBRunInfo.h>
#include <sclutil/SclUtil.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// Checks the run information record through its accessors and through the bytes that write
// produces. The tests cover the identifier a new record generates, the cutting of over-long
// fields, and AdjustRunID. In the written form the plate identifier starts at byte 0 and the run
// identifier at byte 18.
TEST(DBRunInfo, NewRecordHasAnEmptyPlateAndAGeneratedRunId)
{
    DBRunInfo info;
    EXPECT_TRUE(info.plateId().empty());
    std::string machine;
    GetMachineName(&machine);
    std::string id(info.runId());
    EXPECT_EQ(id.rfind(machine.substr(0, 15) + "-", 0), 0u) << id;
    // "-YYYY-MM-DD-hh-mm-ss-" then one to four lower-case hex digits.
    std::size_t dash = id.rfind('-');
    ASSERT_NE(dash, std::string::npos);
    std::string hex = id.substr(dash + 1);
    EXPECT_GE(hex.size(), 1u);
    EXPECT_LE(hex.size(), 4u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
    // The 21 is the 19-character time stamp with a dash on either side. A 15-character machine
    // name and four hex digits give 15 + 21 + 4 = 40, exactly the field width.
    EXPECT_EQ(id.size(), std::min<std::size_t>(40, machine.substr(0, 15).size() + 21 + hex.size()));

    std::array<std::uint8_t, DBRunInfo::kSize> bytes{};
    info.write(bytes.data());
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[18]), id.size()), id);
}

TEST(DBRunInfo, RecordsMadeTogetherDifferInTheRandomPart)
{
    // 16 random bits: twenty records all alike would be a broken generator.
    DBRunInfo first;
    bool differs = false;
    for (int i = 0; i < 20 && !differs; ++i) {
        DBRunInfo next;
        differs = next.runId() != first.runId();
    }
    EXPECT_TRUE(differs);
}

TEST(DBRunInfo, FieldsAreCutAndAFullRunIdHasNoTerminator)
{
    DBRunInfo info;
    std::string forty(40, 'r');
    info.setRunId(forty + "extra");
    info.setPlateId(std::string(30, 'p'));
    EXPECT_EQ(info.runId(), forty);
    EXPECT_EQ(info.plateId(), std::string(18, 'p'));
    std::array<std::uint8_t, DBRunInfo::kSize + 1> bytes{};
    // A guard byte behind the record: 18 plate bytes and 40 run bytes end at index 57, so a
    // terminator written after a full identifier would overwrite index 58.
    bytes.back() = 0xAB;
    info.write(bytes.data());
    EXPECT_EQ(bytes[57], 'r');
    EXPECT_EQ(bytes[58], 0xAB);
}

TEST(DBRunInfo, AdjustRunIdChangesOnlyTheLastCharacter)
{
    DBRunInfo info;
    info.setRunId("LAB7-2002-06-13-10-20-30-3fa7");
    info.AdjustRunID();
    EXPECT_EQ(info.runId(), "LAB7-2002-06-13-10-20-30-3fa0");
    // The counterpart to the case above: there the final 7 became 0, here a final 9 has to
    // survive.
    info.setRunId("LAB7-2002-06-13-10-20-30-9");
    info.AdjustRunID();
    EXPECT_EQ(info.runId(), "LAB7-2002-06-13-10-20-30-9");
}

} // namespace
