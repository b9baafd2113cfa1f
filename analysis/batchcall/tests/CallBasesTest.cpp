// CallBasesTest.cpp -- one sample through a plug-in that records its calls: the call sequence, the
// results taken over, and the processed or failed file read back by the sample file library.
#include "BatchFixture.h"

#include <batchcall/CapSample.h>
#include <batchcall/CapSampleFile.h>
#include <batchcall/Messages.h>

#include <os/ByteOrder.h>
#include <sampleio/SampleFileFormat.h>

using namespace batchcall;

namespace {

// Runs samples written to a temporary plate through a manager initialised with fakeplug.so, then
// checks the calls the plug-in recorded, the result of ProcessSample, and the files or traces that
// come of it. loadSample writes and loads a sample, run processes it, and calls() hands over the
// recorded calls and forgets them.
class CallBasesTest : public fixture::BatchTest {
protected:
    std::unique_ptr<BatchContext> c;
    std::filesystem::path plate = root / "run" / "p1";

    void SetUp() override
    {
        BatchTest::SetUp();
        c = context();
        ASSERT_EQ(c->manager->Init("fakeplug.so"), 1);
        // Discards whatever Init made the plug-in record, so that a sequence compared later starts
        // with the first call made for the sample.
        calls();
    }
    void TearDown() override
    {
        c.reset();
        BatchTest::TearDown();
    }
    /// A sample of `scans` scans with scan-rate code `code`, loaded into a listing of its plate.
    SampleListing& loadSample(int scans, int code, const char* name = "A01.rsd")
    {
        ZQCapFileInfo h = fixture::rawHeader();
        h.scanRate = code;
        h.numLines = scans;
        fixture::writeSample(plate / name, h, scans, fixture::ExtHeader().text("SAMPLE NAME", "S").bytes());
        c->OpenListing(plate.string(), c->listing);
        // EXPECT, because ASSERT returns without a value and this function returns a reference. A
        // failure here lets the test go on.
        EXPECT_EQ(c->manager->PrepareListing(*c->listing), 1);
        EXPECT_EQ(c->listing->LoadSample((plate / name).string(), false), 1);
        return *c->listing;
    }
    // Gives 1 for success and 0 for failure. -BC is added on every call, so a test that runs twice
    // clears manager->operations first. With -1 for the last two arguments the range starts at the
    // default for the scan rate and ends at the last scan.
    int run(SampleListing& listing)
    {
        c->manager->AddOperation("-BC");
        return c->manager->ProcessSample(*listing.current, -1, -1);
    }
};

TEST_F(CallBasesTest, TheDefaultStartFollowsTheScanRate)
{
    struct Case {
        int code;
        int scans;
        // The recorded call as text: the start chosen from the code, then scans - 1, so 10000
        // scans end at 9999.
        const char* range;
        int result;
    };
    // A run shorter than the default start leaves the plug-in an empty range: the call fails.
    const Case cases[] = {
        {1, 10000, "SetSignalRange(0, 2312, 9999)", 1}, {0, 10000, "SetSignalRange(0, 1407, 9999)", 1},
        {9, 10000, "SetSignalRange(0, 2304, 9999)", 1}, {3, 10000, "SetSignalRange(0, 2815, 9999)", 1},
        {1, 2000, "SetSignalRange(0, 2312, 1999)", 0},
    };
    for (const Case& k : cases) {
        SampleListing& listing = loadSample(k.scans, k.code);
        c->manager->operations.clear();
        EXPECT_EQ(run(listing), k.result) << k.code;
        // The range is recorded before a run fails, so the 2000-scan case still shows 2312 to 1999
        // beside its result of 0.
        const std::vector<std::string> seen = calls();
        EXPECT_NE(std::find(seen.begin(), seen.end(), k.range), seen.end()) << k.range;
        // The next case uses the same sample name and would otherwise find a processed file and
        // skip the plug-in. Removing a file that is not there is no error.
        std::filesystem::remove(output / "p1_M_ZQ1" / "A01.esd");
    }
}

TEST_F(CallBasesTest, CallsInOrderAndWritesAProcessedFileTheLibraryAccepts)
{
    testkit::writeFile(settings / "dyeMethod1.ini", "ACTG\n1 0 0 0\n0 1 0.25 0\n0 0 1 0\n0 0 0 1\n");
    // Has to come after the file is written and before the run, or the 0.25 would not reach
    // SetSpecSepMatrix.
    c->manager->ReadDyeMatrix();
    SampleListing& listing = loadSample(3000, 1);
    ASSERT_EQ(run(listing), 1);
    // Compares the whole sequence, so an extra, missing or swapped call fails. Procedures 0 to 5
    // run between the settings and the reports, and CleanUp comes last.
    EXPECT_EQ(calls(),
              (std::vector<std::string>{
                  "SetNumSamples(1)", "SetRawData(0, 4, 3000, 2.8900001, ACGT)",
                  "SetSignalRange(0, 2312, 2999)", "SetApproxiamtePeakWidth(0, -1)",
                  "SetSpecSepMatrix(0, 1 0.25)", "ExecuteProcedure(0, 0, 0)", "ExecuteProcedure(0, 1, 0)",
                  "ExecuteProcedure(0, 2, 0)", "ExecuteProcedure(0, 3, 0)", "ExecuteProcedure(0, 4, 0)",
                  "ExecuteProcedure(0, 5, 0)", "PeekProcessedTrace(0)", "ReportSequence(0)",
                  "ReportSpecSeparatnMatrixUsed(0)", "ReportSignalRangeForRawData(0)", "CleanUp"}));

    const std::filesystem::path processed = output / "p1_M_ZQ1" / "A01.esd";
    const std::vector<std::uint8_t> bytes = fixture::readBytes(processed);
    SampleFileContents contents;
    CErrorCode error;
    SampleFileReadOptions options;
    options.checkExtendedHeader = true;
    ASSERT_TRUE(ParseSampleFile(bytes, options, contents, error));
    EXPECT_EQ(contents.header.raw, 0);
    EXPECT_EQ(contents.header.numLines, 3000 - 1 - 2312); // the scan at the processed end is not copied
    // 6.5 is not in dyeMethod1.ini, so the header holds a different matrix from the one handed to
    // the plug-in.
    EXPECT_EQ(contents.header.spectralMatrix[1][2], 6.5f);

    CapSampleFile file;
    ASSERT_EQ(file.Open(processed.string(), true, false), 0);
    SampleRecord r;
    ASSERT_EQ(file.ReadRecord(r), 0);
    EXPECT_TRUE(r.processed);
    EXPECT_EQ(r.analysis.sequence, "ACGTACGTACGT");
    EXPECT_EQ(r.analysis.basesCalled, 12);
    EXPECT_EQ(r.analysis.qualityScores.front(), 50.0f);
    EXPECT_EQ(r.analysis.startGoodSequence, 1);
    // With first 1 and last 10 the length is 9, and the end is 1 + 9 - 1 = 9, one short of the
    // last good base.
    EXPECT_EQ(r.analysis.endGoodSequence, 1 + (10 - 1) - 1); // good length is last - first
    EXPECT_EQ(r.analysis.startSignal, 11);
    EXPECT_EQ(r.analysis.endSignal, 3000 - 12);
    EXPECT_EQ(r.analysis.startTraceProcessing, 2312);
    EXPECT_FLOAT_EQ(r.analysis.qualityIndex, 75.0f);
    std::uint32_t count = 0;
    ASSERT_EQ(file.GetScanCount(count), 0);
    // A scan takes 20 bytes: the current as a 32-bit word, then the channels as floats from offset
    // 4. The 687 lines make 13740 bytes.
    std::vector<std::uint8_t> scans(count * 20);
    ASSERT_EQ(file.ReadScans(scans), 0);
    // Channel 1 of scan 2312: the raw value as a float; the current copied from the raw trace.
    EXPECT_EQ(os::loadLEFloat(os::bytesOf(scans), 4), 1000.0f + 2312);
    EXPECT_EQ(os::loadLE32(os::bytesOf(scans), 0), 100u + 2312);

    const std::string log = testkit::readFile(plate / "basecall.log");
    EXPECT_NE(log.find(FormatMessage(kMsgBasecalled, {"A01.rsd (proc. file name: " +
                                                          (output / "p1_M_ZQ1/A01.esd").string() + ")",
                                                      "fakeplug.so"})),
              std::string::npos)
        << log;
    EXPECT_NE(testkit::readFile(plate / "log.xml").find("<esd>\r\n" + processed.string() + "\t\t\r\n"),
              std::string::npos);

    // Run again: the processed file loads, so nothing is base-called a second time.
    c->manager->operations.clear();
    SampleListing& again = loadSample(3000, 1);
    ASSERT_EQ(run(again), 1);
    // The first run's calls were taken above, so anything found here would come from the second
    // run.
    EXPECT_TRUE(calls().empty());
    EXPECT_NE(testkit::readFile(plate / "basecall.log")
                  .find(FormatMessage(kMsgAlreadyProcessed, {processed.string()})),
              std::string::npos);
}

TEST_F(CallBasesTest, AFailedProcedureGivesAFailedFileOfOneLine)
{
    ::setenv("FAKEPLUG_FAIL_AT", "3", 1);
    SampleListing& listing = loadSample(3000, 1);
    EXPECT_EQ(run(listing), 0);
    const std::vector<std::string> seen = calls();
    EXPECT_EQ(seen.back(), "CleanUp");
    // Procedure 3 is the one told to fail: 4 and 5 are not tried, and cleaning up follows at once.
    EXPECT_EQ(seen[seen.size() - 2], "ExecuteProcedure(0, 3, 0)");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "PeekProcessedTrace(0)"), 0);

    const std::filesystem::path failed = output / "p1_M_ZQ1" / "A01.fsd";
    const std::vector<std::uint8_t> bytes = fixture::readBytes(failed);
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(VerifySampleChecksum(bytes));
    CapSampleFile file;
    ASSERT_EQ(file.Open(failed.string(), true, false), 0);
    SampleRecord r;
    ASSERT_EQ(file.ReadRecord(r), 0);
    EXPECT_EQ(r.numberOfLines, 1);
    EXPECT_TRUE(r.processed);
    // fakeplug.so supplies no problem text, so this fixed one is stored; fakeplugx.so in the next
    // test supplies its own.
    EXPECT_EQ(r.analysis.basecallError, "Not available");
    EXPECT_EQ(r.analysis.baseCaller, "Callplug");
    std::uint32_t count = 0;
    ASSERT_EQ(file.GetScanCount(count), 0);
    EXPECT_EQ(count, 1u);
    EXPECT_NE(testkit::readFile(plate / "basecall.log")
                  .find(FormatMessage(kMsgBasecallFailed, {"A01.rsd", "fakeplug.so"})),
              std::string::npos);
}

