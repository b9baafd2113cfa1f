// TiffReadTest.cpp -- reading directories: values in both byte orders, skipped entries, the chain's
// end, hostile counts and offsets, and the dump report.
#include "TiffFixture.h"

#include <core/File.h>
#include <core/Tiff.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>

using tifftest::Builder;

namespace {

// Builds small files, many of them malformed, and checks what Tiff makes of them. The fixture
// saves the bytes, opens and reads them through one Tiff object, and returns Read's status. The
// tests then ask that object for tags, directory counts or the dump report. Since a test may read
// several files in turn, each Read has to replace what the one before left behind. Even a refused
// file is often inspected afterwards, because the reader is expected to keep the values it could
// read.
class TiffRead : public ::testing::Test {
protected:
    // Writes the bytes to a file, opens it through Tiff and reads it; returns Read's result.
    int read(const std::vector<std::byte>& bytes, bool dump = false)
    {
        const auto path = root / "in.tif";
        tifftest::save(path, bytes);
        // The report is switched on or off before the file is opened, since it is collected while
        // reading.
        tiff.ReadSetDump(dump ? 1 : 0);
        const int h = tiff.Open(path.c_str(), 0x8020);
        EXPECT_GE(h, 0);
        const int r = tiff.Read(h);
        tiff.Close(h);
        return r;
    }
    std::uint32_t u32(std::uint16_t tag, int dir = 0)
    {
        std::uint32_t count = 0, v = 0;
        // With a null buffer getTAG reports only the count. Checking for 1 first ensures that the
        // fetch below fits into v.
        tiff.getTAG(tag, nullptr, count, dir);
        EXPECT_EQ(count, 1u) << tag;
        tiff.getTAG(tag, &v, count, dir);
        return v;
    }
    std::uint16_t u16(std::uint16_t tag, int dir = 0)
    {
        std::uint32_t count = 0;
        std::uint16_t v = 0;
        tiff.getTAG(tag, &v, count, dir);
        return v;
    }
    // A one-strip 8-bit grey image with the given extra entries.
    static Builder grey(std::uint16_t format, std::uint32_t width = 4, std::uint32_t length = 2)
    {
        Builder b(format);
        // The samples come directly after the header, so at is 8. With the default 4 x 2 pixels
        // they take 8 bytes, which puts the first directory at offset 16.
        const std::uint32_t at = b.data(width * length);
        b.longs(TAG_NewSubfileType, {0});
        b.longs(TAG_ImageWidth, {width});
        b.longs(TAG_ImageLength, {length});
        b.shorts(TAG_BitsPerSample, {8});
        b.shorts(TAG_Compression, {1});
        b.shorts(TAG_PhotometricInterpretation, {1});
        b.longs(TAG_StripOffsets, {at});
        return b;
    }

