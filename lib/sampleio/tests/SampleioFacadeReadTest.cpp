// SampleioFacadeReadTest.cpp -- the Sampleio facade reading runs it wrote, finished and live, and
// sample files by name.
#include <sampleio/SampleFileFormat.h>
#include <sampleio/Sampleio.h>

#include "RunWriteReadFixture.h"

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

using runfixture::channel1;
using runfixture::channel2;
using runfixture::current;
using runfixture::scan;
using namespace sampleio;

// Receives what Read hands out through its pointer arguments. The tests never free these arrays.
// Index 0 is the first line of the block asked for, not of the file.
struct Lines {
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int read = 0;
};

// A run of `scans` scans written through the facade with the default file names; capillary 5
// is not in use.
void writeRun(const std::string& folder, int scans)
{
    // The instrument type is static, so it also holds for the reader a test creates afterwards.
    Sampleio::SetInstrumentType(kInstrument96);
    Sampleio w;
    w.SetDefaultFilePrefixes();
    auto headers = runfixture::runHeaders();
    headers[5].capUsage = 0;
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on and fails
    // again at its own Open.
    ASSERT_EQ(w.Open(folder.c_str(), 1, 0, 1, headers.data()), 1) << w.GetError().ComposeText();
    for (int n = 0; n < scans; ++n) {
        CPktcodec pkt = scan(n);
        ASSERT_EQ(w.Write(pkt, 1), 1) << w.GetError().ComposeText();
    }
    // Closing turns the run into a finished one. Whether the run scan file "~" is still there
    // afterwards depends on KeepTmpFile, so tests that read it set the value before calling this
    // helper.
    w.Close();
}

TEST(SampleioRead, FinishedRunThroughTheFacade)
{
    testkit::TempRoot root;
    // Needed twice: the writer's Close must leave "~" for the Opens below, and the readers' Closes
    // must leave it for the last check.
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "Yes"));
    const std::string folder = (root / "Run020").string();
    writeRun(folder, 10);

    Sampleio r;
    r.SetDefaultFilePrefixes();
    ZQCapFileInfo h;
    // The third argument is 1 for a finished run; the watcher test passes 0 for one still being
    // written.
    ASSERT_EQ(r.Open(folder.c_str(), 0, 1, 0, &h, 1), 1) << r.GetError().ComposeText();
    EXPECT_EQ(h.numLines, 10);
    // The run scan file is ten scan records of equal length plus one 632-byte header.
    EXPECT_EQ(r.GetTmpFileLength(), 632u + 10u * Sampleio::CalcScanLength(96));

    // Lines 5 to 14 of a 10-line file are lines 5 to 10.
    Lines l;
    ASSERT_EQ(r.Read(60, SAMPLE_FILE, &l.current, &l.channels, 5, 10, &l.read), 1)
        << r.GetError().ComposeText();
    ASSERT_EQ(l.read, 6);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(l.current[k], current(60));
        EXPECT_EQ(l.channels[0][k], channel1(60, 5 + k));
        EXPECT_EQ(l.channels[1][k], channel2(60, 5 + k));
    }
    EXPECT_EQ(r.GetNumOfChannels(l.channels), 2);
    EXPECT_EQ(r.Read(60, SAMPLE_FILE, &l.current, &l.channels, 11, 1, &l.read), 0);
    EXPECT_EQ(r.GetError().GetMessage(), CErrorCode::GetString(kErrArgumentsOutOfRange));
    EXPECT_EQ(r.Read(5, SAMPLE_FILE, &l.current, &l.channels, 1, 1, &l.read), 0);
    EXPECT_EQ(r.GetError().GetMessage(), CErrorCode::GetString(kErrUnusedCapillary));
    EXPECT_EQ(r.GetError().GetFile(), r.GetCapFilePath(5, 1, 1));

    // The run scan file and the maximum of each capillary's channels.
    Sampleio scans;
    ASSERT_EQ(scans.Open(folder.c_str(), 0, 1, 0, nullptr, 1), 1) << scans.GetError().ComposeText();
    ASSERT_EQ(scans.Read(7, RUN_SCAN_FILE, &l.current, &l.channels, 1, 10, &l.read), 1);
    EXPECT_EQ(l.channels[1][9], channel2(7, 10));
    std::uint32_t* max = nullptr;
    ASSERT_EQ(scans.GetMaximumIntensity(&max), 1);
    // One value per capillary, scan after scan: scan 10 of capillary 7 is at 9 * 96 + 7 = 871. The
    // expected value is channel 2, the largest of that line.
    EXPECT_EQ(max[9 * 96 + 7], channel2(7, 10));

    // By name, as the scan correction library reads.
    Sampleio byName;
    // No Open comes before this read; the path alone is enough. Well A01 belongs to capillary 95,
    // so well order and capillary order differ.
    const std::string a01 = folder + "/A01.rsd";
    ASSERT_EQ(byName.Read(a01.c_str(), &l.current, &l.channels, 1, 100, &l.read), 1);
    EXPECT_EQ(l.read, 10);
    EXPECT_EQ(l.channels[0][0], channel1(95, 1));

    // Float values asked of an integer run.
    byName.SetCurrentType(DATA_TYPE_FLOAT);
    EXPECT_EQ(byName.Read(a01.c_str(), &l.current, &l.channels, 1, 1, &l.read), 0);
    EXPECT_EQ(byName.GetError().GetMessage(), CErrorCode::GetString(kErrReadTypeMismatch));

    EXPECT_EQ(r.Close(), 1);
    EXPECT_EQ(scans.Close(), 1);
    EXPECT_TRUE(std::filesystem::exists(root / "Run020" / "~"));
}

