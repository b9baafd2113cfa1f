// CapSampleFileTest.cpp -- reading records and scans, the three write paths and their checksums,
// checked by the sample file library's own reader.
#include "SampleFixture.h"

#include <batchcall/CapSampleFile.h>

#include <os/ByteOrder.h>
#include <sampleio/CapFileInfo.h>
#include <testkit/TempRoot.h>
#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace batchcall;

namespace {

// Sample files store their numbers in little-endian order, so the tests read and edit raw bytes
// through these helpers, whatever the byte order of the host.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return os::loadLE32(os::bytesOf(b), at);
}
void setU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    os::storeLE32(os::writableBytesOf(b), at, v);
}
void setFloat(std::vector<std::uint8_t>& b, std::size_t at, float v)
{
    os::storeLEFloat(os::writableBytesOf(b), at, v);
}

// The file is whole words and its last word is the XOR of all before it; the sample file
// library's reader takes it with every check on.
void ExpectSoundFile(const std::filesystem::path& path, bool linesMatch = true)
{
    const std::vector<std::uint8_t> bytes = fixture::readBytes(path);
    EXPECT_TRUE(VerifySampleChecksum(bytes)) << path;
    SampleFileReadOptions options;
    options.checkExtendedHeader = true;
    // Turned off after a write that changes the scans alone, because the header then still states
    // the old number of lines. The other checks stay on.
    options.checkLineCount = linesMatch;
    SampleFileContents contents;
    CErrorCode error;
    EXPECT_TRUE(ParseSampleFile(bytes, options, contents, error)) << path;
}

// Tests of CapSampleFile on one file in a temporary folder of their own. A test writes the file
// with the fixture, opens it, reads or sets a record or scans, and closes it; bytes are compared
// after Close. Open takes the path, then whether the file is read-only, then whether to create it.
class CapSampleFileTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::filesystem::path file = root / "A01.rsd";
};

TEST_F(CapSampleFileTest, ReadsHeaderFieldsExtendedKeysAndScans)
{
    ZQCapFileInfo h = fixture::rawHeader();
    // The voltage and time values all differ, so a swap of two fields on the way into the record
    // would show.
    h.runVoltage = 7.5f;
    h.injectionTime = 3.0f;
    h.injectionVoltage = 4.0f;
    // Neither 0 columns nor -3 rows is usable; the record is expected to give a plate of 12 by 8
    // instead.
    h.numColumns = 0;
    h.numRows = -3;
    h.numLines = 100;
    h.saturated = 1;
    SetHeaderText(h.operatorName, "op");
    const auto ext = fixture::ExtHeader()
                         .text("SAMPLE NAME", "S1")
                         .text("CHEMISTRY.CHANNEL2.BASE", "C")
                         .text("SEQUENCE", "ACGT")
                         .longs("PEAK POSITIONS", {10, 20, 30, 40})
                         .longs("S/N.ZONES MEASURED", {0})
                         .longs("S/N.ZONES START POINTS", {5}) // ignored: no zone was measured
                         .floats("QUALITY INDEX", {42.5f})
                         .shorts("BASES CALLED", {4})
                         .text("COMMENT", "x")
                         .bytes();
    std::vector<std::uint8_t> padded(1000, 0);
    std::copy(ext.begin(), ext.end(), padded.begin());
    fixture::writeSample(file, h, 100, ext);

    CapSampleFile f;
    ASSERT_EQ(f.Open(file.string(), true, false), 0);
    SampleRecord r;
    ASSERT_EQ(f.ReadRecord(r), 0);
    EXPECT_EQ(r.sampleName, "S1");
    EXPECT_EQ(r.channels[1].base, "C");
    // Channel 1 has no base item in the extended header, so its text stays empty rather than being
    // filled from the base order.
    EXPECT_EQ(r.channels[0].base, "");
    EXPECT_EQ(r.plateColumns, 12);
    EXPECT_EQ(r.plateRows, 8);
    EXPECT_FALSE(r.processed);
    EXPECT_TRUE(r.saturated);
    EXPECT_EQ(r.numberOfLines, 100);
    EXPECT_EQ(r.scanRateCode, 1);
    EXPECT_EQ(r.BaseOrderText(2), "G");
    EXPECT_EQ(r.operatorBytes[0], 'o');
    // Words in the record's order: run voltage, run time, injection voltage, injection time.
    EXPECT_EQ(std::bit_cast<float>(r.headerWords[0]), 7.5f);
    EXPECT_EQ(std::bit_cast<float>(r.headerWords[2]), 4.0f);
    EXPECT_EQ(std::bit_cast<float>(r.headerWords[3]), 3.0f);
    EXPECT_EQ(r.analysis.sequence, "ACGT");
    EXPECT_EQ(r.analysis.peakPositions, (std::vector<std::int32_t>{10, 20, 30, 40}));
    EXPECT_TRUE(r.analysis.zoneStartPoints.empty());
    EXPECT_EQ(r.analysis.basesCalled, 4);
    EXPECT_EQ(r.analysis.qualityIndex, 42.5f);
    // An older file without descriptors: each base is called on the channel its letter names.
    ASSERT_EQ(r.analysis.baseDescriptors, (std::vector<std::int32_t>{0, 0, 0, 0}));
    // C is the second base and belongs to channel index 1, so its row has a 1 there and 0
    // elsewhere; T likewise has its 1 at index 3.
    EXPECT_EQ(r.analysis.relativeStrengths[1], (std::array<float, 4>{0, 1, 0, 0}));
    EXPECT_EQ(r.analysis.relativeStrengths[3], (std::array<float, 4>{0, 0, 0, 1}));

    std::uint32_t count = 0;
    ASSERT_EQ(f.GetScanCount(count), 0);
    EXPECT_EQ(count, 100u);
    std::vector<std::uint8_t> scans(count * 20);
    ASSERT_EQ(f.ReadScans(scans), 0);
    EXPECT_EQ(scans, fixture::rawScans(100));
    // The file was opened read-only, so setting a record is refused with 13 before anything is
    // written.
    EXPECT_EQ(f.SetRecord(r), 13);
    EXPECT_EQ(f.Close(), 0);
}

