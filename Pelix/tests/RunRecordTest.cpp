// RunRecordTest.cpp -- the run record read from a request: its fields and the data name's limits.
#include <pelix/RunRecord.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(RunRecord, FieldsAreReadLittleEndianAtTheirOffsets)
{
    ACQU_PARM parm;
    parm.direction = 1;
    parm.units = 1;
    parm.esdWanted = 1;
    parm.rawWanted = 1;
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
        EXPECT_EQ(run.name, c.ok ? std::string(c.length, 'a') : std::string());
    }
}
