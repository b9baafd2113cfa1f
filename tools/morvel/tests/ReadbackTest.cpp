// ReadbackTest.cpp -- the readback bar's texts and alarm colours from host records.
#include <morvel/HostRecord.h>
#include <morvel/Readback.h>

#include <sclutil/Scl.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace morvel;

namespace {

// The values index the result of ReadbackTexts, so their order must match the order in which it
// returns the fields.
enum Field { kTmpr, kAno, kClamp, kCat, kTank, kHv, kPmt1, kPmt2, kLaser, kOven, kHiPres, kLoPres };

HOST_STATUS record(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    HOST_STATUS r;
    for (auto [at, value] : bytes)
        r.bytes[at] = value;
    return r;
}

} // namespace

TEST(Readback, FieldsFromRecordBytes)
{
    struct Case {
        HOST_STATUS r;
        int field;
        const char* text;
        bool alarm;
    };
    // Two-byte readings are high byte first: 0x09, 0xC4 is 2500, shown as 25.0, and 0x27, 0x10 is
    // 10000 volts. A PMT byte scales 0 to 255 onto 0 to 1100 V, so 93 gives 93 * 1100 / 255 =
    // 401.2. Byte 780 feeds both the AnoStage and the Clamp text. An "Error" text raises no alarm
    // here; pressure readings do.
    const Case cases[] = {
        {record({{788, 210}}), kHiPres, "Hi Pres 1001 Psi", false},
        {record({{788, 230}}), kHiPres, "Hi Pres 1097 Psi", true},
        {record({{788, 199}}), kHiPres, "Hi Pres 949 Psi", true},
        {record({{659, 255}}), kPmt1, "PMT1 1100.0 V", false},
        {record({{659, 0}}), kPmt1, "PMT1  0.0 V", false},
        {record({{660, 93}}), kPmt2, "PMT2  401.2 V", false},
        {record({{780, 0x2A}}), kAno, "AnoStage Lowered", false},
        {record({{780, 0x2A}}), kClamp, "Clamp Opened", false},
        {record({{780, 0x04}}), kAno, "AnoStage Raised", false},
        {record({{780, 0x04}}), kClamp, "Clamp Locked", false},
        {record({{780, 0x2C}}), kClamp, "Clamp Error", false},
        {record({{780, 0x20}}), kAno, "AnoStage Error", false},
        {record({{779, 0x61}}), kTank, "Tank Type Unknown", false},
        {record({{779, 0x21}}), kTank, "Tank Type Tank", false},
        {record({{779, 0x01}}), kCat, "CatStage Lower", false},
        {record({{779, 0x00}}), kCat, "CatStage Error", false},
        {record({{840, 0x09}, {841, 0xC4}}), kTmpr, "Tmpr 25.0 oC", false},
        {record({{731, 0x27}, {732, 0x10}}), kHv, "Hi Volt 10000 V", false},
        {record({}), kHv, "Hi Volt 0.0 V", false},
        {record({{785, 0x1A}}), kLaser, "Laser Run", false},
        {record({{785, 0x0A}}), kLaser, "Laser Idle", false},
        {record({{785, 0x06}}), kLaser, "Laser Off", false},
        {record({{785, 0x02}}), kLaser, "Laser N/A", false},
        {record({{836, 0x08}}), kOven, "Oven Off", false},
        {record({}), kOven, "Oven On", false},
        {record({{784, 0x20}}), kLoPres, "Lo Pres Low", true},
        {record({}), kLoPres, "Lo Pres Normal", false},
    };
    for (const Case& c : cases) {
        auto fields = ReadbackTexts(c.r);
        EXPECT_EQ(fields[c.field].text, c.text) << "field " << c.field;
        EXPECT_EQ(fields[c.field].alarm, c.alarm) << c.text;
    }
}

TEST(Readback, IndexLineFollowsTheTitleAndTellsTheParser)
{
    HOST_STATUS r = record({{779, 2}, {790, 0}});
    std::memcpy(r.bytes + host::kTitle, "AB1", 3);
    EXPECT_EQ(ReadbackTexts(r)[kCat].text, "CatStage Raised\nIndex: N/A");
    // Takes no record, so it reflects the latest ReadbackTexts call and has to be read after it.
    EXPECT_EQ(GetNeedIndexPosition(), 1);
    r.bytes[790] = 3;
    EXPECT_EQ(ReadbackTexts(r)[kCat].text, "CatStage Raised\nIndex: 3");
    // Byte 790 still holds 3, so the title's third character alone makes the index line go away.
    r.bytes[host::kTitle + 2] = '2';
    EXPECT_EQ(ReadbackTexts(r)[kCat].text, "CatStage Raised");
    EXPECT_EQ(GetNeedIndexPosition(), 0);
}

TEST(Readback, HostBarTextsStopAtTheirFieldsEnd)
{
    HOST_STATUS r;
    std::memset(r.bytes, 'x', 60 + 128); // neither text terminated: each is cut at its field
    // Ten bytes are the nine letters and the terminating zero, so the host text now ends before
    // the remaining fill, while the instrument text still has no terminator and is cut at 60.
    std::memcpy(r.bytes + host::kHostText, "Host Idle", 10);
    HostBarTexts texts = HostBarTextsOf(r);
    EXPECT_EQ(texts.host, "Host Idle");
    EXPECT_EQ(texts.instrument, std::string(60, 'x'));
}