TEST_F(CapSampleFileTest, RefusesBadHeadersWithTheirNumbers)
{
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> edit;
        int expected;
    };
    // The file is laid out as scans, extended header, header. The header therefore starts at 80 +
    // 24 = 104, and the edits below add field offsets to that: the version lies at 104 + 604 =
    // 708.
    const std::size_t end = 20 * 4 + 24; // four scans and a 24-byte extended header, then the header
    // Versions from 1.1 to 1000 are taken, both ends included. A length above 1000000 gives 1,
    // while one within that limit but larger than the file gives 34, as does an offset that points
    // outside it. A length of 22 is rounded up to the next whole word, 24.
    const Case cases[] = {
        {"version 1.1", [&](auto& b) { setFloat(b, end + 604, 1.1f); }, 0},
        {"version 1000", [&](auto& b) { setFloat(b, end + 604, 1000.0f); }, 0},
        {"version 1.09", [&](auto& b) { setFloat(b, end + 604, 1.09f); }, 34},
        {"version 1000.5", [&](auto& b) { setFloat(b, end + 604, 1000.5f); }, 34},
        {"length 1000001", [&](auto& b) { setU32(b, end + 458, 1000001); }, 1},
        {"length past the file", [&](auto& b) { setU32(b, end + 458, 1000000); }, 34},
        {"offset past the file", [&](auto& b) { setU32(b, end + 454, 100000); }, 34},
        {"length 22 read as 24", [&](auto& b) { setU32(b, end + 458, 22); }, 0},
    };
    const auto ext = fixture::ExtHeader().text("SAMPLE NAME", "abcdef").bytes();
    // Every offset in the cases rests on this size. With another size the edits would hit the
    // wrong bytes, so the test stops here.
    ASSERT_EQ(ext.size(), 24u);
    for (const Case& c : cases) {
        // The file is written afresh for each case, so one edit does not carry over into the next.
        fixture::writeSample(file, fixture::rawHeader(), 4, ext, c.edit);
        CapSampleFile f;
        ASSERT_EQ(f.Open(file.string(), true, false), 0);
        SampleRecord r;
        EXPECT_EQ(f.ReadRecord(r), c.expected) << c.what;
        if (c.expected == 0) {
            EXPECT_EQ(r.sampleName, "abcdef") << c.what;
        }
    }

    CapSampleFile shortFile;
    testkit::writeFile(root / "short.rsd", std::string(100, 'x'));
    // Opening succeeds although 100 bytes cannot hold the 632 bytes from the header to the end of
    // the file. The refusal comes from reading the record and, separately, from asking for the
    // scan count.
    ASSERT_EQ(shortFile.Open((root / "short.rsd").string(), true, false), 0);
    SampleRecord r;
    EXPECT_EQ(shortFile.ReadRecord(r), 34);
    std::uint32_t count = 0;
    EXPECT_EQ(shortFile.GetScanCount(count), 34);
}

