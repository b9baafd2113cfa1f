// BaseCallOptionsTest.cpp -- Batchcall's option string, the disk-space factor of the exports and
// the keys of Corvex.ini that fill them.
#include <tavikcore/BaseCallOptions.h>

#include <gtest/gtest.h>

TEST(BaseCallOptions, OptionStringFollowsTheExports)
{
    struct Case {
        const char* command;
        int abd, fasta, scf, raw, processed, failed, goodRegion, extensions, subfolders;
        const char* expected;
    };
    const Case cases[] = {
        // All defaults: the command alone ("-noempty" only because failed calls are not exported).
        {"batchcall -q", 0, 0, 0, 0, 0, 1, 0, 1, 1, "batchcall -q"},
        // FASTA off removes both trailing options and the blanks behind them (ABD comes first).
        {"batchcall -fa -fap", 1, 0, 1, 0, 0, 1, 0, 1, 1, "batchcall -abd -scf"},
        {"batchcall -FA -q -fag", 0, 0, 0, 0, 0, 1, 0, 1, 1, "batchcall -q "},
        {"batchcall -fa -fap", 0, 1, 0, 0, 0, 1, 0, 1, 1, "batchcall -fa -fap"},
        {"batchcall", 0, 1, 0, 1, 1, 0, 1, 0, 0,
         "batchcall -raw_txt -proc_txt -noempty -good_seq -user_ext -pile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CBaseCallOptions o;
        o.m_csBaseCallCommand = c.command;
        o.m_bAbdExport = c.abd;
        o.m_bFastaExport = c.fasta;
        o.m_bScfExport = c.scf;
        o.m_bRawTextExport = c.raw;
        o.m_bProcessedTextExport = c.processed;
        o.m_bExportIfBaseCallingFailed = c.failed;
        o.m_bExportGoodRegionOnly = c.goodRegion;
        o.m_bAddExtensions = c.extensions;
        o.m_bExportToSubfolders = c.subfolders;
        EXPECT_EQ(o.GetCommandLine(), c.expected);
    }
    CBaseCallOptions defaults;
    defaults.m_csBaseCallCommand = "bc";
    EXPECT_EQ(defaults.GetCommandLine(), "bc -noempty");
}

TEST(BaseCallOptions, DiskSpaceFactor)
{
    CBaseCallOptions o;
    o.m_bScfExport = 1;
    EXPECT_EQ(o.GetDiskSpaceFactor(TRUE, 1.0f), 1.0) << "automatic base calling off";
    o.m_bAutomaticBaseCalling = 1;
    EXPECT_EQ(o.GetDiskSpaceFactor(FALSE, 1.0f), 1.0) << "not requested";
    EXPECT_DOUBLE_EQ(o.GetDiskSpaceFactor(TRUE, 1.0f), (404.0 + 200 + 100) / 404);
    o.m_bScfExport = 0;
    o.m_bFastaExport = 1;
    o.m_csBaseCallCommand = "bc -FAP -fa -fa";
    EXPECT_DOUBLE_EQ(o.GetDiskSpaceFactor(TRUE, 2.0f), (808.0 + 200 + 2) / 808);
    EXPECT_EQ(o.GetDiskSpaceFactor(TRUE, 0.0f), 1.0) << "no raw data needs no extra space";
}
