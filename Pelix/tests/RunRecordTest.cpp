// RunRecordTest.cpp -- the run record read from a request: its fields and the data name's limits.
#include <pelix/RunRecord.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Each test builds a SCAN_MSG and reads it back with ReadRunRecord, so the byte layout is checked
// as well as the values. Here the record comes from an ACQU_PARM; the name tests write straight
// into the payload at kRunNameOffset to reach lengths and bytes a normal request would not hold.
TEST(RunRecord, FieldsAreReadLittleEndianAtTheirOffsets)
{
    ACQU_PARM parm;
    parm.direction = 1;
    parm.units = 1;
    parm.esdWanted = 1;
    parm.rawWanted = 1;
    // All bits set must come back as the signed interval -1; parm.change, not parm.length, becomes
    // run.length.
    parm.length = static_cast<std::uint32_t>(-1);
    parm.change = 3;
    std::strcpy(parm.prefix, "/tmp/out/Run001");
    SCAN_MSG msg(37, parm);
    RunRecord run = ReadRunRecord(msg);
    EXPECT_TRUE(run.lengthNotNegative && run.minutes && run.sampleFiles && run.rawFile);
    EXPECT_FALSE(run.lcd || run.currentFile || run.capErrFiles);
    EXPECT_EQ(run.interval, -1);
    EXPECT_EQ(run.length, 3);
    EXPECT_TRUE(run.nameOk);
    EXPECT_EQ(run.name, "/tmp/out/Run001");

    SetRunInterval(msg, 0x7fffffff);
    EXPECT_EQ(ReadRunRecord(msg).interval, 0x7fffffff);
    // The interval takes payload bytes 28 to 31, low byte first: 0x7fffffff is stored as ff ff ff
    // 7f.
    EXPECT_EQ(msg.payload[28], 0xff);
    EXPECT_EQ(msg.payload[31], 0x7f);
}

TEST(RunRecord, TheNameMustEndInTheRecordAndFitTheTasks)
{
    struct Case {
        const char* what;
        std::size_t length; ///< characters before the terminator (972: none)
        bool ok;
    };
    // 259 characters and the terminator make 260 bytes, the most that is accepted.
    const Case cases[] = {
        {"empty", 0, true},
        {"longest kept", 259, true},
        {"one too long for the tasks", 260, false},
        {"fills the record without an end", 972, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCAN_MSG msg(37);
        std::memset(msg.payload + kRunNameOffset, 'a', c.length);
        RunRecord run = ReadRunRecord(msg);
        EXPECT_EQ(run.nameOk, c.ok);
        // A refused name comes back empty, not cut to fit.
        EXPECT_EQ(run.name, c.ok ? std::string(c.length, 'a') : std::string());
    }
}

TEST(RunRecord, ANameMustBePrintableText)
{
    struct Case {
        std::string name;
        bool ok;
    };
    const Case cases[] = {
        {"/data/Run001", true},           {"/data/L\xC3\xA4uf 7", true}, // UTF-8 letters are text
        {"/data/Run\x01", false},         {"/data/Run\t1", false},
        {"/data/Run\x7F", false},         {"/data/Run\xC2\x85", false}, // a C1 control in UTF-8
        {"/data/Run\xFF", false}, // no UTF-8
        {"/data/Run\xC3", false}, // a sequence cut short
        {"/data/Run\xC0\xAF", false}, // an overlong '/'
        {"/data/Run\xED\xA0\x80", false}, // a surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintableName(c.name), c.ok);
        SCAN_MSG msg(37);
        // No terminator is copied; the zero bytes already in the payload end the name.
        std::memcpy(msg.payload + kRunNameOffset, c.name.data(), c.name.size());
        EXPECT_EQ(ReadRunRecord(msg).nameOk, c.ok);
    }
}