TEST_F(CapSampleFileTest, ReadsAnExtendedHeaderOfExactlyTheLongestLength)
{
    std::vector<std::uint8_t> ext = fixture::ExtHeader().text("SAMPLE NAME", "big").bytes();
    // Zeros after the end marker fill the header up to the limit. The limit itself still counts as
    // allowed, and the filling does not disturb the item in front of it.
    ext.resize(kMaxExtHeader, 0);
    fixture::writeSample(file, fixture::rawHeader(), 2, ext);
    CapSampleFile f;
    ASSERT_EQ(f.Open(file.string(), true, false), 0);
    SampleRecord r;
    ASSERT_EQ(f.ReadRecord(r), 0);
    EXPECT_EQ(r.sampleName, "big");
}

// Each write path leaves a file whose checksum holds and that the library's reader accepts.
TEST_F(CapSampleFileTest, EveryFlushPathKeepsTheChecksum)
{
    for (bool withExt : {true, false}) {
        SCOPED_TRACE(withExt ? "with an extended header" : "without one");
        const auto ext =
            withExt ? fixture::ExtHeader().text("SAMPLE NAME", "S").bytes() : std::vector<std::uint8_t>{};
        ZQCapFileInfo h = fixture::rawHeader();
        h.numLines = 8;

        // Header only: the scan lines stay, the checksum is recovered from the old one.
        fixture::writeSample(file, h, 8, ext);
        {
            CapSampleFile f;
            ASSERT_EQ(f.Open(file.string(), false, false), 0);
            SampleRecord r;
            ASSERT_EQ(f.ReadRecord(r), 0);
            r.sampleName = "renamed";
            r.analysis.sequence = "ACGTN";
            // A record is set but no scans, which selects the header-only path when the file is
            // closed.
            ASSERT_EQ(f.SetRecord(r), 0);
            ASSERT_EQ(f.Close(), 0);
        }
        ExpectSoundFile(file);
        const auto written = fixture::readBytes(file);
        // Eight lines of 20 bytes make 160. They have to come through unchanged even though the
        // extended header behind them has changed in size.
        EXPECT_EQ(std::vector<std::uint8_t>(written.begin(), written.begin() + 160), fixture::rawScans(8));

        // Scans only: the trailer is rewritten as it was behind the new lines.
        {
            CapSampleFile f;
            ASSERT_EQ(f.Open(file.string(), false, false), 0);
            const auto scans = fixture::rawScans(3);
            // Three lines replace eight, so the trailer moves towards the start of the file. No
            // record is read or set here.
            ASSERT_EQ(f.SetScans(3, scans), 0);
            ASSERT_EQ(f.Close(), 0);
        }
        ExpectSoundFile(file, false); // the header still says 8 lines: only the scans changed

        // Scans and header together, then a created file holding only a trailer.
        {
            CapSampleFile f;
            ASSERT_EQ(f.Open(file.string(), false, false), 0);
            SampleRecord r;
            ASSERT_EQ(f.ReadRecord(r), 0);
            // The name set in the first step is still there, which shows that the scans-only write
            // carried the trailer over.
            EXPECT_EQ(r.sampleName, "renamed");
            // SetScans does not update the line count in the header, so the record has to state
            // the new number itself for the strict check below to pass.
            r.numberOfLines = 5;
            const auto scans = fixture::rawScans(5);
            ASSERT_EQ(f.SetScans(5, scans), 0);
            ASSERT_EQ(f.SetRecord(r), 0);
            ASSERT_EQ(f.Close(), 0);
        }
        ExpectSoundFile(file);
        {
            CapSampleFile f;
            // The loop comes by here twice; without this the second pass would open the file made
            // by the first instead of creating one.
            std::filesystem::remove(root / "new.rsd");
            ASSERT_EQ(f.Open((root / "new.rsd").string(), false, true), 0);
            SampleRecord r;
            // This record was not read from a file, so the test gives it a version inside the
            // range that ReadRecord accepts.
            r.version = 3.1f;
            ASSERT_EQ(f.SetRecord(r), 0);
            ASSERT_EQ(f.Close(), 0);
        }
        const auto created = fixture::readBytes(root / "new.rsd");
        EXPECT_TRUE(VerifySampleChecksum(created));
    }
}

