// RunReaderTest.cpp -- runs written by the library read back: finished runs from the run scan
// file and the sample files, a damaged run scan file, and a run read while it is written.
#include "RunReader.h"
#include "RunWriteReadFixture.h"

#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

using namespace sampleio;
using namespace runfixture;

// Runs are written through ZQSampleFileSet, or damaged files are planted, under a temporary root;
// ZQRunReader then reads them and the results are compared with values that can be computed from
// capillary and line. Read's second argument picks the source: 0 is the run scan file "~", 1 the
// capillary's own sample file, and lines count from 1. Closing the writer turns a run in progress
// into a finished one, so the order of Write, Open, Read and Close is part of what is tested.
// Failures come back through CErrorCode, whose message, file and extra text are checked.
constexpr std::uint32_t kMarker = 0xFFFFF000u;

// The lambda keeps its own copy of the folder, so the function it returns stays usable after the
// argument is gone.
ZQRunReader::PathOf pathsIn(const std::filesystem::path& folder)
{
    return [folder](int i) { return capFile(folder, i); };
}

// Needs 97 headers, one per capillary and the run scan file's last. They are taken by value
// because the writer gets a mutable pointer to them, which leaves the caller's set as it was.
void writeRun(const std::filesystem::path& folder, int scans, std::vector<ZQCapFileInfo> headers)
{
    ZQSampleFileSet set;
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data())) << set.Error().ComposeText();
    for (int n = 0; n < scans; ++n)
        ASSERT_EQ(set.Write(scan(n), 1, nullptr, 0, nullptr, nullptr), 1) << set.Error().ComposeText();
    // The close is what makes the run finished: the trailer goes away and the files can be opened
    // with the finished flag 1.
    set.Close();
}

// The setting counts at two moments, when the writer closes and when a reader closes, so a test
// may need to change it in between.
void keepRunScanFile(const char* value)
{
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", value));
}

// Receives the out-parameters of one Read. Nothing here frees the pointers, and `read` starts at
// -1 so that a Read that never sets the count cannot pass for one that found no lines.
struct Lines {
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int read = -1;
};

// Checks `n` lines from `first` of capillary i against the values the run was written with.
void expectLines(const Lines& l, int capillary, int first, int n)
{
    // An ASSERT, not an EXPECT: with fewer lines than asked for, the loop below would index past
    // what was read.
    ASSERT_EQ(l.read, n);
    for (int k = 0; k < n; ++k) {
        SCOPED_TRACE("capillary " + std::to_string(capillary) + " line " + std::to_string(first + k));
        EXPECT_EQ(l.current[k], current(capillary));
        EXPECT_EQ(l.channels[0][k], channel1(capillary, first + k));
        EXPECT_EQ(l.channels[1][k], channel2(capillary, first + k));
        // The run has two channels, and the first channel without data is filled with the marker.
        // CountChannels relies on it to find where the used channels end.
        EXPECT_EQ(l.channels[2][k], kMarker);
    }
}