TEST_F(CallBasesTest, OptionalEntriesGiveTheProblemTextAndAnnotations)
{
    ASSERT_EQ(c->manager->SelectBaseCaller("fakeplugx.so"), 1);
    c->manager->annotate = 1;
    SampleListing& listing = loadSample(3000, 1);
    ASSERT_EQ(run(listing), 1);
    const SampleRecord& r = listing.current->record;
    EXPECT_EQ(r.analysis.zonesMeasured, 2);
    EXPECT_EQ(r.analysis.zoneEndPoints, (std::vector<std::int32_t>{20, 40}));
    EXPECT_EQ(r.analysis.signal[1], (std::vector<std::int32_t>{3, 13}));
    EXPECT_EQ(r.analysis.noise[3], (std::vector<std::int32_t>{8, 18}));
    EXPECT_EQ(r.analysis.currentFixAreas, 3);
    EXPECT_EQ(r.analysis.specSepQualityValues, (std::vector<float>{0, 1, 2, 3}));

    // The pass with a text has to come first, because the variable set for the null pass is not
    // taken back inside the loop.
    for (bool nullText : {false, true}) {
        ::setenv("FAKEPLUG_FAIL_AT", "0", 1);
        if (nullText)
            ::setenv("FAKEPLUG_NULL_PROBLEM", "1", 1);
        c->manager->operations.clear();
        // A01 already has a processed file from the run above, which would be loaded instead of
        // base-called. The failed file that the first pass leaves for B01 does not stop the second
        // pass.
        SampleListing& failing = loadSample(3000, 1, "B01.rsd");
        EXPECT_EQ(run(failing), 0);
        EXPECT_EQ(failing.current->record.analysis.basecallError,
                  nullText ? "Not available" : "Signal too weak");
    }
}