TEST_F(CapSampleFileTest, WritesTextsWithoutPaddingAndTheExtendedHeaderInWholeWords)
{
    ZQCapFileInfo h = fixture::rawHeader();
    // Fills the name field with a visible letter, so that bytes the write leaves alone can be told
    // from bytes it clears.
    std::memset(h.sampleName, 'z', sizeof h.sampleName);
    h.sampleName[23] = 0;
    h.numLines = 2;
    fixture::writeSample(file, h, 2, {});
    CapSampleFile f;
    // Names one to four letters long move the end marker through every place in a word: the
    // stated length is the padded one each time, and the end marker lies in its last word.
    for (const char* name : {"s", "sh", "sho", "shor"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(f.Open(file.string(), false, false), 0);
        SampleRecord r;
        ASSERT_EQ(f.ReadRecord(r), 0);
        r.sampleName = name;
        ASSERT_EQ(f.SetRecord(r), 0);
        ASSERT_EQ(f.Close(), 0);
        const auto bytes = fixture::readBytes(file);
        const std::size_t header = bytes.size() - 632;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[header])), name);
        // The longest name here, with its terminator, takes bytes 0 to 4. Byte 6 keeps its old
        // letter, so the rest of the field is not cleared.
        EXPECT_EQ(bytes[header + 6], 'z');
        EXPECT_EQ(std::memcmp(&bytes[header + 450], "ESD1", 4), 0);
        const std::uint32_t length = u32At(bytes, header + 458);
        const std::uint32_t offset = u32At(bytes, header + 454);
        EXPECT_EQ(length % 4, 0u);
        // The offset counts back from the end of the file: 632 bytes from the header onwards plus
        // the extended header in front of it.
        EXPECT_EQ(offset, length + 632);
        const std::uint8_t* ext = &bytes[header - length];
        const std::uint8_t* marker = xhdr_find_end(ext, ext + length);
        ASSERT_NE(marker, nullptr);
        // An end marker further forward would mean a whole word of needless padding. With the
        // marker in the last word, at most three zero bytes follow it.
        EXPECT_GE(marker - ext, static_cast<std::ptrdiff_t>(length) - 4);
        EXPECT_TRUE(std::all_of(marker + 1, ext + length, [](std::uint8_t b) { return b == 0; }));
        ExpectSoundFile(file);
    }

    ASSERT_EQ(f.Open(file.string(), false, false), 0);
    SampleRecord r;
    ASSERT_EQ(f.ReadRecord(r), 0);
    r.sampleName = std::string(30, 'n');
    ASSERT_EQ(f.SetRecord(r), 0);
    ASSERT_EQ(f.Close(), 0);
    const auto bytes = fixture::readBytes(file);
    // A name of 30 letters is cut to 23, which leaves room for the terminator in byte 23.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[bytes.size() - 632])), std::string(23, 'n'));
}

