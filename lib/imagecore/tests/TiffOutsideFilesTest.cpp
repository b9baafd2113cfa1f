// TiffOutsideFilesTest.cpp -- files written by other programs: tifffile with private tags, and
// libtiff's tiffcp variants of a gel file (strips, byte order, compression, tiles, planes).
#include <core/File.h>
#include <core/Tiff.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace {

using testkit::kPython;

// Lets tifffile and tiffcp write files at run time and checks that Tiff reads them. One helper
// opens, reads and closes a file with the dump report switched on, answering -100 if it cannot be
// opened, and another fetches a single number. The test makes a grey and a colour source with
// Python, checks the private tags of the grey one, then reads a tiffcp conversion for each
// variant.
int readFile(Tiff& t, const std::string& path)
{
    t.ReadSetDump(1);
    const int h = t.Open(path.c_str(), 0x8020);
    if (h < 0)
        return -100;
    const int r = t.Read(h);
    t.Close(h);
    return r;
}

// Use it only for tags holding one value of at most four bytes, since v is all the room getTAG
// gets.
std::uint32_t scalar(const Tiff& t, std::uint16_t tag)
{
    std::uint32_t count = 0, v = 0;
    t.getTAG(tag, &v, count, 0);
    return v;
}

TEST(TiffOutsideFiles, TifffileWithPrivateTagsAndTiffcpVariants)
{
    if (!testkit::haveTool(kPython) || !testkit::haveTool("tiffcp"))
        GTEST_SKIP() << "python3 or tiffcp missing";
    testkit::TempRoot root;
    const std::string gel = (root / "tf.gel").string();
    const std::string rgb = (root / "rgb.tif").string(); // separate planes need 8-bit samples
    // The script is passed to the shell in double quotes, so the Python code inside uses single
    // quotes only.
    const std::string script =
        "import tifffile, numpy\n"
        "a = numpy.arange(40*30, dtype=numpy.uint16).reshape(30, 40)\n"
        "tifffile.imwrite('" +
        gel +
        "', a, extratags=[(33445, 'I', 1, 1, True), "
        "(33449, 's', 0, 'from tifffile', True), (33447, 'H', 17, list(range(17)), True)])\n"
        "tifffile.imwrite('" +
        rgb + "', numpy.zeros((30, 40, 3), numpy.uint8), photometric='rgb')\n";
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(kPython) + " -c \"" + script + "\" 2>&1", &out), 0) << out;

    Tiff t;
    ASSERT_EQ(readFile(t, gel), TIFF_OK) << t.DumpText();
    EXPECT_NE(t.DumpText().find("IFD at offset 8 (0x8)"), std::string::npos);
    EXPECT_EQ(t.GetZQIFDDir(), 0);
    EXPECT_EQ(scalar(t, TAG_FileTag), 1u);
    EXPECT_EQ(scalar(t, TAG_ImageWidth), 40u);
    char info[32];
    std::uint32_t count = 0;
    t.getTAG(TAG_SampleInfo, info, count, 0);
    EXPECT_STREQ(info, "from tifffile");
    // The script stored 0 to 16, so the seventeenth and last value is 16.
    EXPECT_EQ(t.getStdDir()->ColorTable[16], 16);

    struct Variant {
        const char* name;
        const char* options;
        // Refers to the path strings above, which must outlive the array.
        const std::string& source;
    } variants[] = {
        {"multi-strip", "-r 3", gel},
        {"big-endian", "-B", gel},
        {"lzw", "-c lzw", gel},
        {"tiled", "-t -w 16 -l 16", gel},
        {"planar separate", "-p separate", rgb},
    };
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        // Some variant names contain a space, hence the quotes around the target path in the
        // command.
        const std::string path = (root / (std::string(v.name) + ".tif")).string();
        ASSERT_EQ(testkit::runTool(
                      "tiffcp " + std::string(v.options) + " " + v.source + " '" + path + "' 2>&1", &out),
                  0)
            << out;
        Tiff variant;
        const int r = readFile(variant, path);
        // Compressed strips are smaller than the samples they hold, so the size check refuses them.
        EXPECT_TRUE(r == TIFF_OK || (r == TIFF_NOT_TIFF && std::string(v.name) == "lzw")) << r;
        // The size is checked even when Read refused the file, as for lzw: the directory stays
        // readable after a failed size check.
        EXPECT_EQ(scalar(variant, TAG_ImageWidth), 40u);
        EXPECT_EQ(scalar(variant, TAG_ImageLength), 30u);
        EXPECT_EQ(variant.IsTIFF(0), std::string(v.name) == "tiled" ? 0 : 1);
    }
}

} // namespace