TEST_F(CallBasesTest, BasesPastTheProcessedEndAreDroppedAndValuesClipped)
{
    ::setenv("FAKEPLUG_PEEK_START", "0", 1);
    ::setenv("FAKEPLUG_PEEK_END", "5000", 1);
    ::setenv("FAKEPLUG_BASES", "4", 1);
    ::setenv("FAKEPLUG_LOCATIONS", "5000,5000,5000.5,10", 1);
    ::setenv("FAKEPLUG_FIRST_GOOD", "-1", 1);
    SampleListing& listing = loadSample(4000, 1);
    ASSERT_EQ(run(listing), 1);
    const auto& trace = dynamic_cast<const CProcessedTrace&>(*listing.current->currentProcessed->trace);
    EXPECT_EQ(trace.calledBases.count(), 2);
    EXPECT_EQ(trace.calledBases.goodFirst, 0);
    // The first good base, given as -1, is raised to 0. With two bases left the last index is 1,
    // and the length is again last minus first: 1 - 0.
    EXPECT_EQ(trace.calledBases.goodLength, 1);
    EXPECT_EQ(trace.channels[0][0], 0.0); // the plug-in left -3.5 there
    EXPECT_EQ(trace.scanCount, 5000u);
    EXPECT_EQ(trace.current[4500], 100.0 + 3999); // past the raw trace: its last current
    EXPECT_EQ(trace.channels[1][4500], 0.0); // nothing read past the host's buffers
}

