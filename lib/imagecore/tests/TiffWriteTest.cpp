// TiffWriteTest.cpp -- files written by Tiff, read back by Tiff and by libtiff's tools, tifffile and PIL.
#include "TiffFixture.h"

#include <core/File.h>
#include <core/Tiff.h>
#include <os/ByteOrder.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace {

using testkit::kPython;

// Record 0 of the acceptance example: a full-resolution 100 x 50 16-bit image, nothing else.
void minimalRecord(Tiff& t, bool strip = true)
{
    // Numbers can be passed directly or through a pointer, and this helper uses both forms.
    t.setTAG(TAG_NewSubfileType, 0u, 1, 0);
    t.setTAG(TAG_SubfileType, 1u, 1, 0);
    t.setTAG(TAG_ImageWidth, 100u, 1, 0);
    t.setTAG(TAG_ImageLength, 50u, 1, 0);
    const std::uint16_t bits = 16;
    t.setTAG(TAG_BitsPerSample, &bits, 1, 0);
    const std::uint32_t offset = 0;
    // The offset 0 only marks the strip as present, and the writer puts in the real place. Callers
    // that copy an open file pass false, because setting it would replace the strip position that
    // was read.
    if (strip)
        t.setTAG(TAG_StripOffsets, &offset, 1, 0);
}

// A gel directory as the image classes write it, with every private tag.
void gelRecord(Tiff& t, std::uint32_t width, std::uint32_t length, bool strip = true)
{
    minimalRecord(t, strip);
    // Replaces the 100 x 50 that minimalRecord has just set.
    t.setTAG(TAG_ImageWidth, width, 1, 0);
    t.setTAG(TAG_ImageLength, length, 1, 0);
    t.setTAG(TAG_SamplesPerPixel, 1u, 1, 0);
    t.setTAG(TAG_Compression, 1u, 1, 0);
    t.setTAG(TAG_PhotometricInterpretation, 1u, 1, 0);
    t.setTAG(TAG_MinSampleValue, 0u, 1, 0);
    t.setTAG(TAG_MaxSampleValue, 65535u, 1, 0);
    t.setTAG(TAG_PlanarConfiguration, 1u, 1, 0);
    t.setTAG(TAG_ResolutionUnit, 3u, 1, 0);
    // A rational is numerator then denominator: 1000/10 is 100 per centimetre with the resolution
    // unit 3 set above.
    const std::uint32_t res[2] = {1000, 10};
    t.setTAG(TAG_XResolution, res, 1, 0);
    t.setTAG(TAG_YResolution, res, 1, 0);
    // String counts include the closing NUL, so five letters are passed as 6.
    t.setTAG(TAG_Make, "Maker", 6, 0);
    t.setTAG(TAG_Model, "M1", 3, 0);
    t.setTAG(TAG_DateTime, "2026:12:12 10:00:00", 20, 0);
    t.setTAG(TAG_Artist, "lab user", 9, 0);
    t.setTAG(TAG_FileTag, 2u, 1, 0);
    const std::uint32_t scale[2] = {3, 4};
    t.setTAG(TAG_ScalePixel, scale, 1, 0);
    std::uint16_t table[17] = {};
    // Seventeen rising values from 5 to 1605, all different, so a shifted or shortened table shows
    // up when it is read back.
    for (int i = 0; i < 17; ++i)
        table[i] = static_cast<std::uint16_t>(100 * i + 5);
    t.setTAG(TAG_ColorTable, table, 17, 0);
    t.setTAG(TAG_LabName, "Lab", 4, 0);
    t.setTAG(TAG_SampleInfo, "sample one", 11, 0);
    t.setTAG(TAG_PrepDate, "12/12/26", 9, 0);
    t.setTAG(TAG_PrepTime, "10:00", 6, 0);
    t.setTAG(TAG_FileUnits, "counts", 7, 0);
}

// A plain 16-bit TIFF of W x L samples (Intel order, as the image classes hold them) at `path`.
void saveSource(const std::string& path, std::uint32_t width, std::uint32_t length,
                const std::vector<std::byte>& samples)
{
    tifftest::Builder src(TIFF_INTEL);
    // Builder only reserves zeros here. The real samples are copied over them once the bytes
    // exist, so samples must hold width * length * 2 bytes.
    const std::uint32_t at = src.data(samples.size());
    src.longs(TAG_NewSubfileType, {0});
    src.longs(TAG_ImageWidth, {width});
    src.longs(TAG_ImageLength, {length});
    src.shorts(TAG_BitsPerSample, {16});
    src.longs(TAG_StripOffsets, {at});
    auto bytes = src.bytes();
    std::copy(samples.begin(), samples.end(), bytes.begin() + at);
    tifftest::save(path, bytes);
}

