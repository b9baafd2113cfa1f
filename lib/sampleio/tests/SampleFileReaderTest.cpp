// SampleFileReaderTest.cpp -- reading blocks of lines from finished sample files, splitting them
// into channels, and every check a damaged file fails.
#include "LineSplitter.h"
#include "MaximumIntensity.h"
#include "SampleFileReader.h"

#include <sampleio/SampleFileFormat.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace sampleio;

// Stands in a line for a value that was not recorded. As an unsigned number it exceeds the real
// values used beside it in these tests, so a plain search for the largest channel would return it
// unless it is skipped.
constexpr std::uint32_t kMarker = 0xFFFFF000u;

// The offset counts bytes, not words, and the value is stored little-endian to match LoadLe32 in
// lineValue.
void put32(std::vector<std::uint8_t>& b, std::size_t off, std::uint32_t v)
{
    os::storeLE32(os::writableBytesOf(b), off, v);
}

// Line k (from 1) of capillary file: current 1000 + k, channel c value 100 x c + k.
std::vector<std::uint8_t> numberedLines(int n)
{
    std::vector<std::uint8_t> lines(20 * static_cast<std::size_t>(n));
    for (int k = 1; k <= n; ++k) {
        const std::size_t at = 20 * static_cast<std::size_t>(k - 1);
        put32(lines, at, 1000u + k);
        for (int c = 1; c <= 4; ++c)
            put32(lines, at + 4 * c, 100u * c + k);
    }
    return lines;
}

// Lays out the lines first, then the padded extended header, then the 632-byte header at the very
// end. The damage tests depend on this and find header fields by counting back from the end of the
// file.
std::vector<std::uint8_t> sampleFile(int lines, std::vector<std::uint8_t> ext = {}, int raw = 1)
{
    ZQCapFileInfo h;
    h.version = 3.1f;
    h.raw = raw;
    h.fileType = kFileTypeSample;
    SetHeaderText(h.sampleName, "Sample 7");
    return BuildSampleFile(h, numberedLines(lines), ext);
}

void store(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes)
{
    // Building the string from an iterator pair keeps zero bytes, which a C string would end at.
    testkit::writeFile(p, std::string(bytes.begin(), bytes.end()));
}

// Keeps the reader together with its results, because lineValue still asks the reader for its
// lines after readFile has returned. A fresh object per read also keeps one case's header,
// extended header or error out of the next.
struct Read {
    bool ok = false;
    CErrorCode error;
    ZQSampleFileReader reader;
    ZQCapFileInfo header;
    std::vector<std::uint8_t> ext;
};

// Line numbers start at 1. The request only points at r.header and r.ext, so r must outlive the
// call. The second error object, attach, is dropped; the tests look at r.error alone.
void readFile(Read& r, const std::filesystem::path& p, int first, int count, int rawFlag = 1)
{
    ZQSampleReadRequest q;
    q.path = p;
    q.first = first;
    q.count = count;
    q.rawFlag = rawFlag;
    q.header = &r.header;
    q.extendedHeader = &r.ext;
    CErrorCode attach;
    r.ok = r.reader.Read(q, r.error, attach);
}

std::uint32_t lineValue(const ZQSampleFileReader& r, std::size_t line, int value)
{
    return LoadLe32(r.Lines() + 20 * line + 4 * value);
}

TEST(SampleFileReader, RangeIsClampedToTheFile)
{
    testkit::TempRoot root;
    const auto file = root / "A01.rsd";
    store(file, sampleFile(10));

    Read r;
    readFile(r, file, 5, 10);
    ASSERT_TRUE(r.ok) << r.error.ComposeText();
    ASSERT_EQ(r.reader.LinesRead(), 6u);
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(lineValue(r.reader, k, 0), 1005u + k);
        EXPECT_EQ(lineValue(r.reader, k, 4), 405u + k);
    }
    EXPECT_STREQ(r.header.sampleName, "Sample 7");

    // Clamping applies only to the end of a block. A start outside the file or a count below 1 is
    // an error, not an empty success.
    struct Case {
        const char* what;
        int first, count;
    } bad[] = {{"first beyond the last line", 11, 1},
               {"first line 0", 0, 3},
               {"no lines asked for", 1, 0},
               {"negative count", 1, -5}};
    for (const Case& c : bad) {
        SCOPED_TRACE(c.what);
        Read b;
        readFile(b, file, c.first, c.count);
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(b.error.GetMessage(), CErrorCode::GetString(kErrArgumentsOutOfRange));
    }
}

