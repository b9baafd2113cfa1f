// SclNodeCommandTest.cpp -- the bytes of node commands: single form, macro-step form and PrepCap.
#include "SclTestUtil.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <vector>

using namespace scltest;

namespace {

struct Step {
    Half first{};
    Half second{};
    int rc = -1;
};

Step parseStep(const char* line)
{
    Step s;
    s.rc = ParseSCL(line, nullptr, s.first.data(), s.second.data());
    return s;
}

class SclNodeCommand : public ::testing::Test {
protected:
    testkit::TempRoot m_root;
};

TEST_F(SclNodeCommand, AcquisitionCommands)
{
    int rc = -1;
    Area a = parse("ACQCHAN 4", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le16(&a[0]), 47u);
    EXPECT_EQ(le16(&a[8]), 12u);
    EXPECT_EQ(a[16], 4);
    EXPECT_EQ(a[25], 4);

    a = parse("ACQPARM 100000 PREAMP1 EXT2 BOTH", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 1);
    EXPECT_EQ(a[17], 0x00); // divisor 25, high byte first
    EXPECT_EQ(a[18], 0x19);
    EXPECT_EQ(a[19], 0);
    EXPECT_EQ(a[20], 1);
    EXPECT_EQ(a[21], 0);

    // 1000000000 / (39 * 400) = 64102.56: the largest divisors still fit.
    a = parse("ACQPARM 39 EXT1 PREAMP2 CH2", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(be16(&a[17]), 64102u);
    EXPECT_EQ(a[19], 1);
    EXPECT_EQ(a[20], 0);
    EXPECT_EQ(a[21], 2);

    a = parse("PMT 500 PMT2 600", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 2);
    EXPECT_EQ(a[22], 115);
    EXPECT_EQ(a[23], 139);
    // 1100 V is in range although its level is 255.
    a = parse("PMT 1100 PMT2 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[22], 255);
    EXPECT_EQ(a[23], 0);

    a = parse("SCANMODE STARTLINE", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 3);
    EXPECT_EQ(a[24], 2);
}

TEST_F(SclNodeCommand, HighVoltageTemperatureAndOven)
{
    int rc = -1;
    Area a = parse("HV 5000", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le16(&a[0]), 45u);
    EXPECT_EQ(le32(&a[4]), 0u);
    EXPECT_EQ(le16(&a[8]), 4u);
    EXPECT_EQ(a[16], 1);
    EXPECT_EQ(be16(&a[17]), 5000u);

    a = parse("HV ON LCD", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 5);
    EXPECT_EQ(be16(&a[17]), 0u);
    EXPECT_EQ(le32(&a[4]), 1u);

    a = parse("HV RUNTIME 120", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 2);
    EXPECT_EQ(be16(&a[17]), 120u);
    a = parse("HV VOLTSTEP 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 4);
    a = parse("HV TIMESTEP 10", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 3);
    // A word that is no HV word leaves no command to send.
    parse("HV 5000 FAST", &rc);
    EXPECT_EQ(rc, 11);
    // Running times are 0 or from 1 up: a fraction below 1 is no running time.
    a = parse("HV RT 0", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 2);
    parse("HV RT 0.5", &rc);
    EXPECT_EQ(rc, 12);
    a = parse("HV RT 1.5", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(be16(&a[17]), 1u);

    a = parse("TMPR 37.5", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le16(&a[0]), 49u);
    EXPECT_EQ(le16(&a[8]), 4u);
    EXPECT_EQ(a[16], 1);
    EXPECT_EQ(be16(&a[17]), 3750u);

    a = parse("OVEN OFF", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 2);
    EXPECT_EQ(be16(&a[17]), 0u);
    a = parse("OVEN ON", &rc);
    EXPECT_EQ(be16(&a[17]), 1u);
}

TEST_F(SclNodeCommand, DacParmWritesItsHostRecord)
{
    int rc = -1, id = 0;
    Area a = parse("DACPARM", &rc, &id);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(id, 13);
    const std::vector<std::uint8_t> defaults = {1, 1, 4, 0, 96, 0, 4, 0, 0, 8, 100, 0, 0, 0};
    EXPECT_EQ(std::vector<std::uint8_t>(a.begin(), a.begin() + 14), defaults);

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
    EXPECT_EQ(a, Area{});
}

TEST_F(SclNodeCommand, InterfaceBoardCommands)
{
    int rc = -1;
    Area a = parse("CATSTAGE RAISE TANK", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le16(&a[0]), 51u);
    EXPECT_EQ(le16(&a[8]), 24u);
    EXPECT_EQ(a[16], 0);
    EXPECT_EQ(a[19], 32);
    EXPECT_EQ(parse("CATSTAGE LR")[16], 33);
    EXPECT_EQ(parse("CATSTAGE LOWER")[16], 1);
    EXPECT_EQ(parse("ANOSTAGE RAISE")[16], 2);
    EXPECT_EQ(parse("RAISECAP")[16], 50);
    EXPECT_EQ(parse("LOWERCAP")[16], 51);
    EXPECT_EQ(parse("HIPRES ON")[16], 4);
    EXPECT_EQ(parse("HIPRES OFF")[16], 5);
    EXPECT_EQ(parse("LOPRES ON")[16], 6);
    EXPECT_EQ(parse("LASER BLUE RUN")[16], 14);
    EXPECT_EQ(parse("LASER BLUE IDLE")[16], 12);
    EXPECT_EQ(parse("LASER RED OFF")[16], 11);
    EXPECT_EQ(parse("LASER GREEN ON")[16], 8);
    EXPECT_EQ(parse("SRVCDOOR OPEN")[16], 39);
    EXPECT_EQ(parse("CHECKPR")[16], 21);
    EXPECT_EQ(parse("CLAMP CLOSE")[16], 17);
    EXPECT_EQ(parse("SENSOR")[16], 16);
    EXPECT_EQ(parse("PRESSV")[16], 34);
    EXPECT_EQ(parse("VENTP ON")[16], 35);
    EXPECT_EQ(parse("PRESSUREV OFF")[16], 36);

    a = parse("LOPRES 600 LCD", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 31);
    EXPECT_EQ(a[17], 0x02);
    EXPECT_EQ(a[18], 0x58);
    EXPECT_EQ(a[20], 0);
    EXPECT_EQ(le32(&a[4]), 1u);
    EXPECT_EQ(le32(&a[12]), 0x44160000u); // 600.0f

    // Counts above 16 bits put bits 16 to 23 at body byte 4.
    a = parse("HIPRES 86400", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 32);
    EXPECT_EQ(be16(&a[17]), 86400u & 0xFFFF);
    EXPECT_EQ(a[20], 86400 >> 16);

    a = parse("TIMER DOWN 90 PRINT \"Ready\"", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 30);
    EXPECT_EQ(be16(&a[17]), 90u);
    EXPECT_EQ(a[20], 0);
    EXPECT_EQ(a[21], 16);
    EXPECT_EQ(text(&a[22], 16), "READY           ");

    a = parse("TIMER UP 5", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[21], 32);
    EXPECT_EQ(a[22], 0); // no PRINT, no text

    a = parse("TIMER STOP", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[21], 48);
    EXPECT_EQ(be16(&a[17]), 0u);
    EXPECT_EQ(a[22], 0);

    a = parse("LCDPRINT ANO \"a text longer than sixteen\"", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 28);
    EXPECT_EQ(a[21], 32);
    EXPECT_EQ(text(&a[22], 16), "A TEXT LONGER TH");

    a = parse("CATPRINT2 \"Hi\"", &rc);
    EXPECT_EQ(a[16], 25);
    EXPECT_EQ(text(&a[22], 16), "HI              ");
    EXPECT_EQ(parse("ANOPRINT1 \"x\"")[16], 26);
    EXPECT_EQ(parse("ANOPRINT2 \"x\"")[16], 27);
    EXPECT_EQ(parse("CATPRINT1 \"x\"")[16], 23);

    a = parse("USER CAT TANK 30", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 29);
    EXPECT_EQ(be16(&a[17]), 30u);
    EXPECT_EQ(a[19], 32);
    EXPECT_EQ(a[21], 16);

    SetNeedIndexPosition(1);
    a = parse("SETINDEXPOS 4", &rc);
    EXPECT_EQ(a[16], 54);
    EXPECT_EQ(a[21], 4);
    SetNeedIndexPosition(0);
}

TEST_F(SclNodeCommand, MacroStepForm)
{
    Step s = parseStep("ACQPARM 100000 PREAMP1 EXT2 BOTH");
    EXPECT_EQ(s.rc, 0);
    EXPECT_EQ(le16(&s.first[0]), 47u);
    EXPECT_EQ(s.first[4], 1);
    EXPECT_EQ(be16(&s.first[5]), 25u);
    EXPECT_EQ(le16(&s.second[0]), 7u);
    EXPECT_EQ(le16(&s.second[2]), 2u);
    EXPECT_EQ(s.second[4], 0); // the copy has no command code
    EXPECT_EQ(be16(&s.second[5]), 25u);
    EXPECT_EQ(s.second[8], 1);

    s = parseStep("PMT 500 PMT2 600");
    EXPECT_EQ(s.first[10], 115);
    EXPECT_EQ(s.first[11], 139);
    EXPECT_EQ(s.second[4], 0);
    EXPECT_EQ(s.second[10], 0); // PMT copies nothing

    s = parseStep("HV 5000");
    EXPECT_EQ(be16(&s.first[5]), 5000u);
    EXPECT_EQ(le16(&s.second[0]), 6u);
    EXPECT_EQ(le16(&s.second[2]), 2u);

    s = parseStep("OVEN ON");
    EXPECT_EQ(le16(&s.second[0]), 8u);
    EXPECT_EQ(s.second[4], 0);
    EXPECT_EQ(be16(&s.second[5]), 1u);

    // Interface-board wait words: high byte first where marked, little-endian otherwise.
    s = parseStep("HIPRES 10");
    EXPECT_EQ(le16(&s.second[0]), 12u);
    EXPECT_EQ(s.second[2], 0x00);
    EXPECT_EQ(s.second[3], 0x0D);
    s = parseStep("HIPRES ON");
    EXPECT_EQ(be16(&s.second[2]), 3u);
    s = parseStep("LASER RED ON");
    EXPECT_EQ(be16(&s.second[2]), 5u);
    s = parseStep("CLAMP OPEN");
    EXPECT_EQ(be16(&s.second[2]), 13u);
    s = parseStep("TIMER DOWN 90");
    EXPECT_EQ(le16(&s.second[2]), 93u);
    s = parseStep("VENTP");
    EXPECT_EQ(le16(&s.second[2]), 60u);
    s = parseStep("USER CAT TANK 30");
    EXPECT_EQ(le16(&s.second[2]), 2u);
    s = parseStep("CATSTAGE RAISE TANK");
    EXPECT_EQ(le16(&s.second[2]), 45u);
    EXPECT_EQ(s.second[4], 0);
    EXPECT_EQ(s.second[7], 32);
    s = parseStep("RAISECAP");
    EXPECT_EQ(le16(&s.second[2]), 0u);
    EXPECT_EQ(s.second[4], 50);

    // Scan-head, filter and beam commands and host records have no step form.
    for (const char* line : {"FLTR1 POSA", "BEAM1 BLUE", "SHTR RED", "SCANSTAGE MOVE", "FOCUS HOME",
                             "NODE SCAN", "RUNLENGTH 30", "RUNINFO RUNID R PLATEID P", "DATASET \"x\" RAW 5",
                             "SCANRATE 1", "AUTOFOCUS", "DACPARM", "CAPUSE ALL", "DRYRUN STOP"}) {
        SCOPED_TRACE(line);
        s = parseStep(line);
        EXPECT_EQ(s.rc, 56);
        EXPECT_EQ(s.first, Half{});
        EXPECT_EQ(s.second, Half{});
    }
    // Their own check comes first.
    EXPECT_EQ(parseStep("FLTR POSA").rc, 52);
}

TEST_F(SclNodeCommand, OpticsAndNodeStatus)
{
    int rc = -1;
    Area a = parse("NODE SCAN", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(le16(&a[0]), 54u);
    EXPECT_EQ(le16(&a[8]), 32u);
    EXPECT_EQ(a[16], 0);
    a = parse("ECHN EPHV");
    EXPECT_EQ(le16(&a[0]), 46u);
    EXPECT_EQ(le16(&a[8]), 20u);

    a = parse("WORKFLOW RINSE", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[4], 128);
    EXPECT_EQ(le16(&a[6]), 29000u);
    EXPECT_EQ(le16(&a[24]), 22u);
    EXPECT_EQ(le16(&a[26]), 5u);
    EXPECT_EQ(le16(&parse("WORKFLOW USER")[26]), 0u);

    a = parse("BEAM1 BLUE");
    EXPECT_EQ(le16(&a[0]), 57u);
    EXPECT_EQ(le16(&a[8]), 32u);
    EXPECT_EQ(a[16], 8);
    EXPECT_EQ(parse("BEAM1 HOME")[16], 17);
    a = parse("BEAM2 POSB");
    EXPECT_EQ(le16(&a[0]), 53u);
    EXPECT_EQ(a[16], 9);

    a = parse("FLTR1 POSB");
    EXPECT_EQ(le16(&a[0]), 55u);
    EXPECT_EQ(a[16], 5);
    EXPECT_EQ(parse("FLTR POSA FLTR1")[16], 6);
    EXPECT_EQ(parse("FLTR2 POSB")[16], 7);

    EXPECT_EQ(parse("SHTR POSB")[16], 11);

    a = parse("SCANFLTR1 POSA");
    EXPECT_EQ(a[16], 28);
    EXPECT_EQ(a[18], 1);
    EXPECT_EQ(a[19], 0);
    a = parse("SCANFLTR2 DYN");
    EXPECT_EQ(a[16], 29);
    EXPECT_EQ(a[19], 3);

    a = parse("SCANSHTR POSB");
    EXPECT_EQ(le16(&a[0]), 57u);
    EXPECT_EQ(a[16], 27);
    EXPECT_EQ(a[17], 2);
    EXPECT_EQ(a[20], 2);
    a = parse("SCANBEAM1 DYN SCANSHTR POSA");
    EXPECT_EQ(a[17], 1);
    EXPECT_EQ(a[20], 3);

    a = parse("SCANBEAM2 POSB");
    EXPECT_EQ(le16(&a[0]), 53u);
    EXPECT_EQ(a[21], 2);

    EXPECT_EQ(parse("SCANSTAGE IDLE")[16], 19);

    a = parse("FOCUS STATIC STEP 100", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 22);
    EXPECT_EQ(a[22], 0x00);
    EXPECT_EQ(a[23], 0x64);
    a = parse("FOCUS SCAN STEP 5 LINE 10 BACK", &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(a[16], 25);
    EXPECT_EQ(be16(&a[22]), 5u);
    EXPECT_EQ(be16(&a[24]), 10u);
    EXPECT_EQ(parse("FOCUS HOME")[16], 26);

    a = parse("RAMPDAC SCAN START");
    EXPECT_EQ(le16(&a[0]), 53u);
    EXPECT_EQ(a[16], 20);
    EXPECT_EQ(parse("RAMPDAC BEAM STOP")[16], 21);
}

TEST(SclPrepCap, WritesThePrepareCapillariesMacro)
{
    std::vector<std::uint8_t> area(kPrepCapSize, 0xEE);
    PrepCap(area.data());
    EXPECT_EQ(area[4], 128);
    EXPECT_EQ(le16(&area[6]), 29000u);
    EXPECT_EQ(le16(&area[24]), 22u);
    auto step = [&](int i) { return area.data() + 32 + 72 * i; };
    for (int i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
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
    EXPECT_EQ(step(9)[4], 29);
    EXPECT_EQ(be16(step(9) + 5), 20u);
    EXPECT_EQ(step(9)[7], 32);
    EXPECT_EQ(step(9)[9], 16);
    EXPECT_EQ(le16(step(9) + 2), 25u);
    EXPECT_EQ(step(12)[7], 0);
    EXPECT_EQ(step(12)[9], 32);
    EXPECT_EQ(le16(step(12) + 2), 25u);
    EXPECT_EQ(step(13)[4], 30);
    EXPECT_EQ(be16(step(13) + 5), 10u);
    EXPECT_EQ(step(13)[9], 16);
    EXPECT_EQ(text(step(13) + 10, 10), std::string("Time left\0", 10));
    EXPECT_EQ(text(step(14) + 10, 16), "Appling Low     ");
    EXPECT_EQ(step(16)[4], 31);
    EXPECT_EQ(be16(step(16) + 5), 10u);
    EXPECT_EQ(step(19)[9], 32);
    EXPECT_EQ(text(step(19) + 10, 6), std::string("Time \0", 6));
    EXPECT_EQ(step(20)[4], 23);
}

} // namespace
