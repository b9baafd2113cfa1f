// SclNodeCommandTest.cpp -- the bytes of node commands: single form, macro-step form and PrepCap.
#include "SclTestUtil.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <vector>

using namespace scltest;

namespace {

// Both halves of a macro step as ParseSCL leaves them. They start zeroed, so a byte the parser did
// not write reads as 0, and rc starts at -1, a result that no case here expects.
struct Step {
    Half first{};
    Half second{};
    int rc = -1;
};

// Handing ParseSCL a second buffer selects the macro-step form; parse() passes null there and gets
// the single form. The command goes to the first half and its copy to the second. The null id
// means the message number is not wanted.
Step parseStep(const char* line)
{
    Step s;
    s.rc = ParseSCL(line, nullptr, s.first.data(), s.second.data());
    return s;
}

// gtest builds a new fixture object for each test, so each one starts with its own TempRoot.
class SclNodeCommand : public ::testing::Test {
protected:
    testkit::TempRoot m_root;
};

TEST_F(SclNodeCommand, AcquisitionCommands)
{
    // Offsets count from the start of the record, whose body begins at byte 16. For 100000 the
    // divisor is 1000000000 / (100000 * 400) = 25, stored as 0x00 0x19. With 39 it is 64102, just
    // under the 16-bit limit of 65535; 38 would give 65789. The PMT levels fit volts * 255 / 1100
    // rounded down: 500 gives 115 and 600 gives 139.
    expectLines({
        {"ACQCHAN 4", 0, {{0, 47, Field::LE16}, {8, 12, Field::LE16}, {16, 4}, {25, 4}}},
        // divisor 25, high byte first
        {"ACQPARM 100000 PREAMP1 EXT2 BOTH", 0, {{16, 1}, {17, 0x00}, {18, 0x19}, {19, 0}, {20, 1}, {21, 0}}},
        // 1000000000 / (39 * 400) = 64102.56: the largest divisors still fit.
        {"ACQPARM 39 EXT1 PREAMP2 CH2", 0, {{17, 64102, Field::BE16}, {19, 1}, {20, 0}, {21, 2}}},
        {"PMT 500 PMT2 600", 0, {{16, 2}, {22, 115}, {23, 139}}},
        // 1100 V is in range although its level is 255.
        {"PMT 1100 PMT2 0", 0, {{22, 255}, {23, 0}}},
        {"SCANMODE STARTLINE", 0, {{16, 3}, {24, 2}}},
    });
}

TEST_F(SclNodeCommand, HighVoltageTemperatureAndOven)
{
    // LCD sets the 32-bit word at byte 4 to 1. Surplus fractions are cut, not rounded: RT 1.5
    // stores 1, and 40.999 stores 4099 rather than 4100. RT and RUNTIME give the same code 2 at
    // byte 16. For a row with a nonzero result, expectLines also checks that the whole area is
    // still zero.
    expectLines({
        {"HV 5000",
         0,
         {{0, 45, Field::LE16}, {4, 0, Field::LE32}, {8, 4, Field::LE16}, {16, 1}, {17, 5000, Field::BE16}}},
        {"HV ON LCD", 0, {{16, 5}, {17, 0, Field::BE16}, {4, 1, Field::LE32}}},
        {"HV RUNTIME 120", 0, {{16, 2}, {17, 120, Field::BE16}}},
        {"HV VOLTSTEP 0", 0, {{16, 4}}},
        {"HV TIMESTEP 10", 0, {{16, 3}}},
        // A word that is no HV word leaves no command to send.
        {"HV 5000 FAST", 11, {}},
        // Running times are 0 or from 1 up: a fraction below 1 is no running time.
        {"HV RT 0", 0, {{16, 2}}},
        {"HV RT 0.5", 12, {}},
        {"HV RT 1.5", 0, {{17, 1, Field::BE16}}},
        {"TMPR 37.5", 0, {{0, 49, Field::LE16}, {8, 4, Field::LE16}, {16, 1}, {17, 3750, Field::BE16}}},
        // Hundredths as written, though no binary number holds 37.3 or 20.1 exactly.
        {"TMPR 37.3", 0, {{17, 3730, Field::BE16}}},
        {"TMPR 20.1", 0, {{17, 2010, Field::BE16}}},
        {"TMPR 40.999", 0, {{17, 4099, Field::BE16}}},
        {"TMPR 45.", 0, {{17, 4500, Field::BE16}}},
        {"OVEN OFF", 0, {{16, 2}, {17, 0, Field::BE16}}},
        {"OVEN ON", 0, {{17, 1, Field::BE16}}},
    });
}

TEST_F(SclNodeCommand, DacParmWritesItsHostRecord)
{
    // This host record has no node header in front: its fields start at byte 0, not at byte 16.
    int rc = -1, id = 0;
    Area a = parse("DACPARM", &rc, &id);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(id, 13);
    // DACPARM without further words is valid and yields a full set of defaults; the words tried
    // next replace single fields of it.
    const std::vector<std::uint8_t> defaults = {1, 1, 4, 0, 96, 0, 4, 0, 0, 8, 100, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin(), a.begin() + 14), defaults);