// Holds the temporary directory in which a test's files are written.
class TiffWrite : public ::testing::Test {
protected:
    std::string pathOf(const char* name) const { return (root / name).string(); }
    testkit::TempRoot root;
};

TEST_F(TiffWrite, MinimalRecordHasTheDocumentedLayout)
{
    Tiff t;
    minimalRecord(t);
    const std::string path = pathOf("min.tif");
    ASSERT_EQ(t.WriteNew(path.c_str(), TIFF_INTEL), TIFF_OK);
    const auto bytes = tifftest::load(path);
    // 8 bytes of header and 100 * 50 * 2 = 10000 of samples put the directory at 10008. It takes 2
    // + 8 * 12 + 4 = 102 bytes, and four zero bytes bring the total to 10114.
    ASSERT_EQ(bytes.size(), 10114u);
    EXPECT_EQ(os::loadLE32(bytes, 4), 10008u);
    // Six tags were set. Compression and SamplesPerPixel are written in addition, which makes
    // eight.
    EXPECT_EQ(os::loadLE16(bytes, 10008), 8);
    std::vector<std::uint16_t> tags;
    // Entries start after the 2-byte count and take 12 bytes each. A value field lies 8 bytes into
    // its entry. TIFF requires the tags in ascending order.
    for (int i = 0; i < 8; ++i)
        tags.push_back(os::loadLE16(bytes, 10010 + 12 * i));
    EXPECT_THAT(tags, ::testing::ElementsAre(254, 255, 256, 257, 258, 259, 273, 277));
    EXPECT_EQ(os::loadLE16(bytes, 10010 + 12 * 5 + 8), 0xFFFF); // Compression written although absent
    EXPECT_EQ(os::loadLE32(bytes, 10010 + 12 * 6 + 8), 8u); // the strip starts after the header
    // 10106 holds the offset of the next directory, 0 for none, and 10110 the four zero bytes
    // behind it.
    EXPECT_EQ(os::loadLE32(bytes, 10106), 0u);
    EXPECT_EQ(os::loadLE32(bytes, 10110), 0u);
    // A new image's samples are blank.
    EXPECT_TRUE(
        std::all_of(bytes.begin() + 8, bytes.begin() + 10008, [](auto b) { return b == decltype(b){0}; }));

    // The layout checks above have already run, so a missing tool skips only the comparison with
    // tiffdump.
    if (!testkit::haveTool("tiffdump"))
        GTEST_SKIP() << "tiffdump missing";
    std::string out;
    testkit::runTool("tiffdump " + path + " 2>&1", &out);
    EXPECT_EQ(out, path + ":\nMagic: 0x4949 <little-endian> Version: 0x2a <ClassicTIFF>\n"
                          "Directory 0: offset 10008 (0x2718) next 0 (0)\n"
                          "SubFileType (254) LONG (4) 1<0>\n"
                          "OldSubFileType (255) SHORT (3) 1<1>\n"
                          "ImageWidth (256) LONG (4) 1<100>\n"
                          "ImageLength (257) LONG (4) 1<50>\n"
                          "BitsPerSample (258) SHORT (3) 1<16>\n"
                          "Compression (259) SHORT (3) 1<65535>\n"
                          "StripOffsets (273) LONG (4) 1<8>\n"
                          "SamplesPerPixel (277) SHORT (3) 1<1>\n");
}

