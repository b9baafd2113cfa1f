// SampleioWriteTest.cpp -- the Sampleio facade writing a run, naming its files, re-initialised by
// the instrument type, and reading raw files split into channels.
#include <sampleio/Sampleio.h>
#include <sampleio/SampleFileFormat.h>

#include "ScanPacketMaker.h"

#include <os/NamedObjects.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Drives the Sampleio facade from outside and checks what it leaves on disk and what its getters
// return. The run tests choose an instrument type, set prefixes, open a folder, write packets and
// close; the raw test writes packets to a single file and reads them back. Instrument type and
// index position are static state shared by every Sampleio object, so tests that change them hold
// a TypeGuard. The packets carry 192 intensities, two for each of 96 capillaries.
CPktcodec twoChannelScan(char direction, std::uint16_t caps = 96)
{
    testpkt::ScanPacket s;
    s.caps = caps;
    s.direction = direction;
    s.raw.assign(192, 42);
    return s.make();
}

// Puts the shared settings back even when an ASSERT leaves the test early. The tests declare it
// before their Sampleio object, so it runs after that object is gone and re-initialises nothing
// the test still uses.
struct TypeGuard {
    ~TypeGuard()
    {
        Sampleio::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
    }
};

TEST(SampleioWrite, RunOfNamedFilesAndThePathsItGives)
{
    testkit::TempRoot root;
    TypeGuard guard;
    Sampleio::SetInstrumentType(kInstrument96);
    Sampleio s;
    s.SetDefaultFilePrefixes();
    s.SetCapFilePrefix(3, "Sample 3");
    s.SetWellIDUsage(3, 1);
    const std::string folder = (root / "Run010").string();
    std::vector<ZQCapFileInfo> headers(97);
    // Only entry 4 gets a rate, so GetScanRate(4) and GetScanRate(5) together show that the array
    // is indexed by the same number, without a shift.
    headers[4].scanRate = 1;
    ASSERT_EQ(s.Open(folder.c_str(), 1, 0, 1, headers.data()), 1);
    EXPECT_EQ(s.GetScanRate(4), 1);
    EXPECT_EQ(s.GetScanRate(5), 0);
    // Names run backwards through the plate, column by column: capillary 0 is H12, 3 is E12 and 95
    // is A01. With well ID usage on, the well follows the custom prefix.
    EXPECT_EQ(s.GetCapFilePath(0, 1, 1), folder + "/H12.rsd");
    EXPECT_EQ(s.GetCapFilePath(3, 1, 1), folder + "/Sample 3E12.rsd");
    s.SetDefaultProcExt("PRC");
    // A second argument of 0 selects the processed extension, which changes only the path returned
    // here: the file on disk is still A01.rsd.
    EXPECT_EQ(s.GetCapFilePath(95, 0, 1), folder + "/A01.PRC");
    CPktcodec pkt = twoChannelScan('F');
    for (int n = 0; n < 3; ++n)
        ASSERT_EQ(s.Write(pkt, 1), 1) << s.GetError().ComposeText();
    // Each one-line packet adds exactly one scan record, and the run scan file has no header of
    // its own at this point.
    EXPECT_EQ(s.GetTmpFileLength(), 3u * Sampleio::CalcScanLength(96));
    s.UpdateRunTime(2.4f);
    EXPECT_EQ(s.Close(), 1);

    SampleFileContents contents;
    CErrorCode error;
    ASSERT_TRUE(ReadSampleFile(root / "Run010" / "Sample 3E12.rsd", SampleFileReadOptions{}, contents, error))
        << error.ComposeText();
    EXPECT_EQ(contents.header.numLines, 3);
    // The 2.4 passed to UpdateRunTime is stored as a whole number.
    EXPECT_EQ(contents.header.runTime, 2.0f);
    EXPECT_TRUE(std::filesystem::exists(root / "Run010" / "A01.rsd"));

    // Mode 2 does nothing; mode 0 reads the finished run (whose run scan file Close removed).
    EXPECT_EQ(s.Open(folder.c_str(), 2, 0, 0), 1);
    // A null array with count 0 is accepted when the caller wants no headers back.
    EXPECT_EQ(s.Open(folder.c_str(), 0, 1, 0, nullptr, 0), 1);
}