    // CDAPCDRP turns byte 0 from 1 into 12, CUROFF clears byte 1, and CHAN replaces the default 4
    // at bytes 2 and 3. 550 * 255 / 1100 is 127.5, so PMT2 is stored as 127.
    a = parse("DACPARM CDAPCDRP CUROFF CHAN 2 PMT1 1100 PMT2 550", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[0], 12);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(le16(&a[2]), 2u);
    EXPECT_EQ(a[12], 255);
    EXPECT_EQ(a[13], 127);

    // The first bad number decides, and nothing is written.
    a = parse("DACPARM PMT2 2000 PMT1 1200", &rc);
    EXPECT_EQ(rc, 6);
    // Not even the defaults may reach the area when a number is refused.
    EXPECT_EQ(a, Area{});
}

TEST_F(SclNodeCommand, InterfaceBoardCommands)
{
    // Byte 16 tells these commands apart. A long period is split: 86400 is 0x15180, so 0x5180 goes
    // to bytes 17 and 18 and the remaining 1 to byte 20. LOPRES holds its period a second time as
    // a float at byte 12. Texts are put in capitals and padded with blanks to 16 characters, or
    // cut there.
    expectLines({
        {"CATSTAGE RAISE TANK", 0, {{0, 51, Field::LE16}, {8, 24, Field::LE16}, {16, 0}, {19, 32}}},
        {"CATSTAGE LR", 0, {{16, 33}}},
        {"CATSTAGE LOWER", 0, {{16, 1}}},
        {"ANOSTAGE RAISE", 0, {{16, 2}}},
        {"RAISECAP", 0, {{16, 50}}},
        {"LOWERCAP", 0, {{16, 51}}},
        {"HIPRES ON", 0, {{16, 4}}},
        {"HIPRES OFF", 0, {{16, 5}}},
        {"LOPRES ON", 0, {{16, 6}}},
        {"LASER BLUE RUN", 0, {{16, 14}}},
        {"LASER BLUE IDLE", 0, {{16, 12}}},
        {"LASER RED OFF", 0, {{16, 11}}},
        {"LASER GREEN ON", 0, {{16, 8}}},
        {"SRVCDOOR OPEN", 0, {{16, 39}}},
        {"CHECKPR", 0, {{16, 21}}},
        {"CLAMP CLOSE", 0, {{16, 17}}},
        {"SENSOR", 0, {{16, 16}}},
        {"PRESSV", 0, {{16, 34}}},
        {"VENTP ON", 0, {{16, 35}}},
        {"PRESSUREV OFF", 0, {{16, 36}}},
        // 600.0f
        {"LOPRES 600 LCD",
         0,
         {{16, 31}, {17, 0x02}, {18, 0x58}, {20, 0}, {4, 1, Field::LE32}, {12, 0x44160000u, Field::LE32}}},
        // Counts above 16 bits put bits 16 to 23 at body byte 4.
        {"HIPRES 86400", 0, {{16, 32}, {17, 86400u & 0xFFFF, Field::BE16}, {20, 86400 >> 16}}},
        // A later number out of range leaves the period an earlier one set.
        {"LOPRES 600 99999", 0, {{16, 31}, {17, 0x02}, {18, 0x58}, {12, 0x44160000u, Field::LE32}}},
        {"TIMER DOWN 90 PRINT \"Ready\"",
         0,
         {{16, 30}, {17, 90, Field::BE16}, {20, 0}, {21, 16}, {22, "READY           "}}},
        // no PRINT, no text
        {"TIMER UP 5", 0, {{21, 32}, {22, 0}}},
        {"TIMER STOP", 0, {{21, 48}, {17, 0, Field::BE16}, {22, 0}}},
        {"LCDPRINT ANO \"a text longer than sixteen\"", 0, {{16, 28}, {21, 32}, {22, "A TEXT LONGER TH"}}},
        {"CATPRINT2 \"Hi\"", 0, {{16, 25}, {22, "HI              "}}},
        {"ANOPRINT1 \"x\"", 0, {{16, 26}}},
        {"ANOPRINT2 \"x\"", 0, {{16, 27}}},
        {"CATPRINT1 \"x\"", 0, {{16, 23}}},
        {"USER CAT TANK 30", 0, {{16, 29}, {17, 30, Field::BE16}, {19, 32}, {21, 16}}},
    });
    // The index position is a command only while the run asks for it.
    SetNeedIndexPosition(1);
    expectLines({{"SETINDEXPOS 4", 0, {{16, 54}, {21, 4}}}});
    // The request flag lives outside the fixture, so it has to be cleared by hand or it would stay
    // set for tests that run later in the same process.
    SetNeedIndexPosition(0);
}