TEST_F(TiffWrite, StringsStandInlineUpToFourBytesAndZeroColorTablesAreNotWritten)
{
    Tiff t;
    minimalRecord(t);
    // Three letters and the NUL fill the 4-byte field exactly. One letter more, as in Model, moves
    // the string to an offset.
    t.setTAG(TAG_Make, "abc", 4, 0);
    t.setTAG(TAG_Model, "abcd", 5, 0);
    t.setTAG(TAG_FileTag, 0u, 1, 0);
    const std::uint16_t zeros[17] = {};
    // A table of nothing but zeros counts as not set, so its entry must be missing although
    // FileTag is written even as 0.
    t.setTAG(TAG_ColorTable, zeros, 17, 0);
    const std::string path = pathOf("s.tif");
    ASSERT_EQ(t.WriteNew(path.c_str(), TIFF_INTEL), TIFF_OK);
    const auto bytes = tifftest::load(path);
    const std::uint32_t ifd = os::loadLE32(bytes, 4);
    const int n = os::loadLE16(bytes, ifd);
    EXPECT_EQ(n, 11); // the 8 of the minimal record, Make, Model, FileTag
    // The checks inside the loop run only for tags that are found, so the flag makes sure that
    // Model was among them.
    bool sawModel = false;
    for (int i = 0; i < n; ++i) {
        const std::size_t at = ifd + 2 + 12 * static_cast<std::size_t>(i);
        const std::uint16_t tag = os::loadLE16(bytes, at);
        EXPECT_NE(tag, TAG_ColorTable);
        if (tag == TAG_Make) {
            EXPECT_EQ(std::memcmp(&bytes[at + 8], "abc", 4), 0);
        }
        if (tag == TAG_Model) {
            sawModel = true;
            EXPECT_EQ(os::loadLE32(bytes, at + 4), 5u);
            const std::uint32_t where = os::loadLE32(bytes, at + 8);
            EXPECT_EQ(where, ifd + 2 + 12 * n + 4 + 4u); // after the directory and the 4 zero bytes
            EXPECT_EQ(std::memcmp(&bytes[where], "abcd", 5), 0);
        }
    }
    EXPECT_TRUE(sawModel);
}

TEST_F(TiffWrite, GelFilesRoundTripInBothByteOrdersAndOutsideReadersAgree)
{
    constexpr std::uint32_t W = 6, L = 5;
    std::vector<std::byte> samples(W * L * 2);
    // Each sample differs, running from 7 to 29 * 1000 + 7 = 29007, so misplaced rows or swapped
    // bytes change the values the other readers report.
    for (std::uint32_t i = 0; i < W * L; ++i)
        os::storeLE16(samples, 2 * i, static_cast<std::uint16_t>(1000 * i + 7));
    const std::string srcPath = pathOf("src.tif");
    saveSource(srcPath, W, L, samples);

    // The source is in Intel order, so the Motorola pass also needs every sample's bytes swapped
    // on the way.
    for (std::uint16_t order : {TIFF_INTEL, TIFF_MOTOROLA}) {
        SCOPED_TRACE(order);
        Tiff t;
        const int h = t.Open(srcPath.c_str(), 0x8020);
        // The source handle stays open until WriteCopy has finished, because the samples are taken
        // from that file and not from memory.
        ASSERT_EQ(t.Read(h), TIFF_OK);
        gelRecord(t, W, L, false); // keeps the strip of the file read
        const std::string out = pathOf(order == TIFF_INTEL ? "gel_ii.gel" : "gel_mm.gel");
        ASSERT_EQ(t.WriteCopy(out.c_str(), order), TIFF_OK);
        t.Close(h);

        Tiff back;
        back.ReadSetDump(1);
        const int hb = back.Open(out.c_str(), 0x8020);
        ASSERT_EQ(back.Read(hb), TIFF_OK);
        back.Close(hb);
        ASSERT_EQ(back.GetZQIFDDir(), 0);
        std::uint32_t count = 0;
        char text[32];
        back.getTAG(TAG_SampleInfo, text, count, 0);
        EXPECT_STREQ(text, "sample one");
        EXPECT_EQ(count, 11u);
        std::uint32_t rational[2];
        back.getTAG(TAG_ScalePixel, rational, count, 0);
        EXPECT_EQ(rational[0], 3u);
        EXPECT_EQ(rational[1], 4u);
        // getTAG delivers only the first 16 entries, so this array is large enough. The
        // seventeenth is read from the directory record below.
        std::uint16_t table[16];
        back.getTAG(TAG_ColorTable, table, count, 0);
        EXPECT_EQ(table[15], 1505);
        EXPECT_EQ(back.getStdDir()->ColorTableCount, 17u);
        EXPECT_EQ(back.getStdDir()->ColorTable[16], 1605);
        std::uint32_t fileTag = 0;
        back.getTAG(TAG_FileTag, &fileTag, count, 0);
        EXPECT_EQ(fileTag, 2u);
        const std::string& dump = back.DumpText();
        const std::string head = std::string("TIFFDUMP: ") + out + "\r\n" +
                                 (order == TIFF_INTEL ? "INTEL" : "MOTOROLA") +
                                 " file format\r\nVersion 2a\r\n";
        EXPECT_EQ(dump.rfind(head, 0), 0u) << dump;
        const std::string tail = "TIFF Class ZQ - Lumiscan\r\nIFD at offset 0 (0x0)\r\n";
        // The class line must come last in the report, after the directory it describes.
        EXPECT_EQ(dump.substr(dump.size() - tail.size()), tail);

        // Goes on to the other byte order instead of skipping, so Tiff's own round trip is still
        // tested without Python.
        if (!testkit::haveTool(kPython))
            continue;
        // tifffile and PIL decode the samples (stored in the file's own order) and see the gel tags.
        std::string result;
        const std::string script =
            "import tifffile, numpy\n"
            "from PIL import Image\n"
            "with tifffile.TiffFile('" +
            out +
            "') as f:\n"
            "    p = f.pages[0]\n"
            "    a = p.asarray()\n"
            "    print(p.tags[33445].value, p.tags[33449].value, p.tags[33447].value[16])\n"
            "    print(a.shape, int(a[0,0]), int(a[4,5]))\n"
            "im = Image.open('" +
            out +
            "')\n"
            "print(im.size, im.getpixel((5,4)), im.tag_v2[33445])\n";
        ASSERT_EQ(testkit::runTool(std::string(kPython) + " -c \"" + script + "\" 2>&1", &result), 0)
            << result;
        // Row 4, column 5 is sample 4 * 6 + 5 = 29, hence 29007. numpy gives the shape as rows
        // then columns, while PIL puts the width and x first, so (5, 6) and (6, 5) agree.
        EXPECT_EQ(result, "2 sample one 1605\n(5, 6) 7 29007\n(6, 5) 29007 2\n");
    }
}