TEST(SampleFileReader, ExtendedHeaderComesBackUnpadded)
{
    testkit::TempRoot root;
    const auto file = root / "B01.rsd";
    const std::vector<std::uint8_t> ext{1, 2, 3, 4, 5, 6, 0xFC};
    store(file, sampleFile(3, ext));
    Read r;
    readFile(r, file, 1, 3);
    ASSERT_TRUE(r.ok) << r.error.ComposeText();
    EXPECT_EQ(r.ext, ext);
    // The offset is measured back from the end of the file: 7 bytes are padded to 8, and 632 + 8 =
    // 640. The length field is what lets the reader drop the padding byte again.
    EXPECT_EQ(r.header.extHeaderOffset, 640u);
    EXPECT_EQ(lineValue(r.reader, 2, 1), 103u);
}

TEST(SampleFileReader, DamagedFilesGiveTheirErrors)
{
    testkit::TempRoot root;
    // 200 bytes of lines, 4 of extended header and 632 of header make 836 bytes. Four bytes need
    // no padding, so the stored offset is 636.
    const std::vector<std::uint8_t> good = sampleFile(10, {9, 9, 9, 0xFC});

    auto longer = sampleFile(10);
    // The extra byte goes in front so that the header at the end stays readable. 833 - 632 leaves
    // 201 bytes, which is no whole number of 20-byte lines.
    longer.insert(longer.begin(), 0);
    auto v14 = sampleFile(10);
    {
        // Version 1.4 has no extended header, whatever its offset and length say.
        ZQCapFileInfo h = ZQCapFileInfo::Decode(std::span(v14).last<632>());
        h.version = 1.4f;
        // If these were honoured the file would fail: 700 - 632 - 12 leaves 56 bytes of padding.
        h.extHeaderOffset = 700;
        h.extHeaderLength = 12;
        auto rec = h.Encode();
        std::memcpy(v14.data() + v14.size() - 632, rec.data(), 632);
    }
    auto offsetPastEnd = good;
    put32(offsetPastEnd, offsetPastEnd.size() - 632 + 454, 100000);
    auto lengthBeyondOffset = good;
    // The offset stays 636, leaving room for 4 bytes between it and the header, fewer than the 9
    // claimed.
    put32(lengthBeyondOffset, lengthBeyondOffset.size() - 632 + 458, 9);
    auto paddedByFour = good; // offset 640 with length 4 would be 4 bytes of padding
    put32(paddedByFour, paddedByFour.size() - 632 + 454, 640);
    put32(paddedByFour, paddedByFour.size() - 632 + 458, 4);
    // 632 - 0xFFFFFFFF - 632 wraps to 1 in 32 bits: a length that must not pass for padding.
    auto lengthWrapsPastOffset = sampleFile(10);
    put32(lengthWrapsPastOffset, lengthWrapsPastOffset.size() - 632 + 454, 632);
    put32(lengthWrapsPastOffset, lengthWrapsPastOffset.size() - 632 + 458, 0xFFFFFFFFu);
    auto negativeLines = sampleFile(0);
    // The line count becomes -2147483648. Twenty times 0x80000000 wraps to 0 in 32 bits, which
    // would agree with the zero bytes of lines present, so comparing sizes that way would not
    // catch it.
    put32(negativeLines, negativeLines.size() - 632 + 616, 0x80000000u);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int rawFlag;
        int id;
        std::string extra;
    } cases[] = {
        {"good file", good, 1, 0, ""},
        {"one byte longer", longer, 1, kErrFileCorrupted, "Mismatched numbers on Read(): 833, 0, 632"},
        {"version 1.4 ignores the offset", v14, 1, 0, ""},
        {"shorter than a header", std::vector<std::uint8_t>(631, 0), 1, kErrFileCorrupted, ""},
        {"extended header offset past the end", offsetPastEnd, 1, kErrFileCorrupted, ""},
        {"extended header longer than its offset", lengthBeyondOffset, 1, kErrFileCorrupted, ""},
        {"four bytes of padding", paddedByFour, 1, kErrFileCorrupted, ""},
        {"extended header length wrapping past its offset", lengthWrapsPastOffset, 1, kErrFileCorrupted, ""},
        {"negative line count", negativeLines, 1, kErrFileCorrupted,
         "Mismatched numbers on Read(): 632, 0, 632"},
        {"float reader of an integer file", good, 0, kErrReadTypeMismatch, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = root / "C01.rsd";
        store(file, c.bytes);
        Read r;
        readFile(r, file, 1, 10, c.rawFlag);
        // An id of 0 marks a file that must be read. It skips the error checks below.
        if (c.id == 0) {
            EXPECT_TRUE(r.ok) << r.error.ComposeText();
            continue;
        }
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error.GetMessage(), CErrorCode::GetString(c.id));
        EXPECT_EQ(r.error.GetFile(), file.string());
        if (!c.extra.empty()) {
            EXPECT_EQ(r.error.GetExtra(), c.extra);
        }
        // A failed read must not hand over an extended header, even where the file holds a sound
        // one, as in the type mismatch case.
        EXPECT_TRUE(r.ext.empty());
    }

    Read missing;
    readFile(missing, root / "nothing.rsd", 1, 1);
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error.GetMessage(), CErrorCode::GetString(kErrFileNotFound));
}