TEST(RunReader, FinishedRunReadsBackBothDirectionsOfTheStroke)
{
    testkit::TempRoot root;
    keepRunScanFile("yes");
    const auto folder = root / "Run001";
    auto headers = runHeaders();
    // Takes capillary 5 out of use; the run scan file and the sample files answer differently for
    // it further down.
    headers[5].capUsage = 0;
    writeRun(folder, 200, headers);

    ZQScanDataHandler ints(ValueKind::Integer, false);
    ZQRunReader reader;
    CErrorCode error;
    ZQCapFileInfo runHeader;
    ASSERT_TRUE(reader.Open(folder, 1, &runHeader, 1, pathsIn(folder), error)) << error.ComposeText();
    EXPECT_EQ(reader.LineCount(), 200);
    EXPECT_EQ(runHeader.numCapillaries, kCaps);
    EXPECT_FALSE(reader.Available(5));
    EXPECT_TRUE(reader.Available(6));

    // The run scan file: one disk read serves every capillary of the block.
    for (int i : {0, 1, 6, 95}) {
        Lines l;
        ASSERT_TRUE(
            reader.Read(i, 0, ints, &l.current, &l.channels, 11, 20, &l.read, nullptr, nullptr, error))
            << error.ComposeText();
        expectLines(l, i, 11, 20);
        EXPECT_EQ(ZQLineSplitter::CountChannels(l.channels, kMarker), 2);
    }
    EXPECT_EQ(reader.RunScan().DiskReads(), 1);
    Lines unused;
    ASSERT_TRUE(reader.Read(5, 0, ints, &unused.current, &unused.channels, 11, 2, &unused.read, nullptr,
                            nullptr, error));
    EXPECT_EQ(unused.channels[0][0], 0u); // the line of a capillary not in use stays zero

    std::uint32_t* max = nullptr;
    ASSERT_TRUE(reader.GetMaximumIntensity(&max, headers.data(), ints, error));
    EXPECT_EQ(max[0 * kCaps + 3], channel2(3, 11));
    EXPECT_EQ(max[19 * kCaps + 95], channel2(95, 30));
    // A capillary not in use has the marker as its maximum, although its channel values read as
    // zero.
    EXPECT_EQ(max[0 * kCaps + 5], kMarker);

    // The sample files, cut at their last line.
    for (int i : {0, 6, 95}) {
        Lines l;
        ZQCapFileInfo h;
        // Filled beforehand so that the check for empty below proves Read clears the vector when
        // the file has no extended header.
        std::vector<std::uint8_t> ext{1, 2, 3};
        ASSERT_TRUE(reader.Read(i, 1, ints, &l.current, &l.channels, 190, 20, &l.read, &h, &ext, error))
            << error.ComposeText();
        expectLines(l, i, 190, 11);
        EXPECT_EQ(std::string(h.sampleName), std::string("S").append(std::to_string(i)));
        EXPECT_TRUE(ext.empty());
    }
    Lines l;
    // The same capillary read as zeros from the run scan file, but asking for its sample file is
    // an error, and the error names that file.
    EXPECT_FALSE(reader.Read(5, 1, ints, &l.current, &l.channels, 1, 1, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrUnusedCapillary));
    EXPECT_EQ(error.GetFile(), capFile(folder, 5).string());

    ZQScanDataHandler floats(ValueKind::Float, false);
    EXPECT_FALSE(reader.Read(0, 1, floats, &l.current, &l.channels, 1, 1, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrReadTypeMismatch));
    // A count of zero lines is refused with the empty-file error, even though the file has 200
    // lines.
    EXPECT_FALSE(reader.Read(0, 0, ints, &l.current, &l.channels, 1, 0, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrFileEmpty));
    EXPECT_FALSE(reader.Read(96, 0, ints, &l.current, &l.channels, 1, 1, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrInvalidCapillary));

    // By name, as the scan correction library reads finished files.
    ZQRunReader byName;
    // Reading by path needs no Open first; the reader works out from the file itself that it is
    // finished.
    ASSERT_TRUE(byName.Read(capFile(folder, 40), ints, &l.current, &l.channels, 1, 200, &l.read, nullptr,
                            nullptr, error));
    expectLines(l, 40, 1, 200);
    EXPECT_EQ(byName.Finished(), 1);

    reader.Close();
    EXPECT_TRUE(std::filesystem::exists(folder / "~")); // kept
}

TEST(RunReader, RunScanFileOneByteTooLong)
{
    for (const char* keep : {"yes", "no"}) {
        SCOPED_TRACE(keep);
        testkit::TempRoot root;
        keepRunScanFile(keep);
        const auto folder = root / "Run002";
        // The run is always written with "yes" so that "~" is still there to be damaged. The value
        // under test is put back before the reader opens the file.
        keepRunScanFile("yes");
        writeRun(folder, 3, runHeaders());
        keepRunScanFile(keep);
        std::string bytes = testkit::readFile(folder / "~");
        // The extra byte goes in at the front, so everything after it is shifted by one. The new
        // length is the first number in the expected error text, followed by the run's 3 scans
        // twice.
        const std::size_t length = bytes.size() + 1;
        bytes.insert(bytes.begin(), '\0');
        testkit::writeFile(folder / "~", bytes);

        ZQRunReader reader;
        CErrorCode error;
        EXPECT_FALSE(reader.Open(folder, 1, nullptr, 1, pathsIn(folder), error));
        EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrFileCorrupted));
        EXPECT_EQ(error.GetExtra(), "Mismatched numbers on Open(): " + std::to_string(length) + ", 3, 3");
        reader.Close();
        // Close applies the setting even after a failed Open: with "no" the damaged file is
        // removed, with "yes" it stays.
        EXPECT_EQ(std::filesystem::exists(folder / "~"), std::string(keep) == "yes");
    }
}