TEST_F(CapSampleFileTest, DescriptorsAndErrorsRoundTrip)
{
    const auto ext = fixture::ExtHeader()
                         .shorts("BASES DESCRIPTORS", {1, 0, 2, 0, 7}) // five halves: two descriptors
                         .text("SEQUENCE", "AC")
                         .text("BASECALL ERROR", "old failure")
                         .bytes();
    ZQCapFileInfo h = fixture::rawHeader();
    h.numLines = 1;
    fixture::writeSample(file, h, 1, ext);
    CapSampleFile f;
    ASSERT_EQ(f.Open(file.string(), false, false), 0);
    SampleRecord r;
    ASSERT_EQ(f.ReadRecord(r), 0);
    // Descriptors are stored as pairs of 16-bit halves, the low one first: 1, 0 gives 1 and 2, 0
    // gives 2. The odd 7 has no partner and is dropped.
    EXPECT_EQ(r.analysis.baseDescriptors, (std::vector<std::int32_t>{1, 2}));
    // A successful write-back leaves the older error item beside the new results.
    r.analysis.basecallError.clear();
    r.analysis.sequence = "ACG";
    // 0x00020001 needs both halves, low 1 and high 2, and -1 sets every bit, so a half that is
    // lost, swapped or wrongly sign-extended shows after reading back.
    r.analysis.baseDescriptors = {0x00020001, 3, -1};
    r.analysis.relativeStrengths = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    ASSERT_EQ(f.SetRecord(r), 0);
    ASSERT_EQ(f.Close(), 0);
    ExpectSoundFile(file);

    ASSERT_EQ(f.Open(file.string(), false, false), 0);
    // A fresh record, so that what is compared below can only have come from the file.
    SampleRecord back;
    ASSERT_EQ(f.ReadRecord(back), 0);
    EXPECT_EQ(back.analysis.baseDescriptors, (std::vector<std::int32_t>{0x00020001, 3, -1}));
    EXPECT_EQ(back.analysis.relativeStrengths.size(), 3u);
    EXPECT_EQ(back.analysis.basecallError, "old failure");
    // A record with an error writes the error alone: the results of the file stay as they were.
    back.analysis.basecallError = "Not available";
    back.analysis.sequence = "TTTT";
    ASSERT_EQ(f.SetRecord(back), 0);
    ASSERT_EQ(f.Close(), 0);
    ASSERT_EQ(f.Open(file.string(), true, false), 0);
    ASSERT_EQ(f.ReadRecord(back), 0);
    EXPECT_EQ(back.analysis.basecallError, "Not available");
    // TTTT was set together with an error and did not reach the file; the sequence of the earlier
    // successful write is still there.
    EXPECT_EQ(back.analysis.sequence, "ACG");
}

TEST_F(CapSampleFileTest, GrowsTheExtendedHeaderForLongLists)
{
    ZQCapFileInfo h = fixture::rawHeader();
    h.numLines = 1;
    fixture::writeSample(file, h, 1, {});
    CapSampleFile f;
    ASSERT_EQ(f.Open(file.string(), false, false), 0);
    SampleRecord r;
    ASSERT_EQ(f.ReadRecord(r), 0);
    // The file starts without an extended header. The sequence needs 3000 bytes and the two lists
    // 12000 each, so about 27000 bytes of items have to be made room for.
    r.analysis.sequence = std::string(3000, 'A');
    r.analysis.qualityScores.assign(3000, 12.5f);
    r.analysis.peakPositions.assign(3000, 77);
    ASSERT_EQ(f.SetRecord(r), 0);
    ASSERT_EQ(f.Close(), 0);
    ExpectSoundFile(file);
    ASSERT_EQ(f.Open(file.string(), true, false), 0);
    SampleRecord back;
    ASSERT_EQ(f.ReadRecord(back), 0);
    // 12.5 has an exact float value, so the scores can be compared for equality without a
    // tolerance.
    EXPECT_EQ(back.analysis.qualityScores, r.analysis.qualityScores);
    EXPECT_EQ(back.analysis.sequence, r.analysis.sequence);
}

} // namespace
