// GelFileTest.cpp -- the gel writer's layout byte by byte and through independent readers
// (tiffdump, tifffile), and what a failed or unfinished image leaves.
#include <imgconv/GelFile.h>

#include <os/ByteOrder.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Reads through a byte view of the string, so a char above 0x7F is not sign-extended into the
// result, and `at` may be any offset, aligned or not.
std::uint32_t u32(const std::string& b, std::size_t at)
{
    return os::loadLE32(std::as_bytes(std::span(b.data(), b.size())), at);
}
std::uint16_t u16(const std::string& b, std::size_t at)
{
    return os::loadLE16(std::as_bytes(std::span(b.data(), b.size())), at);
}

// Writes an image whose pixel at (x, y) is x + 100 y.
void writeImage(const std::filesystem::path& path, std::uint32_t width, std::uint32_t height)
{
    // Create, one WriteValues call per row from the top, then CloseFile. An ASSERT that fails here
    // returns from this helper only, so the calling test still runs on and fails at its own
    // checks.
    CGelFile gel;
    CFileException error;
    ASSERT_EQ(gel.Create(path.string(), width, height, &error), 1);
    std::vector<std::uint16_t> row(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x)
            row[x] = static_cast<std::uint16_t>(x + 100 * y);
        // The count is in 16-bit values, not bytes: a 100 wide image passes 100 and adds 200 bytes
        // to the strip.
        ASSERT_EQ(gel.WriteValues(width, row.data(), &error), 1);
    }
    ASSERT_EQ(gel.CloseFile(&error), 1);
}

TEST(GelFile, LayoutOfA100By50Image)
{
    testkit::TempRoot root;
    const auto path = root / "sep1.gel";
    writeImage(path, 100, 50);
    const std::string b = testkit::readFile(path);
    // Fatal because the header length below is a subtraction of unsigned sizes, which would wrap
    // round for a file shorter than its rows.
    ASSERT_GT(b.size(), 10000u);
    // The explicit length 4 keeps the closing zero byte, which a plain C string comparison would
    // drop.
    EXPECT_EQ(b.substr(0, 4), std::string("II\x2A\0", 4));
    EXPECT_EQ(u32(b, 4), 8u);
    ASSERT_EQ(u16(b, 8), 21u);
    // The rows are the last 100 * 50 * 2 = 10000 bytes, so whatever stands before them is header,
    // and h is where the strip must begin.
    const std::size_t h = b.size() - 10000;
    std::map<std::uint16_t, std::array<std::uint32_t, 3>> first; // tag -> type, count, value
    for (std::size_t i = 0; i < 21; ++i) {
        // Entries of 12 bytes follow the 8-byte file header and the 2-byte entry count, so entry 1
        // is at 22.
        const std::size_t at = 10 + 12 * i;
        // The value field is read as 32 bits even for a SHORT, so the comparisons below also
        // require its two unused upper bytes to be zero.
        first[u16(b, at)] = {u16(b, at + 2), u32(b, at + 4), u32(b, at + 8)};
    }
    EXPECT_EQ(first[256], (std::array<std::uint32_t, 3>{3, 1, 100}));
    EXPECT_EQ(first[257], (std::array<std::uint32_t, 3>{3, 1, 50}));
    EXPECT_EQ(first[278], (std::array<std::uint32_t, 3>{4, 1, 50}));
    EXPECT_EQ(first[279], (std::array<std::uint32_t, 3>{4, 1, 10000}));
    EXPECT_EQ(first[273], (std::array<std::uint32_t, 3>{4, 1, static_cast<std::uint32_t>(h)}));
    // An ASCII count includes the terminating zero, hence the path length plus one.
    EXPECT_EQ(first[269][1], path.string().size() + 1);
    EXPECT_EQ(b.substr(first[269][2], path.string().size() + 1), path.string() + std::string(1, '\0'));
    // The offset is compared with itself: only the type and the count are pinned here.
    EXPECT_EQ(first[271], (std::array<std::uint32_t, 3>{2, 9, first[271][2]}));

    // The link to the next directory follows the last entry, at 10 + 252 = 262.
    const std::uint32_t d1 = u32(b, 10 + 12 * 21);
    EXPECT_EQ(d1 % 2, 0u) << "the second directory starts at an even offset";
    ASSERT_EQ(u16(b, d1), 4u);
    std::map<std::uint16_t, std::array<std::uint32_t, 3>> second;
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = d1 + 2 + 12 * i;
        second[u16(b, at)] = {u16(b, at + 2), u32(b, at + 4), u32(b, at + 8)};
    }
    EXPECT_EQ(u32(b, d1 + 2 + 48), 0u) << "no further directory";
    EXPECT_EQ(second[33445], (std::array<std::uint32_t, 3>{4, 1, 128}));
    // A RATIONAL does not fit the value field, so the entry holds the offset of two 32-bit
    // numbers, numerator first: 1/1.
    EXPECT_EQ(u32(b, second[33446][2]), 1u);
    EXPECT_EQ(u32(b, second[33446][2] + 4), 1u);
    EXPECT_EQ(second[33447][1], 16u);
    EXPECT_EQ(u16(b, second[33447][2] + 26), 0u);
    EXPECT_EQ(u16(b, second[33447][2] + 28), 65535u);
    EXPECT_EQ(second[33452][1], 7u);
    EXPECT_EQ(b.substr(second[33452][2], 8), std::string("Counts\0\0", 8))
        << "a zero byte keeps the next even";
    EXPECT_EQ(second[33452][2] + 8, h) << "the rows follow the header without a gap";
    // Pixel (3, 2) is value 3 + 100 * 2 = 203 of the strip, at byte h + 406, and writeImage gave
    // it the value 203 too.
    EXPECT_EQ(u16(b, h + 2 * (3 + 100 * 2)), 203u);
}