TEST(RunReader, OpenFlagsAndMissingFiles)
{
    testkit::TempRoot root;
    const auto folder = root / "Run003";
    std::filesystem::create_directories(folder);
    ZQRunReader reader;
    CErrorCode error;
    ZQCapFileInfo h;
    // Asking for the run header of a finished run while the fourth argument is 0 is refused. The
    // same two flags are accepted when the header pointer is null, as the extended header test
    // does.
    EXPECT_FALSE(reader.Open(folder, 1, &h, 0, pathsIn(folder), error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrBadOpenFlags));

    // A run being recorded whose trailer is gone: the run is over.
    EXPECT_FALSE(reader.Open(folder, 0, &h, 0, pathsIn(folder), error));
    EXPECT_TRUE(error.TrailerFileNotFound()) << error.ComposeText();

    // A trailer of the wrong size or kind.
    testkit::writeFile(folder / "~.t", std::string(633, '\0'));
    EXPECT_FALSE(reader.Open(folder, 0, &h, 0, pathsIn(folder), error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrFileCorrupted));
    testkit::writeFile(folder / "~.t", std::string(632, '\0'));
    EXPECT_FALSE(reader.Open(folder, 0, &h, 0, pathsIn(folder), error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrWrongFileType));

    // A finished run's scan file cut short, or of another kind.
    testkit::writeFile(folder / "~", std::string(100, '\0'));
    EXPECT_FALSE(reader.Open(folder, 1, &h, 1, pathsIn(folder), error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrFileCorrupted));
    ZQCapFileInfo trailerKind;
    trailerKind.fileType = kFileTypeTrailer;
    // A complete, well-formed record of the wrong kind gets past the size check and must fail on
    // its type alone.
    const auto record = trailerKind.Encode();
    testkit::writeFile(folder / "~", std::string(record.begin(), record.end()));
    EXPECT_FALSE(reader.Open(folder, 1, &h, 1, pathsIn(folder), error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrWrongFileType));
    EXPECT_EQ(error.GetFile(), (folder / "~").string());
}