TEST_F(TiffWrite, OldStyleGelDirectoryIsFoldedIntoTheFirst)
{
    Tiff t;
    minimalRecord(t);
    // Adds record 1, which the next calls fill with nothing but private tags.
    ASSERT_EQ(t.ReAllocStdTiff(), 1);
    t.setTAG(TAG_FileTag, 1u, 1, 1);
    t.setTAG(TAG_LabName, "Old lab", 8, 1);
    // Record 0 yields eight entries by itself. FileTag, LabName and two initial values from record
    // 1 raise the count to twelve.
    ASSERT_EQ(t.IsTIFFClassZQold(1), 1);
    // Its Compression and SamplesPerPixel (initial values) come along with the private tags.
    EXPECT_EQ(t.WriteGetIFDNum(0), 12);
    const std::string path = pathOf("old.gel");
    ASSERT_EQ(t.WriteNew(path.c_str(), TIFF_INTEL), TIFF_OK);

    Tiff back;
    const int h = back.Open(path.c_str(), 0x8020);
    ASSERT_EQ(back.Read(h), TIFF_OK);
    back.Close(h);
    // A single directory is left in the file, and the private tags are now found in it.
    EXPECT_EQ(back.getFileNumIFDStdDir(), 1);
    EXPECT_EQ(back.GetZQIFDDir(), 0);
    char lab[16];
    std::uint32_t count = 0;
    back.getTAG(TAG_LabName, lab, count, 0);
    EXPECT_STREQ(lab, "Old lab");
}