TEST_F(SclNodeCommand, MacroStepForm)
{
    // Fields of the step's second half (the copy) are at kCopy + offset.
    constexpr std::size_t kCopy = 36;
    // In a step the body starts at byte 4 instead of 16, so the ACQPARM divisor moves from byte 17
    // to byte 5. The copy uses the same layout 36 bytes further on, with a wait word at its byte
    // 2. For HIPRES 10 and TIMER DOWN 90 that word is the period plus 3: 13 and 93.
    const LineCase cases[] = {
        // The copy has no command code.
        {"ACQPARM 100000 PREAMP1 EXT2 BOTH",
         0,
         {{0, 47, Field::LE16},
          {4, 1},
          {5, 25, Field::BE16},
          {kCopy + 0, 7, Field::LE16},
          {kCopy + 2, 2, Field::LE16},
          {kCopy + 4, 0},
          {kCopy + 5, 25, Field::BE16},
          {kCopy + 8, 1}}},
        // PMT copies nothing.
        {"PMT 500 PMT2 600", 0, {{10, 115}, {11, 139}, {kCopy + 4, 0}, {kCopy + 10, 0}}},
        {"HV 5000", 0, {{5, 5000, Field::BE16}, {kCopy + 0, 6, Field::LE16}, {kCopy + 2, 2, Field::LE16}}},
        {"OVEN ON", 0, {{kCopy + 0, 8, Field::LE16}, {kCopy + 4, 0}, {kCopy + 5, 1, Field::BE16}}},
        // Interface-board wait words: high byte first where marked, little-endian otherwise.
        {"HIPRES 10", 0, {{kCopy + 0, 12, Field::LE16}, {kCopy + 2, 0x00}, {kCopy + 3, 0x0D}}},
        {"HIPRES ON", 0, {{kCopy + 2, 3, Field::BE16}}},
        {"LASER RED ON", 0, {{kCopy + 2, 5, Field::BE16}}},
        {"CLAMP OPEN", 0, {{kCopy + 2, 13, Field::BE16}}},
        {"TIMER DOWN 90", 0, {{kCopy + 2, 93, Field::LE16}}},
        {"VENTP", 0, {{kCopy + 2, 60, Field::LE16}}},
        {"USER CAT TANK 30", 0, {{kCopy + 2, 2, Field::LE16}}},
        {"CATSTAGE RAISE TANK", 0, {{kCopy + 2, 45, Field::LE16}, {kCopy + 4, 0}, {kCopy + 7, 32}}},
        {"RAISECAP", 0, {{kCopy + 2, 0, Field::LE16}, {kCopy + 4, 50}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const Step step = parseStep(c.line);
        EXPECT_EQ(step.rc, c.rc);
        // The halves are joined into 72 bytes, the size of one step in a macro area, so that a
        // single offset can reach either half and fieldValue has the room it asks for.
        std::array<std::uint8_t, 2 * kCopy> both{};
        std::copy(step.first.begin(), step.first.end(), both.begin());
        std::copy(step.second.begin(), step.second.end(), both.begin() + kCopy);
        expectFields(both.data(), c.fields);
    }

    Step s;
    // Scan-head, filter and beam commands and host records have no step form.
    for (const char* line : {"FLTR1 POSA", "BEAM1 BLUE", "SHTR RED", "SCANSTAGE MOVE", "FOCUS HOME",
                             "NODE SCAN", "RUNLENGTH 30", "RUNINFO RUNID R PLATEID P", "DATASET \"x\" RAW 5",
                             "SCANRATE 1", "AUTOFOCUS", "DACPARM", "CAPUSE ALL", "DRYRUN STOP"}) {
        SCOPED_TRACE(line);
        s = parseStep(line);
        // A refused line must leave both halves untouched, so a caller never finds part of a
        // command in them.
        EXPECT_EQ(s.rc, 56);
        EXPECT_EQ(s.first, Half{});
        EXPECT_EQ(s.second, Half{});
    }
    // Their own check comes first.
    EXPECT_EQ(parseStep("FLTR POSA").rc, 52);
}

TEST_F(SclNodeCommand, OpticsAndNodeStatus)
{
    // The scan words store POSA as 1, POSB as 2 and DYN as 3, each device in its own byte from 17
    // to 21. SCANSHTR POSB gives 2 at byte 20 as well, although it names no beam. The WORKFLOW
    // header values 128, 29000 and 22 are the ones PrepCap writes too. STEP and LINE are stored
    // high byte first at bytes 22 and 24.
    expectLines({
        {"NODE SCAN", 0, {{0, 54, Field::LE16}, {8, 32, Field::LE16}, {16, 0}}},
        {"ECHN EPHV", 0, {{0, 46, Field::LE16}, {8, 20, Field::LE16}}},
        {"WORKFLOW RINSE",
         0,
         {{4, 128}, {6, 29000, Field::LE16}, {24, 22, Field::LE16}, {26, 5, Field::LE16}}},
        {"WORKFLOW USER", 0, {{26, 0, Field::LE16}}},
        {"BEAM1 BLUE", 0, {{0, 57, Field::LE16}, {8, 32, Field::LE16}, {16, 8}}},
        {"BEAM1 HOME", 0, {{16, 17}}},
        {"BEAM2 POSB", 0, {{0, 53, Field::LE16}, {16, 9}}},
        {"FLTR1 POSB", 0, {{0, 55, Field::LE16}, {16, 5}}},
        {"FLTR POSA FLTR1", 0, {{16, 6}}},
        {"FLTR2 POSB", 0, {{16, 7}}},
        {"SHTR POSB", 0, {{16, 11}}},
        {"SCANFLTR1 POSA", 0, {{16, 28}, {18, 1}, {19, 0}}},
        {"SCANFLTR2 DYN", 0, {{16, 29}, {19, 3}}},
        {"SCANSHTR POSB", 0, {{0, 57, Field::LE16}, {16, 27}, {17, 2}, {20, 2}}},
        {"SCANBEAM1 DYN SCANSHTR POSA", 0, {{17, 1}, {20, 3}}},
        {"SCANBEAM2 POSB", 0, {{0, 53, Field::LE16}, {21, 2}}},
        {"SCANSTAGE IDLE", 0, {{16, 19}}},
        {"FOCUS STATIC STEP 100", 0, {{16, 22}, {22, 0x00}, {23, 0x64}}},
        {"FOCUS SCAN STEP 5 LINE 10 BACK", 0, {{16, 25}, {22, 5, Field::BE16}, {24, 10, Field::BE16}}},
        {"FOCUS HOME", 0, {{16, 26}}},
        {"RAMPDAC SCAN START", 0, {{0, 53, Field::LE16}, {16, 20}}},
        {"RAMPDAC BEAM STOP", 0, {{16, 21}}},
    });
}

TEST(SclPrepCap, WritesThePrepareCapillariesMacro)
{
    // The area is filled with 0xEE so that a field PrepCap leaves unwritten cannot pass for a zero
    // it was meant to write.
    std::vector<std::uint8_t> area(kPrepCapSize, 0xEE);
    PrepCap(area.data());
    EXPECT_EQ(area[4], 128);
    EXPECT_EQ(le16(&area[6]), 29000u);
    EXPECT_EQ(le16(&area[24]), 22u);
    // A 32-byte header comes first, then 72 bytes per step: step 21 starts at 32 + 72 * 21 = 1544.
    auto step = [&](int i) { return area.data() + 32 + 72 * i; };
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        // Step 21 has no message number in its first half, yet its second half is filled like
        // those of the other steps.
        EXPECT_EQ(le16(step(i)), i == 21 ? 0u : 51u);
        EXPECT_EQ(le16(step(i) + 36), 12u);
        EXPECT_EQ(le16(step(i) + 38), 45u);
    }
    EXPECT_EQ(step(0)[4], 26);
    EXPECT_EQ(text(step(0) + 10, 16), std::string(16, ' '));
    EXPECT_EQ(step(4)[4], 1);
    EXPECT_EQ(step(5)[4], 16);
    EXPECT_EQ(step(6)[4], 3);
    EXPECT_EQ(text(step(7) + 10, 16), "To prepare caps,");
    EXPECT_EQ(text(step(8) + 10, 16), "add water tank  ");
    // Code 29 is the one USER produces in the single form, here with a period of 20, tank value 32
    // and display value 16. The word at byte 2 of this first half is 25.
    EXPECT_EQ(step(9)[4], 29);
    EXPECT_EQ(be16(step(9) + 5), 20u);
    EXPECT_EQ(step(9)[7], 32);
    EXPECT_EQ(step(9)[9], 16);
    EXPECT_EQ(le16(step(9) + 2), 25u);
    EXPECT_EQ(step(12)[7], 0);
    EXPECT_EQ(step(12)[9], 32);
    EXPECT_EQ(le16(step(12) + 2), 25u);
    // Code 30 is TIMER, and 16 at byte 9 is its DOWN form; step 19 carries 32, the UP form.
    EXPECT_EQ(step(13)[4], 30);
    EXPECT_EQ(be16(step(13) + 5), 10u);
    EXPECT_EQ(step(13)[9], 16);
    // The length is passed explicitly because the expected text includes its terminating zero,
    // which a plain literal would lose. This text ends in a zero instead of being padded with
    // blanks.
    EXPECT_EQ(text(step(13) + 10, 10), std::string("Time left\0", 10));
    EXPECT_EQ(text(step(14) + 10, 16), "Appling Low     ");
    // Code 31 is the timed LOPRES command, here with a period of 10.
    EXPECT_EQ(step(16)[4], 31);
    EXPECT_EQ(be16(step(16) + 5), 10u);
    EXPECT_EQ(step(19)[9], 32);
    EXPECT_EQ(text(step(19) + 10, 6), std::string("Time \0", 6));
    EXPECT_EQ(step(20)[4], 23);
}

} // namespace