    testkit::TempRoot root;
    Tiff tiff;
};

TEST_F(TiffRead, HeaderIsCheckedForByteOrderAndVersion)
{
    // The headers are written out by hand because Builder cannot make truncated or mixed ones. A
    // first offset of 0 is a valid empty file, while 200 lies far outside the 8 bytes present.
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        int result;
    } cases[] = {
        {"neither II nor MM", {'I', 'M', 42, 0, 8, 0, 0, 0}, TIFF_NOT_TIFF},
        {"short header", {'I', 'I', 42}, TIFF_NOT_TIFF},
        {"version 43", {'I', 'I', 43, 0, 8, 0, 0, 0}, TIFF_BAD_VERSION},
        {"version 50 accepted, no directory", {'M', 'M', 0, 50, 0, 0, 0, 0}, TIFF_OK},
        {"first offset missing", {'I', 'I', 42, 0, 8, 0}, TIFF_NOT_TIFF},
        {"first directory beyond the end", {'I', 'I', 42, 0, 200, 0, 0, 0}, TIFF_NOT_TIFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::byte> b(c.bytes.size());
        std::memcpy(b.data(), c.bytes.data(), b.size());
        EXPECT_EQ(read(b), c.result);
    }
}

TEST_F(TiffRead, ValuesReadTheSameInBothByteOrders)
{
    for (std::uint16_t format : {TIFF_INTEL, TIFF_MOTOROLA}) {
        SCOPED_TRACE(format);
        Builder b = grey(format);
        b.shorts(TAG_PageNumber, {3, 7});
        b.ascii(TAG_Make, "abc"); // 4 bytes: inline
        b.ascii(TAG_Model, "abcd"); // 5 bytes: at an offset
        b.rationals(TAG_XResolution, {300, 2});
        b.rationals(TAG_PrimaryChromaticities, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        b.longs(TAG_FileTag, {65536});
        // Eighteen values, one more than the 17 the directory record is checked for. The record
        // keeps the file's count of 18, but getTAG reports 16.
        b.shorts(TAG_ColorTable, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
        ASSERT_EQ(read(b.bytes()), TIFF_OK);

        std::uint16_t page[2];
        // getTAG overwrites count on each call, so one variable serves all the checks.
        std::uint32_t count = 0;
        tiff.getTAG(TAG_PageNumber, page, count, 0);
        EXPECT_EQ(count, 2u);
        EXPECT_EQ(page[0], 3);
        EXPECT_EQ(page[1], 7);

        char text[8];
        tiff.getTAG(TAG_Make, text, count, 0);
        EXPECT_EQ(count, 4u);
        EXPECT_STREQ(text, "abc");
        tiff.getTAG(TAG_Model, text, count, 0);
        EXPECT_EQ(count, 5u);
        EXPECT_STREQ(text, "abcd");

        std::uint32_t r[12];
        tiff.getTAG(TAG_XResolution, r, count, 0);
        EXPECT_EQ(r[0], 300u);
        EXPECT_EQ(r[1], 2u);
        // Six rationals fill twelve words, and count gives the number of pairs rather than words.
        tiff.getTAG(TAG_PrimaryChromaticities, r, count, 0);
        EXPECT_EQ(count, 6u);
        for (std::uint32_t i = 0; i < 12; ++i)
            EXPECT_EQ(r[i], i + 1);

        // FileTag 65536 is a Lumiscan gel: only its low 16 bits classify.
        EXPECT_EQ(tiff.GetZQIFDDir(), 0);
        const TiffIFDStdDirStruct* d = tiff.getStdDir();
        EXPECT_EQ(d->ColorTableCount, 18u);
        EXPECT_EQ(d->ColorTable[16], 17);
        tiff.getTAG(TAG_ColorTable, nullptr, count, 0);
        EXPECT_EQ(count, 16u);
        EXPECT_EQ(tiff.IsTIFF(0), 1);
        EXPECT_EQ(tiff.IsTIFFClassG(0), 1);
    }
}

TEST_F(TiffRead, ShortFormsAreWidenedWithoutSign)
{
    Builder b(TIFF_MOTOROLA);
    const std::uint32_t at = b.data(8);
    // 40000 has the top bit of a SHORT set, so widening it as a signed number would give
    // 4294941760.
    b.shorts(TAG_ImageWidth, {40000});
    b.shorts(TAG_ImageLength, {1});
    b.shorts(TAG_BitsPerSample, {8});
    b.shorts(TAG_StripOffsets, {static_cast<std::uint16_t>(at), 65535});
    b.shorts(TAG_FileTag, {5}); // FileTag must be LONG: this entry is skipped
    b.longs(TAG_SubIFDs, {12345});
    ASSERT_EQ(read(b.bytes()), TIFF_NOT_TIFF); // 40000 samples do not fit in the file
    EXPECT_EQ(u32(TAG_ImageWidth), 40000u);
    std::uint32_t offsets[2], count = 0;
    tiff.getTAG(TAG_StripOffsets, offsets, count, 0);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(offsets[0], at);
    EXPECT_EQ(offsets[1], 65535u);
    // The values are handed out as 32-bit numbers, yet the record still remembers that the file
    // stored them as SHORT.
    EXPECT_EQ(tiff.getStdDir()->StripOffsets.type, TIFF_SHORT);
    EXPECT_EQ(u32(TAG_FileTag), TIFF_ABSENT32);
}

TEST_F(TiffRead, ColorTableWithoutValuesIsDerivedFromTheSampleRange)
{
    Builder b = grey(TIFF_INTEL);
    b.shorts(TAG_MinSampleValue, {7});
    b.shorts(TAG_MaxSampleValue, {1600});
    b.longs(TAG_FileTag, {1});
    // A count of 0 with no data: the entry is present but empty, which makes the reader fill the
    // table itself.
    b.add(TAG_ColorTable, 3, 0, {});
    ASSERT_EQ(read(b.bytes()), TIFF_OK);
    const TiffIFDStdDirStruct* d = tiff.getStdDir();
    EXPECT_EQ(d->ColorTable[0], 7);
    // Entry 0 is the smallest sample value. The others divide the largest by 17 - i in whole
    // numbers: 1600/16 = 100 for i = 1, 1600/15 = 106 for i = 2, and 1600 for i = 16.
    for (int i = 1; i < 17; ++i)
        EXPECT_EQ(d->ColorTable[i], 1600 / (17 - i)) << i;
    // The count stays at what the file said, so a derived table can be told from a stored one.
    EXPECT_EQ(d->ColorTableCount, 0u);
}

TEST_F(TiffRead, ChainEndsAtTheFileEndAtALoopAndAtTheDirectoryLimit)
{
    {
        SCOPED_TRACE("next offset past the end");
        Builder b = grey(TIFF_INTEL);
        // The bad offset only ends the chain, and the directory before it still counts as read.
        b.lastNext(100000);
        EXPECT_EQ(read(b.bytes()), TIFF_OK);
        EXPECT_EQ(tiff.getFileNumIFDStdDir(), 1);
    }
    {
        SCOPED_TRACE("second directory points back at the first");
        Builder b = grey(TIFF_INTEL);
        b.newDirectory();
        b.longs(TAG_NewSubfileType, {1});
        b.lastNext(8 + 8); // the first directory follows the 8 sample bytes
        EXPECT_EQ(read(b.bytes()), TIFF_OK);
        // The loop is noticed on the way back to the first directory, so each directory is counted
        // once.
        EXPECT_EQ(tiff.getFileNumIFDStdDir(), 2);
        EXPECT_EQ(tiff.GetReducedResolutionIFDDir(), 1);
    }
    {
        SCOPED_TRACE("2000 directories");
        // Builds 2001 directories, the grey one and 2000 more. The reader stops at its limit and
        // still reports success.
        Builder b = grey(TIFF_INTEL);
        for (int i = 0; i < 2000; ++i) {
            b.newDirectory();
            b.longs(TAG_NewSubfileType, {2});
        }
        EXPECT_EQ(read(b.bytes()), TIFF_OK);
        EXPECT_EQ(tiff.getFileNumIFDStdDir(), TIFF_MAX_DIRECTORIES);
    }
}

TEST_F(TiffRead, HostileCountsAndOffsetsAreRefusedBeforeAllocating)
{
    // Several of these wrap in 32-bit arithmetic: 0x40000000 LONGs take exactly 2^32 bytes, which
    // becomes 0, and 16 bytes at 0xFFFFFFF0 end at 0. A bounds check has to use wider numbers or
    // it would let them through.
    struct Case {
        const char* name;
        TiffTag tag;
        std::uint16_t type;
        std::uint32_t count;
        std::uint32_t value;
    } cases[] = {
        {"huge BYTE-less SHORT array", TAG_ColorMap, 3, 0x7FFFFFFF, 8},
        {"huge LONG array", TAG_StripByteCounts, 4, 0x40000000, 8},
        {"rational array past the end", TAG_WhitePoint, 5, 2, 0xFFFFFFF0},
        {"string past the end", TAG_Software, 2, 0xFFFFFFFF, 16},
        {"rational offset past the end", TAG_XResolution, 5, 1, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Builder b = grey(TIFF_INTEL);
        // The four bytes go into the value field as they are, so the reader takes them for an
        // offset wherever the declared count needs more room than the field.
        std::vector<std::byte> field(4);
        b.put32(field, 0, c.value);
        b.add(c.tag, c.type, c.count, field);
        // The value stays absent, the status says why, and everything else was still read.
        EXPECT_EQ(read(b.bytes(), true), TIFF_NO_MEMORY);
        EXPECT_EQ(u32(TAG_ImageWidth), 4u);
        // Preset to 99 so that a 0 can only come from getTAG.
        std::uint32_t count = 99;
        tiff.getTAG(c.tag, nullptr, count, 0);
        // For rationals only the status is checked, not the count.
        if (c.type != 5) {
            EXPECT_EQ(count, 0u);
        }
    }
}

TEST_F(TiffRead, DirectoriesSharingOneLargeBlockCannotMultiplyIt)
{
    // 100 directories whose 14 strings all point at the same 32 KiB of text: 45 MB if each were
    // kept, from a file of 50 KB.
    constexpr std::uint32_t kBlock = 32 * 1024;
    const TiffTag strings[] = {TAG_DocumentName, TAG_ImageDescription, TAG_Make,       TAG_Model,
                               TAG_PageName,     TAG_Software,         TAG_DateTime,   TAG_Artist,
                               TAG_HostComputer, TAG_LabName,          TAG_SampleInfo, TAG_PrepDate,
                               TAG_PrepTime,     TAG_FileUnits};
    Builder b(TIFF_INTEL);
    const std::uint32_t text = b.data(kBlock);
    std::vector<std::byte> field(4);
    b.put32(field, 0, text);
    for (int dir = 0; dir < 100; ++dir) {
        if (dir > 0)
            b.newDirectory();
        b.longs(TAG_NewSubfileType, {2});
        for (TiffTag tag : strings)
            b.add(tag, TIFF_ASCII, kBlock, field);
    }
    std::vector<std::byte> bytes = b.bytes();
    // The last byte of the block stays zero, so each string that points there ends inside it.
    std::fill(bytes.begin() + text, bytes.begin() + text + kBlock - 1, std::byte{'x'});

    EXPECT_EQ(read(bytes), TIFF_NO_MEMORY);
    // Running out of allowance for strings must not end the chain: all 100 directories are still
    // listed.
    ASSERT_EQ(tiff.getFileNumIFDStdDir(), 100);
    std::uint64_t held = 0;
    for (int dir = 0; dir < 100; ++dir)
        for (TiffTag tag : strings) {
            std::uint32_t count = 0;
            tiff.getTAG(tag, nullptr, count, dir);
            held += count;
        }
    // The first strings are read whole; the rest stay absent once a few file sizes were copied.
    std::uint32_t count = 0;
    tiff.getTAG(TAG_DocumentName, nullptr, count, 0);
    EXPECT_EQ(count, kBlock);
    // The file is 8 + 32768 + 100 * 186 = 51376 bytes, so the bound is 271040. That leaves room
    // for eight of the 1400 strings.
    EXPECT_LE(held, 4 * bytes.size() + 65536);
}

TEST_F(TiffRead, SizeCheckCountsSamplesPerPixelAndSkipsImagesWithoutStrips)
{
    Builder b = grey(TIFF_INTEL, 40, 40); // one sample per pixel in the file, three claimed
    // 40 x 40 pixels with three samples need 4800 bytes, but the whole file has only 1710.
    b.shorts(TAG_SamplesPerPixel, {3});
    EXPECT_EQ(read(b.bytes()), TIFF_NOT_TIFF);

    Builder tiled(TIFF_INTEL);
    // These sizes would need 2^61 bytes. The file passes because it has tile offsets and no strips
    // to compare with the file size.
    tiled.longs(TAG_ImageWidth, {1u << 30});
    tiled.longs(TAG_ImageLength, {1u << 30});
    tiled.shorts(TAG_BitsPerSample, {16});
    tiled.longs(TAG_TileOffsets, {8});
    EXPECT_EQ(read(tiled.bytes()), TIFF_OK);
    EXPECT_EQ(tiff.IsTIFF(0), 0);
}

TEST_F(TiffRead, DumpReportLines)
{
    Builder b = grey(TIFF_INTEL);
    // Three values do not fit on the entry's own line, so the report puts them on the next one. A
    // single value follows "Data:" on the same line.
    b.shorts(TAG_GrayResponseCurve, {10, 20, 30});
    b.shorts(TAG_Orientation, {1});
    b.rationals(TAG_PrimaryChromaticities, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    b.add(TAG_Make, 4, 1, std::vector<std::byte>(4)); // wrong type: no line
    b.longs(40000, {9}); // private
    ASSERT_EQ(read(b.bytes(), true), TIFF_OK);
    const std::string text = tiff.DumpText();
    const std::string path = (root / "in.tif").string();
    // Looking only at position 0 from the right makes this a test for the beginning of the text.
    EXPECT_EQ(text.rfind("TIFFDUMP: " + path +
                             "\r\nINTEL file format\r\nVersion 2a\r\nIFD at offset 16 (0x10)\r\n"
                             "Directory #1, Number of IFD entries=",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Orientation                274(0x  112) N=1        short    Data: 1\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("GrayResponseCurve          291(0x  123) N=3        short   \r\n10 20 30 \r\n"),
              std::string::npos);
    // Chromaticities are listed one fraction per line: the words 1 to 12 become 1/2, 3/4 and so on
    // up to 11/12.
    std::string six;
    for (int i = 0; i < 6; ++i)
        six += std::string(60, ' ') + "Data[" + std::to_string(i) + "]: " + std::to_string(2 * i + 1) + "/" +
               std::to_string(2 * i + 2) + "\r\n";
    EXPECT_NE(text.find("PrimChromaticities         319(0x  13f) N=6        rational\r\n" + six),
              std::string::npos);
    EXPECT_NE(text.find("Private/Unknown          40000(0x 9c40) N=1        long     Data: 9\r\n"),
              std::string::npos);
    EXPECT_EQ(text.find("Make"), std::string::npos);
    EXPECT_NE(text.find("TIFF Class G - GrayScale\r\nIFD at offset 0 (0x0)\r\n"), std::string::npos);

    // The size asked for must cover the closing NUL, which DumpGetData also counts in its result.
    std::vector<char> copy(tiff.DumpGetSize());
    EXPECT_EQ(tiff.DumpGetData(copy.data()), text.size() + 1);
    EXPECT_EQ(std::string(copy.data()), text);

    // With collecting off the report stays one NUL.
    ASSERT_EQ(read(b.bytes(), false), TIFF_OK);
    char one = 'x';
    EXPECT_EQ(tiff.DumpGetData(&one), 1u);
    EXPECT_EQ(one, '\0');
}

} // namespace