TEST(SampleioRead, DamagedRunScanFileAndTheKeepSetting)
{
    // Runs once with the setting on and once with it off, to show that Close obeys it even after
    // an Open that failed. The lower-case "yes" must work like the "Yes" used elsewhere.
    for (const char* keep : {"yes", ""}) {
        SCOPED_TRACE(keep);
        testkit::TempRoot root;
        ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "yes"));
        const std::string folder = (root / "Run021").string();
        writeRun(folder, 4);
        // Changed only after the writer has closed, so that "~" exists in both rounds and the new
        // value affects the reader alone.
        ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", keep));
        const auto runScan = root / "Run021" / "~";
        std::string bytes = testkit::readFile(runScan);
        bytes.insert(bytes.begin(), '\0'); // the header still ends the file
        testkit::writeFile(runScan, bytes);

        Sampleio r;
        r.SetDefaultFilePrefixes();
        EXPECT_EQ(r.Open(folder.c_str(), 0, 1, 0, nullptr, 1), 0);
        EXPECT_EQ(r.GetError().GetMessage(), CErrorCode::GetString(kErrFileCorrupted));
        // The size reported includes the inserted byte. The line counts agree at 4 and 4, so the
        // size alone gives the damage away.
        EXPECT_EQ(r.GetError().GetExtra(),
                  "Mismatched numbers on Open(): " + std::to_string(bytes.size()) + ", 4, 4");
        EXPECT_EQ(r.Close(), 1);
        EXPECT_EQ(std::filesystem::exists(runScan), *keep != '\0');
    }
}

TEST(SampleioRead, WatcherOfARunBeingRecorded)
{
    testkit::TempRoot root;
    Sampleio::SetInstrumentType(kInstrument96);
    const std::string folder = (root / "Run022").string();
    Sampleio w;
    w.SetDefaultFilePrefixes();
    auto headers = runfixture::runHeaders();
    ASSERT_EQ(w.Open(folder.c_str(), 1, 0, 1, headers.data()), 1);
    // The writer stays open from here until the reader has closed, which is what makes this a live
    // run.
    for (int n = 0; n < 120; ++n) {
        CPktcodec pkt = scan(n);
        ASSERT_EQ(w.Write(pkt, 1), 1);
    }

    Sampleio r;
    r.SetDefaultFilePrefixes();
    ZQCapFileInfo h;
    ASSERT_EQ(r.Open(folder.c_str(), 0, 0, 0, &h, 1), 1) << r.GetError().ComposeText();
    EXPECT_EQ(h.numLines, 120);
    // No run is finished yet, so the header handed back is that of the run scan file and not of a
    // sample file.
    EXPECT_EQ(h.fileType, kFileTypeRunScan);
    Lines l;
    // Clamping works on a live run too: 200 lines are asked for and the 120 written so far come
    // back.
    ASSERT_EQ(r.Read(0, SAMPLE_FILE, &l.current, &l.channels, 1, 200, &l.read), 1)
        << r.GetError().ComposeText();
    ASSERT_EQ(l.read, 120);
    EXPECT_EQ(l.channels[1][119], channel2(0, 120));
    ASSERT_EQ(r.Read(0, RUN_SCAN_FILE, &l.current, &l.channels, 111, 10, &l.read), 1);
    EXPECT_EQ(l.channels[0][9], channel1(0, 120));
    r.Close();
    // A watcher's Close must leave "~" alone, since the writer is still using it.
    EXPECT_TRUE(std::filesystem::exists(root / "Run022" / "~"));

    w.Close();
    // Both objects are closed by now. The read has to fail in a way that callers can recognise
    // through TrailerFileNotFound().
    EXPECT_EQ(r.Read(0, SAMPLE_FILE, &l.current, &l.channels, 1, 1, &l.read), 0);
    EXPECT_TRUE(r.GetError().TrailerFileNotFound());
    Sampleio never;
    // Close on an object that was never opened counts as success.
    EXPECT_EQ(never.Close(), 1);
}