TEST_F(CallBasesTest, UserGoodRegionPicksTheBestStretch)
{
    SampleListing& listing = loadSample(3000, 1);
    CapSample& sample = *listing.current;
    TraceHolder* holder = sample.AddTrace("x.esd", true, nullptr);
    // ApplyUserGoodRegion takes no argument and works on the current processed trace, so the trace
    // made by hand, without a plug-in run, has to be made current.
    sample.currentProcessed = holder;
    auto& list = dynamic_cast<CProcessedTrace&>(*holder->trace).calledBases;
    // Replaces the bases with one per quality value. Letters are all alike, so the confidence
    // alone decides the region.
    auto fill = [&](std::vector<float> qualities) {
        list.Clear();
        for (float q : qualities) {
            CalledBaseRecord r{};
            r.letter = 'A';
            r.confidence = q;
            list.Append(CalledBaseNode(r));
        }
    };
    BaseCallerManager& m = *c->manager;
    // A cutoff of 0 with 100 percent junk allowed accepts every base: 50 bases give first 0 and
    // length 49 - 0.
    m.userQualityCutoff = 0;
    m.allowedJunkPercent = 100;
    fill(std::vector<float>(50, 10.0f));
    sample.ApplyUserGoodRegion();
    EXPECT_EQ(list.goodFirst, 0);
    EXPECT_EQ(list.goodLength, 49);

    fill({80});
    sample.ApplyUserGoodRegion();
    EXPECT_EQ(list.goodLength, 0);

    m.userQualityCutoff = 50;
    m.allowedJunkPercent = 10;
    fill(std::vector<float>(60, 10.0f));
    sample.ApplyUserGoodRegion();
    EXPECT_EQ(list.goodFirst, 0);
    // No base reaches the cutoff of 50. The result equals that of the single good base above, so a
    // length of 0 does not tell the two apart.
    EXPECT_EQ(list.goodLength, 0);

    // A window of 0 counts as 1 and the pass still ends. The bad base 3 closes the stretch 0..2
    // and the pass goes on two bases later, at 6.
    m.qualityWindow = 0;
    std::vector<float> mixed(40, 90.0f);
    mixed[3] = mixed[4] = 1.0f;
    fill(mixed);
    sample.ApplyUserGoodRegion();
    EXPECT_EQ(list.goodFirst, 6);
    // The last index is 39, so the stretch from 6 has length 39 - 6 = 33 and wins over 0..2 with
    // its 2. Base 5 is good but is passed over.
    EXPECT_EQ(list.goodLength, 33);
}

} // namespace