TEST(RunReader, RunBeingWrittenIsReadFromFilesAndBuffers)
{
    testkit::TempRoot root;
    const auto folder = root / "Run004";
    auto headers = runHeaders();
    ZQSampleFileSet set;
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data())) << set.Error().ComposeText();
    for (int n = 0; n < 150; ++n)
        ASSERT_EQ(set.Write(scan(n), 1, nullptr, 0, nullptr, nullptr), 1) << set.Error().ComposeText();

    ZQScanDataHandler ints(ValueKind::Integer, false);
    ZQRunReader reader;
    CErrorCode error;
    ZQCapFileInfo h;
    ASSERT_TRUE(reader.Open(folder, 0, &h, 1, pathsIn(folder), error)) << error.ComposeText();
    EXPECT_EQ(reader.LineCount(), 150);
    EXPECT_EQ(h.fileType, kFileTypeRunScan);

    // Capillary 0's file got its first block after 1 line and its second after 97: lines 98 to
    // 150 are still in the writer's buffer. A range that starts past the file's end is taken
    // from its own place in the buffer.
    struct Range {
        int first, count, expected;
    } ranges[] = {{1, 150, 150}, {90, 20, 20}, {120, 50, 31}, {150, 1, 1}};
    for (int i : {0, 60, 95}) {
        for (const Range& r : ranges) {
            Lines l;
            ASSERT_TRUE(reader.Read(i, 1, ints, &l.current, &l.channels, r.first, r.count, &l.read, nullptr,
                                    nullptr, error))
                << error.ComposeText();
            EXPECT_FALSE(error.IsError()) << error.ComposeText();
            expectLines(l, i, r.first, r.expected);
        }
        Lines l;
        ASSERT_TRUE(
            reader.Read(i, 0, ints, &l.current, &l.channels, 141, 10, &l.read, nullptr, nullptr, error));
        expectLines(l, i, 141, 10);
    }

    // Scans the run scan file does not hold yet read as zeros, and are read again later.
    Lines l;
    ASSERT_TRUE(reader.Read(3, 0, ints, &l.current, &l.channels, 149, 4, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(l.channels[0][1], channel1(3, 150));
    EXPECT_EQ(l.channels[0][2], 0u);
    ASSERT_EQ(set.Write(scan(150), 1, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_TRUE(reader.Read(3, 0, ints, &l.current, &l.channels, 149, 4, &l.read, nullptr, nullptr, error));
    EXPECT_EQ(l.channels[0][2], channel1(3, 151));
    // The sample file side counts only lines that exist: of 151 to 155 it returns one, with no
    // zeros for the rest.
    ASSERT_TRUE(reader.Read(3, 1, ints, &l.current, &l.channels, 151, 5, &l.read, nullptr, nullptr, error));
    expectLines(l, 3, 151, 1);

    reader.Close();
    EXPECT_TRUE(std::filesystem::exists(folder / "~")); // still the writer's
    set.Close();
    // Closing the writer removed the trailer. A reader still treating the run as in progress gets
    // this error, which is how it learns that the run is over.
    EXPECT_FALSE(reader.Read(3, 1, ints, &l.current, &l.channels, 1, 1, &l.read, nullptr, nullptr, error));
    EXPECT_TRUE(error.TrailerFileNotFound());
}

TEST(RunReader, OneFileModeReadsBackInEitherValueType)
{
    testkit::TempRoot root;
    const std::vector<std::uint8_t> xh = {0x05, 0x02, 'A', 0x00, 0x65, 0x00, 0xFC}; // 7 bytes
    const int kLines = 10000;
    for (int dataType : {0, 1}) {
        SCOPED_TRACE(dataType ? "floats" : "integers");
        const auto folder = root / (dataType ? "Floats" : "Ints");
        std::vector<std::uint32_t> values[5];
        for (int a = 0; a < 5; ++a)
            for (int k = 0; k < kLines; ++k)
                values[a].push_back(dataType ? std::bit_cast<std::uint32_t>(0.5f * k + a)
                                             : static_cast<std::uint32_t>(100000 * a + k));
        {
            ZQSampleFileSet set;
            set.SetCurrentType(dataType);
            ZQCapFileInfo header;
            SetHeaderText(header.sampleName, "corrected");
            ASSERT_EQ(set.Open(folder, 3, header, &xh), 1) << set.Error().ComposeText();
            const void* channels[4] = {values[1].data(), values[2].data(), values[3].data(),
                                       values[4].data()};
            ASSERT_EQ(set.Write(3, values[0].data(), channels, kLines), 1) << set.Error().ComposeText();
            set.Close();
        }
        const auto path = ZQSampleFileSet::DefaultPath(folder, 3, kCaps, false);
        ZQScanDataHandler right(dataType ? ValueKind::Float : ValueKind::Integer, false);
        ZQScanDataHandler wrong(dataType ? ValueKind::Integer : ValueKind::Float, false);
        ZQRunReader reader;
        CErrorCode error;
        Lines l;
        ZQCapFileInfo h;
        std::vector<std::uint8_t> ext;
        ASSERT_TRUE(reader.Read(path, right, &l.current, &l.channels, 3270, 10, &l.read, &h, &ext, error))
            << error.ComposeText();
        ASSERT_EQ(l.read, 10);
        EXPECT_EQ(ext, xh);
        EXPECT_EQ(h.numLines, kLines);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(l.current[k], values[0][3269 + static_cast<std::size_t>(k)]);
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(l.channels[c][k], values[c + 1][3269 + static_cast<std::size_t>(k)]);
        }
        EXPECT_FALSE(
            reader.Read(path, wrong, &l.current, &l.channels, 1, 1, &l.read, nullptr, nullptr, error));
        EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(kErrReadTypeMismatch));
    }
}

TEST(RunReader, ExtendedHeaderFromTheRunControlMappingReadsBack)
{
    testkit::TempRoot root;
    const std::vector<std::uint8_t> xh = {0x05, 0x04, 'K', 'E', 'Y', 0x00, 0x65, 0x01, 0x33, 0xFC};
    os::NamedMapping mapping;
    // The mapping has to be published before the writer opens the run, and it stays alive in this
    // scope until the test ends.
    ASSERT_TRUE(runfixture::publishExtendedHeader(mapping, xh));
    const auto folder = root / "Run005";
    writeRun(folder, 3, runHeaders());

    ZQScanDataHandler ints(ValueKind::Integer, false);
    ZQRunReader reader;
    CErrorCode error;
    ASSERT_TRUE(reader.Open(folder, 1, nullptr, 0, pathsIn(folder), error)) << error.ComposeText();
    Lines l;
    std::vector<std::uint8_t> ext;
    ASSERT_TRUE(reader.Read(95, 1, ints, &l.current, &l.channels, 1, 3, &l.read, nullptr, &ext, error))
        << error.ComposeText();
    EXPECT_EQ(capFile(folder, 95).filename(), "A01.rsd");
    EXPECT_EQ(ext, xh);
    expectLines(l, 95, 1, 3);
    // The same vector still holds A01's header from the read before, so an empty result shows that
    // the neighbouring file has none and that old contents are dropped.
    ASSERT_TRUE(reader.Read(94, 1, ints, &l.current, &l.channels, 1, 3, &l.read, nullptr, &ext, error));
    EXPECT_TRUE(ext.empty());
}

TEST(RunReader, RawRunReadsTheSameFromRunScanAndSampleFiles)
{
    testkit::TempRoot root;
    keepRunScanFile("yes");
    ZQCapLoc loc;
    for (int i = 0; i < 96; ++i) {
        // Each capillary gets two neighbouring points of the scan, one per channel. The last pair
        // is 1906 and 1907, inside the 2000 points of each packet.
        loc.loc[i] = static_cast<std::uint16_t>(20 * i + 6);
        loc.loc[96 + i] = static_cast<std::uint16_t>(20 * i + 7);
    }
    const auto folder = root / "Raw";
    {
        ZQSampleFileSet set;
        auto headers = runHeaders();
        ASSERT_TRUE(set.OpenForWriting(folder, true, true, headers.data()));
        for (int n = 0; n < 40; ++n) {
            testpkt::ScanPacket s;
            s.method = 1;
            s.direction = n % 2 ? 'R' : 'F';
            s.currents.assign(96, static_cast<std::uint16_t>(n));
            s.raw.resize(2000);
            for (std::size_t k = 0; k < s.raw.size(); ++k)
                s.raw[k] = static_cast<std::uint16_t>((k * 37 + static_cast<std::size_t>(n) * 11) % 5000);
            ASSERT_EQ(set.Write(s.make(), 1, &loc, 2, nullptr, nullptr), 1) << set.Error().ComposeText();
        }
        set.Close();
    }
    ZQScanDataHandler ints(ValueKind::Integer, false);
    ZQRunReader reader;
    CErrorCode error;
    ASSERT_TRUE(reader.Open(folder, 1, nullptr, 1, pathsIn(folder), error)) << error.ComposeText();
    for (int i : {0, 31, 95}) {
        SCOPED_TRACE(i);
        Lines a, b;
        ASSERT_TRUE(
            reader.Read(i, 0, ints, &a.current, &a.channels, 1, 40, &a.read, nullptr, nullptr, error));
        // The first result is copied out because both reads go through the same handler; comparing
        // the pointers' contents afterwards could compare one buffer with itself.
        std::vector<std::uint32_t> fromRunScan[5];
        fromRunScan[0].assign(a.current, a.current + 40);
        for (int c = 0; c < 4; ++c)
            fromRunScan[c + 1].assign(a.channels[c], a.channels[c] + 40);
        ASSERT_TRUE(
            reader.Read(i, 1, ints, &b.current, &b.channels, 1, 40, &b.read, nullptr, nullptr, error));
        EXPECT_EQ(fromRunScan[0], std::vector<std::uint32_t>(b.current, b.current + 40));
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(fromRunScan[c + 1], std::vector<std::uint32_t>(b.channels[c], b.channels[c] + 40));
        EXPECT_EQ(ZQLineSplitter::CountChannels(b.channels, kMarker), 2);
        // Guards the comparisons above: two sources that both returned a constant, such as zeros,
        // would agree with each other.
        EXPECT_NE(fromRunScan[1][0], fromRunScan[1][1]);
    }
}

} // namespace