TEST(GelFile, IndependentReadersAgree)
{
    testkit::TempRoot root;
    writeImage(root / "a.gel", 100, 50);
    writeImage(root / "wide.gel", 40000, 1); // past a signed 16-bit size: LONG entries

    // Each reader is optional: on a machine without it, its block is skipped and the test can
    // still pass.
    if (testkit::haveTool("tiffdump")) {
        std::string out;
        ASSERT_EQ(testkit::runTool("tiffdump " + (root / "a.gel").string(), &out), 0);
        for (const char* line :
             {"ImageWidth (256) SHORT (3) 1<100>", "ImageLength (257) SHORT (3) 1<50>",
              "RowsPerStrip (278) LONG (4) 1<50>", "StripByteCounts (279) LONG (4) 1<10000>",
              "33445 (0x82a5) LONG (4) 1<128>", "33446 (0x82a6) RATIONAL (5) 1<1>",
              "33452 (0x82ac) ASCII (2) 7<Counts\\0>", "ResolutionUnit (296) SHORT (3) 1<3>"})
            EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
        ASSERT_EQ(testkit::runTool("tiffdump " + (root / "wide.gel").string(), &out), 0);
        EXPECT_NE(out.find("ImageWidth (256) LONG (4) 1<40000>"), std::string::npos) << out;
    }
    if (testkit::runTool(std::string(testkit::kPython) + " -c 'import tifffile' 2>/dev/null", nullptr) == 0) {
        std::string out;
        // Arrays are indexed row first, so a[2, 3] is x = 3, y = 2. The one-row image has no row
        // 2, and its last pixel is printed instead.
        ASSERT_EQ(testkit::runTool(
                      std::string(testkit::kPython) +
                          " -c \"import tifffile,sys\n"
                          "for f in sys.argv[1:]:\n"
                          "    a = tifffile.imread(f)\n"
                          "    print(a.dtype, a.shape, a[2, 3] if a.shape[0] > 2 else a[0, 39999])\" " +
                          (root / "a.gel").string() + " " + (root / "wide.gel").string(),
                      &out),
                  0);
        EXPECT_EQ(out, "uint16 (50, 100) 203\nuint16 (1, 40000) 39999\n");
    }
}

TEST(GelFile, UnfinishedOrFailedImagesLeaveTheOlderFile)
{
    testkit::TempRoot root;
    const auto path = root / "sep1.gel";
    testkit::writeFile(path, "older image");
    const std::uint16_t row[4] = {1, 2, 3, 4};
    CFileException error;
    {
        // The scope destroys the writer before the file is read back at the end, so anything its
        // destructor does is covered as well.
        CGelFile gel;
        ASSERT_EQ(gel.Create(path.string(), 4, 2, &error), 1);
        ASSERT_EQ(gel.WriteValues(4, row, &error), 1);
        // Four of the eight values are in, so eight more cannot fit. The array holds only four, so
        // the call must be refused before it reads them all.
        EXPECT_EQ(gel.WriteValues(8, row, &error), 0) << "more than the image holds";
        // The refused call must not count towards the total: the image still has four of its eight
        // values.
        EXPECT_EQ(gel.CloseFile(&error), 0) << "a row is missing";
        EXPECT_EQ(error.m_cause, CFileException::endOfFile);
    }
    {
        CGelFile gel;
        ASSERT_EQ(gel.Create(path.string(), 4, 2, &error), 1);
        ASSERT_EQ(gel.WriteValues(4, row, &error), 1);
    } // dropped unfinished
    EXPECT_EQ(testkit::readFile(path), "older image");

    CGelFile gel;
    EXPECT_EQ(gel.Create((root / "missing" / "x.gel").string(), 4, 2, &error), 0);
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    // 65535 * 65535 is 4294836225 pixels, which still fits 32 bits; at two bytes each the strip is
    // 8589672450 bytes, so the size must be checked in wider arithmetic.
    EXPECT_EQ(gel.Create(path.string(), 65535, 65535, &error), 0) << "the strip would pass 4 GiB";
    EXPECT_EQ(testkit::readFile(path), "older image");
}

} // namespace