TEST(LineSplitter, CurrentMarkerReadsZeroChannelMarkersStay)
{
    // Two lines of a two-channel run without current collection.
    std::vector<std::uint8_t> lines(40);
    for (int k = 0; k < 2; ++k) {
        put32(lines, 20 * k, kMarker);
        put32(lines, 20 * k + 4, 10u + k);
        put32(lines, 20 * k + 8, 20u + k);
        put32(lines, 20 * k + 12, kMarker);
        put32(lines, 20 * k + 16, 0);
    }
    ZQLineSplitter split;
    CErrorCode error;
    ASSERT_TRUE(split.Split(reinterpret_cast<const std::byte*>(lines.data()), 20, 2, kMarker, error));
    EXPECT_EQ(split.Current()[0], 0u);
    EXPECT_EQ(split.Current()[1], 0u);
    EXPECT_EQ(split.Channels()[0][1], 11u);
    EXPECT_EQ(split.Channels()[1][0], 20u);
    EXPECT_EQ(split.Channels()[2][0], kMarker);
    // Channel 4 holds 0, not the marker, yet the count is 2 and not 3: an unused channel 3 keeps
    // channel 4 from counting.
    EXPECT_EQ(ZQLineSplitter::CountChannels(split.Channels(), kMarker), 2);

    // Nothing read: the arrays still point at a readable value.
    ASSERT_TRUE(split.Split(nullptr, 20, 0, kMarker, error));
    // The placeholder value is not the marker, so all four channels count. Null channel pointers,
    // in contrast, count as none.
    EXPECT_EQ(ZQLineSplitter::CountChannels(split.Channels(), kMarker), 4);
    const std::uint32_t* none[4] = {};
    EXPECT_EQ(ZQLineSplitter::CountChannels(none, kMarker), 0);
}

TEST(MaximumIntensity, LargestChannelPerScanAndCapillary)
{
    // Two scans of three capillaries; capillary 2 is not in use.
    const std::size_t scanLength = 12 + 20 * 3;
    std::vector<std::uint8_t> records(2 * scanLength);
    // Byte offset of a capillary's line: 12 bytes precede the lines of each scan, so scan 1,
    // capillary 2 starts at 72 + 12 + 40 = 124. Channels begin 4 bytes further on, after the
    // current.
    auto line = [&](int s, int i) { return s * scanLength + 12 + 20 * i; };
    put32(records, line(0, 0) + 4, 5);
    put32(records, line(0, 0) + 8, 0x9000);
    put32(records, line(0, 0) + 12, kMarker);
    for (int c = 1; c <= 4; ++c)
        put32(records, line(0, 1) + 4 * c, kMarker);
    put32(records, line(1, 0) + 16, 7);
    // A real value in the unused capillary; the marker expected in its place shows that capUsage
    // overrides the data.
    put32(records, line(1, 2) + 4, 99);

    ZQCapFileInfo headers[3];
    headers[2].capUsage = 0;
    ZQMaximumIntensity max;
    CErrorCode error;
    ASSERT_TRUE(max.Compute(reinterpret_cast<const std::byte*>(records.data()), 2, scanLength, 3, headers,
                            false, kMarker, error));
    const std::vector<std::uint32_t> got(max.Values(), max.Values() + max.Size());
    // Scan by scan, three capillaries each. All channels at the marker give the marker, while the
    // untouched line of scan 1, capillary 1 gives 0, a genuine maximum.
    EXPECT_EQ(got, (std::vector<std::uint32_t>{0x9000, kMarker, kMarker, 7, 0, kMarker}));

    // As floats: -1.0 is below 0.5; without headers every capillary counts.
    std::vector<std::uint8_t> one(12 + 20);
    // Compared as unsigned bits, -1.0 (0xBF800000) would beat 0.5 (0x3F000000), so this fails
    // unless the values are compared as floats. The marker passed here would also win as a float
    // if it were not skipped.
    const float a = -1.0f, b = 0.5f;
    std::uint32_t ab, bb;
    std::memcpy(&ab, &a, 4);
    std::memcpy(&bb, &b, 4);
    put32(one, 16, ab);
    put32(one, 20, bb);
    put32(one, 24, 0x4F7FFFF0u);
    put32(one, 28, ab);
    ASSERT_TRUE(max.Compute(reinterpret_cast<const std::byte*>(one.data()), 1, 32, 1, nullptr, true,
                            0x4F7FFFF0u, error));
    EXPECT_EQ(max.Values()[0], bb);
}

} // namespace