TEST(SampleioWrite, InstrumentTypeReinitialisesLiveObjects)
{
    testkit::TempRoot root;
    TypeGuard guard;
    Sampleio::SetInstrumentType(kInstrument96);
    Sampleio s;
    s.SetDefaultFilePrefixes();
    // The switch happens while s is alive and already has prefixes for 96, so they are set again
    // for the new type before Open.
    Sampleio::SetInstrumentType(kInstrument384);
    s.SetDefaultFilePrefixes();
    const std::string folder = (root / "Run011").string();
    ASSERT_EQ(s.Open(folder.c_str(), 1, 0, 1), 1);
    CPktcodec pkt = twoChannelScan('F');
    // The same 96-capillary packet that is written under kInstrument96 is refused here with
    // message 106, which shows that s took over the new type.
    EXPECT_EQ(s.Write(pkt, 1), 0);
    EXPECT_EQ(s.GetError().GetMessage(), CErrorCode::GetString(106));
    s.ClearError();
    EXPECT_FALSE(s.GetError().IsError());
    s.Close();
}

TEST(SampleioWrite, PlatePassFromTheIndexPositionMappingNamesTheFiles)
{
    testkit::TempRoot root;
    TypeGuard guard;
    Sampleio::SetInstrumentType(kInstrument96On384);
    os::NamedMapping position;
    // The position is read from a four-byte integer in a named mapping, which has to exist before
    // Open looks for it.
    ASSERT_TRUE(position.create("Corvex Tavik Index Position", 4));
    const std::int32_t p = 2;
    std::memcpy(position.data(), &p, 4);
    Sampleio s;
    const std::string folder = (root / "Run012").string();
    ASSERT_EQ(s.Open(folder.c_str(), 1, 0, 1), 1) << s.GetError().ComposeText();
    EXPECT_EQ(Sampleio::GetIndexPosition(), 2);
    // Unlike in the first test, the prefixes are set after Open, once the position is 2, and still
    // before the first Write.
    s.SetDefaultFilePrefixes();
    CPktcodec pkt = twoChannelScan('F');
    ASSERT_EQ(s.Write(pkt, 1), 1) << s.GetError().ComposeText();
    s.Close();
    // Pass 2 runs the wells B02, B04, ...: capillary 95 writes B02.
    EXPECT_TRUE(std::filesystem::exists(root / "Run012" / "B02.rsd"));
    // A01 is what capillary 95 would be called on a plain 96 run.
    EXPECT_FALSE(std::filesystem::exists(root / "Run012" / "A01.rsd"));
}

TEST(SampleioWrite, RawFileSplitSkipsLeadingReverseStrokes)
{
    testkit::TempRoot root;
    const std::string path = (root / "scan.raw").string();
    {
        Sampleio w;
        ASSERT_EQ(w.OpenRawFile(path.c_str(), 1), 1);
        // Every intensity is the character code of its stroke direction, so the reader can tell
        // which packet it was given.
        for (char d : {'R', 'R', 'F', 'R'}) {
            testpkt::ScanPacket p;
            p.direction = d;
            p.raw.assign(192, static_cast<std::uint16_t>(d));
            CPktcodec pkt = p.make();
            ASSERT_EQ(w.WriteRawData(&pkt), 1);
        }
        w.Close();
        EXPECT_EQ(w.OpenRawFile(path.c_str(), 5), 0);
        EXPECT_EQ(w.GetError().GetMessage(), CErrorCode::GetString(108));
    }
    Sampleio r;
    ASSERT_EQ(r.OpenRawFile(path.c_str(), 0), 1);
    std::vector<int> counts;
    for (;;) {
        std::uint16_t* current = nullptr;
        std::uint16_t* channels[4] = {};
        // Starting at -1 makes a count that the call failed to set visible in the final
        // comparison.
        int values = -1, first = -1, packetChannels = -1, channelCount = -1, eof = 0;
        ASSERT_EQ(r.ReadRawData(&current, channels, &values, &first, &packetChannels, &channelCount, &eof),
                  1);
        if (eof)
            break;
        counts.push_back(values);
        // A skipped stroke still returns 1 but delivers 0 values, so the channel pointers are
        // looked at only when there are some. The count was pushed just before, hence size 3 means
        // the third packet, the forward one.
        if (values) {
            EXPECT_EQ(channels[0][0], counts.size() == 3 ? 'F' : 'R');
        }
    }
    EXPECT_EQ(counts, (std::vector<int>{0, 0, 96, 96}));
    std::uint64_t length = 0;
    // Each packet takes 89 bytes up to the currents, 192 for 96 currents and 384 for 192
    // intensities. Skipped packets count too, and reading stops before the trailing header.
    EXPECT_EQ(r.GetRawFileReadPosition(&length), 4u * (89 + 192 + 384));
    EXPECT_EQ(length, 4u * (89 + 192 + 384) + 632); // the packets and the file's own header

    const std::uint32_t marker = kNoValueInt, value = 7;
    const std::uint32_t* two[4] = {&value, &value, &marker, &marker};
    // Channels whose value is the marker do not count, which leaves two of the four.
    EXPECT_EQ(r.GetNumOfChannels(two), 2);
}

} // namespace