// Opening a run for reading works out the usage counts from the prefixes again, so files of
// samples that share a name are looked for under the names the writer gave them.
TEST(SampleioRead, OpenForReadingRecomputesTheUsageCounts)
{
    testkit::TempRoot root;
    Sampleio::SetInstrumentType(kInstrument96);
    const std::filesystem::path folder = root / "Run023";
    // No writer runs in this test, so the folder has to be made by hand. It stays empty, and the
    // final 0 passed to Open lets that succeed without a run scan file.
    std::filesystem::create_directories(folder);
    Sampleio r;
    r.SetDefaultFilePrefixes();
    // These two differ in case and in space against underscore, yet count as one name, so both
    // files need their well suffix.
    r.SetCapFilePrefix(0, "Same name");
    r.SetCapFilePrefix(1, "same_name");
    // A stale count that Open must replace. If 2 survived, the path of capillary 2 would gain a
    // suffix after its default prefix, which already equals that suffix.
    r.SetWellIDUsage(2, 2); // a unique name needs no suffix
    ASSERT_EQ(r.Open(folder.string().c_str(), 0, 1, 0, nullptr, 0), 1) << r.GetError().ComposeText();
    const std::string ext = Sampleio::GetCapFileExtension();
    EXPECT_EQ(r.GetCapFilePath(0, 1, 1),
              (folder / ("Same name" + Sampleio::GetCapFileSuffix(0, true) + ext)).string());
    EXPECT_EQ(r.GetCapFilePath(1, 1, 1),
              (folder / ("same_name" + Sampleio::GetCapFileSuffix(1, true) + ext)).string());
    EXPECT_EQ(r.GetCapFilePath(2, 1, 1), (folder / (Sampleio::GetCapFileSuffix(2, true) + ext)).string());
}

// Opening the same finished run again (without Close between) must not delete the run scan file
// it is about to read; Close still removes it.
TEST(SampleioRead, OpeningTheSameFinishedRunAgainKeepsItsRunScanFile)
{
    testkit::TempRoot root;
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "Yes"));
    const std::string folder = (root / "Run024").string();
    writeRun(folder, 3);
    // Switched off once the writer is done, so from here on the reader is free to delete "~". With
    // the setting left on, the second Open could not show the problem.
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", ""));
    Sampleio r;
    r.SetDefaultFilePrefixes();
    ASSERT_EQ(r.Open(folder.c_str(), 0, 1, 0, nullptr, 1), 1) << r.GetError().ComposeText();
    ASSERT_EQ(r.Open(folder.c_str(), 0, 1, 0, nullptr, 1), 1) << r.GetError().ComposeText();
    Lines l;
    // Reading all three lines shows that the second Open still had the file and its contents.
    EXPECT_EQ(r.Read(3, RUN_SCAN_FILE, &l.current, &l.channels, 1, 3, &l.read), 1)
        << r.GetError().ComposeText();
    EXPECT_EQ(r.Close(), 1);
    EXPECT_FALSE(std::filesystem::exists(root / "Run024" / "~"));
}

// A finished run without lines: its run scan file is empty, whatever block is asked for.
TEST(SampleioRead, FinishedRunWithoutLinesIsEmpty)
{
    testkit::TempRoot root;
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "Yes"));
    const std::string folder = (root / "Run025").string();
    // Open and Close with no Write between them leave a run scan file without any scans.
    writeRun(folder, 0);
    Sampleio r;
    r.SetDefaultFilePrefixes();
    ZQCapFileInfo h;
    ASSERT_EQ(r.Open(folder.c_str(), 0, 1, 0, &h, 1), 1) << r.GetError().ComposeText();
    ASSERT_EQ(h.numLines, 0);
    Lines l;
    EXPECT_EQ(r.Read(3, RUN_SCAN_FILE, &l.current, &l.channels, 1, 5, &l.read), 0);
    EXPECT_EQ(l.read, 0);
    EXPECT_EQ(r.GetError().GetMessage(), CErrorCode::GetString(kErrFileEmpty));
    EXPECT_EQ(r.GetError().GetFile(), (root / "Run025" / "~").string());
}

} // namespace