TEST_F(TiffWrite, FailuresLeaveTheOldFile)
{
    const std::string path = pathOf("keep.gel");
    // Three recognisable bytes stand for the old file. The size of 3 checked at the end shows that
    // none of the failed writes replaced it.
    tifftest::save(path, {std::byte{'o'}, std::byte{'l'}, std::byte{'d'}});
    {
        SCOPED_TRACE("record 0 is not a written record");
        Tiff t;
        // No tag has been set on this object, so there is no image to write.
        EXPECT_EQ(t.WriteNew(path.c_str(), TIFF_INTEL), TIFF_NOT_TIFF);
    }
    {
        SCOPED_TRACE("copy from a source that lost its samples");
        tifftest::Builder src(TIFF_INTEL);
        src.longs(TAG_NewSubfileType, {0});
        src.longs(TAG_ImageWidth, {1});
        src.longs(TAG_ImageLength, {1});
        src.shorts(TAG_BitsPerSample, {8});
        src.longs(TAG_StripOffsets, {src.data(1)});
        const std::string srcPath = pathOf("src.tif");
        tifftest::save(srcPath, src.bytes());
        Tiff t;
        const int h = t.Open(srcPath.c_str(), 0x8020);
        ASSERT_EQ(t.Read(h), TIFF_OK);
        // Changed only after Read, whose own size check would have refused such a file. 5000 rows
        // of one byte now reach far past the end of the source.
        t.getStdDir()->ImageLength = 5000; // the source now claims more rows than it holds
        EXPECT_EQ(t.WriteCopy(path.c_str(), TIFF_INTEL), TIFF_NOT_TIFF);
        t.Close(h);
    }
    {
        SCOPED_TRACE("target without write permission");
        Tiff t;
        minimalRecord(t);
        ::chmod(path.c_str(), 0444);
        // The call itself returns -1, and the reason is found in the status.
        EXPECT_EQ(t.WriteNew(path.c_str(), TIFF_INTEL), -1);
        EXPECT_EQ(t.getStatus(), TIFF_OPEN_FAILED);
        ::chmod(path.c_str(), 0644);
    }
    EXPECT_EQ(tifftest::load(path).size(), 3u);
    // Looks through the directory as well, since a failed write must also remove its half-finished
    // temporary file.
    for (const auto& entry : std::filesystem::directory_iterator(root.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << "a temporary file stayed behind: " << entry.path();
}

TEST_F(TiffWrite, CopyOntoItsOwnSourceKeepsTheSamples)
{
    // Rows of more than a chunk, so the copy reads the source while the new file grows.
    constexpr std::uint32_t W = 3000, L = 400;
    std::vector<std::byte> samples(W * L * 2);
    // The product wraps at 32 bits and its upper half becomes the sample, which gives a scattered
    // pattern. A repeated or shifted piece of the 2,400,000 bytes would therefore not match.
    for (std::uint32_t i = 0; i < W * L; ++i)
        os::storeLE16(samples, 2 * i, static_cast<std::uint16_t>(i * 2654435761u >> 16));
    const std::string path = pathOf("self.gel");
    saveSource(path, W, L, samples);

    Tiff t;
    const int h = t.Open(path.c_str(), 0x8020);
    ASSERT_EQ(t.Read(h), TIFF_OK);
    gelRecord(t, W, L, false);
    // Source and target are the same path, and the source is still open. The old content must
    // remain readable until the last sample has been copied.
    ASSERT_EQ(t.WriteCopy(path.c_str(), TIFF_INTEL), TIFF_OK);
    t.Close(h);

    Tiff back;
    const int hb = back.Open(path.c_str(), 0x8020);
    ASSERT_EQ(back.Read(hb), TIFF_OK);
    back.Close(hb);
    // The strip's place is taken from the file just read instead of being assumed, as the writer
    // is free to choose it.
    const std::uint32_t offset = back.getStdDir()[0].StripOffsets.values[0];
    const auto written = tifftest::load(path);
    // Stops here if the file is too short, since the comparison below would run past its end.
    ASSERT_GE(written.size(), offset + samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), written.begin() + offset));
}

TEST_F(TiffWrite, CountingRunsWriteNothingAndListTheDirectory)
{
    Tiff t;
    gelRecord(t, 10, 10);
    EXPECT_EQ(t.WriteIFDEntry(-1, TAG_ImageWidth, TIFF_LONG, 1, nullptr, TIFF_INTEL), TIFF_NO_FILE);
    ::testing::internal::CaptureStdout();
    // The handle -1 writes nothing, while the last argument asks for the listing on standard
    // output, which is captured for the checks. The result is still the number of entries: 19
    // standard and 8 private tags make 27.
    const int n = t.WriteIFDStdDir(-1, TIFF_INTEL, 0, 1);
    const std::string listing = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(n, 27);
    // The count is valid even though the status says that there was no file.
    EXPECT_EQ(t.getStatus(), TIFF_NO_FILE);
    EXPECT_EQ(listing.rfind("\r\nTiffDump\r\n>Header Info\r\nSize                 0 Bytes\r\n"
                            "Format               Unkown\r\n\r\n>Standard TIFF\r\n"
                            "NewSubfileType       0               Full resolution image\r\n",
                            0),
              0u)
        << listing;
    // Spelling and spacing must match the listing exactly. The colour table is printed three
    // values to a line, so its seventeen entries end with a line of two, 1505 and 1605.
    for (const char* line : {
             "ImageLenght*         10 Pixels\r\n",
             "BitsPerSample*       16 Bits\r\n",
             "Compression*         1               No compression\r\n",
             "StripOffsets*        0        \r\n",
             "ResolutionUnit       3               Centimeter\r\n",
             "XResolution          1000/10\r\n",
             "\r\n>ZQ Private TIFF\r\nFileTag              2 Lumiscan Square Root\r\n",
             "ColorTable           5      105    205   \r\n                     305    405    505   \r\n",
             "                     1505   1605  \r\nLabName              'Lab'\r\n",
         })
        EXPECT_NE(listing.find(line), std::string::npos) << line;
}

} // namespace
