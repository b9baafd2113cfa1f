// ImageTest.cpp -- images over gel files: header refusals, pixel decoding, rectangles read whole and
// sub-sampled (checked with numpy), the colour table written in place and WriteToFile's files read
// by libtiff, tifffile and PIL.
#include "GelFixture.h"

#include <imag/Img.h>
#include <imag/TiffImg.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A full path, so the interpreter does not depend on the search path of the test run.
const char* const kPython = "/usr/bin/python3";

// Importing is the test itself: Python exits with a non-zero status when one of the listed modules
// is missing. The list is placed between single quotes in a shell command, so it must not contain
// any.
bool havePython(const char* modules)
{
    return testkit::runTool(std::string(kPython) + " -c 'import " + modules + "' 2>/dev/null", nullptr) == 0;
}

/// Records the message boxes shown while alive.
struct Boxes {
    std::vector<std::string> texts;
    ui::MessageBoxHandler previous;
    // The lambda refers to this object, so the destructor has to restore the earlier handler
    // before the list of texts is gone.
    Boxes()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            texts.emplace_back(text);
            return IDOK;
        });
    }
    ~Boxes() { ui::setMessageBoxHandler(previous); }
};

class Image : public ::testing::Test {
protected:
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    testkit::TempRoot root;
};

TEST_F(Image, HeaderRefusesWhatIsNotOneUncompressedBlock)
{
    geltest::Gel good;
    geltest::write(at("good.gel"), good);
    TiffImg ok(at("good.gel").c_str(), 1);
    EXPECT_EQ(ok.getError(), 0);

    geltest::Gel lzw;
    // The fixture writes the samples uncompressed whatever this says, so the refusal has to come
    // from the Compression tag and not from failed decoding.
    lzw.compression = 5;
    geltest::write(at("lzw.gel"), lzw);
    geltest::Gel twelve;
    // The fixture divides 12 by 8 and writes one byte per sample; again it is the tag that has to
    // be refused.
    twelve.bits = 12;
    geltest::write(at("twelve.gel"), twelve);

    // Two strips with a gap between them, and a strip reaching past the end of the file.
    auto handMade = [&](const std::string& name, std::vector<std::uint32_t> offsets,
                        std::vector<std::uint32_t> counts, std::size_t dataBytes, std::uint32_t height,
                        bool tiles, std::uint16_t planar, std::uint16_t spp) {
        tifftest::Builder b;
        // The data block follows the 8-byte header, so the strip offsets passed in are plain
        // numbers counted from 8. An empty count list and a planar value of 0 leave their tags
        // out.
        b.data(dataBytes);
        b.longs(TAG_ImageWidth, {4});
        b.longs(TAG_ImageLength, {height});
        b.shorts(TAG_BitsPerSample, std::vector<std::uint16_t>(spp, 8));
        b.longs(TAG_StripOffsets, offsets);
        b.shorts(TAG_SamplesPerPixel, {spp});
        if (!counts.empty())
            b.longs(TAG_StripByteCounts, counts);
        if (planar)
            b.shorts(TAG_PlanarConfiguration, {planar});
        if (tiles) {
            b.longs(TAG_TileWidth, {16});
            b.longs(TAG_TileOffsets, {8});
        }
        tifftest::save(at(name), b.bytes());
    };
    // The first strip ends at 8 + 8 = 16 and the second starts at 20, so the strips cannot be read
    // as one block.
    handMade("apart.tif", {8, 20}, {8, 8}, 64, 4, false, 0, 1);
    // Two strips without byte counts: nothing in the file says that the first one reaches the
    // second.
    handMade("nocounts.tif", {8, 16}, {}, 64, 4, false, 0, 1);
    // 1000 rows of 4 bytes need 4000 bytes, and 8 are written.
    handMade("beyond.tif", {8}, {}, 8, 1000, false, 0, 1);
    // Strip offsets are present as well, so the tile tags alone have to cause the refusal.
    handMade("tiled.tif", {8}, {}, 64, 4, true, 0, 1);
    handMade("planes.tif", {8}, {}, 64, 4, false, 2, 2);
    // Differs from apart.tif in the second offset only: 8 + 8 = 16 touches the first strip, so the
    // two form one block and are accepted.
    handMade("together.tif", {8, 16}, {8, 8}, 64, 4, false, 0, 1);

    for (const char* name : {"lzw.gel", "twelve.gel", "apart.tif", "nocounts.tif", "beyond.tif", "tiled.tif",
                             "planes.tif", "missing.gel"}) {
        SCOPED_TRACE(name);
        // The constructor does not report failure itself; it leaves a code for getError, also for
        // missing.gel, which was not written.
        TiffImg image(at(name).c_str(), 1);
        EXPECT_NE(image.getError(), 0);
    }
    TiffImg together(at("together.tif").c_str(), 1);
    EXPECT_EQ(together.getError(), 0);
    EXPECT_EQ(together.getMaxSampleValue(), 256) << "8-bit data without MaxSampleValue";
}

TEST_F(Image, PixelValuesScaleAndClamp)
{
    geltest::Gel g;
    g.width = 4;
    g.height = 1;
    // With MaxSampleValue 1000, the samples are one below it, one just above it, the last value
    // under 32768, and one beyond that limit.
    g.samples = {10, 1001, 32767, 40000};
    g.maxSample = 1000;
    g.scale[0] = 1;
    g.scale[1] = 4;
    struct Case {
        std::uint32_t fileTag;
        const char* model;
        // The scale is 1/4. A sample of 10 gives 10 / 4 = 2.5, but with FileTag 2 the expected
        // value uses the square, 10 * 10 / 4 = 25. getPixelDouble agrees except with FileTag 0,
        // where it returns the bare 10.
        double measured; // getPixel of the sample 10
        double direct; // getPixelDouble of it
        // Whether samples above MaxSampleValue and below 32768 read as 0. It holds in these cases
        // except for the model "Other".
        bool clamps;
    } cases[] = {
        {2, "", 25.0, 25.0, true},   {0, "", 2.5, 10.0, true},       {128, "", 2.5, 2.5, true},
        {0, "SX1", 2.5, 10.0, true}, {0, "Other", 2.5, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fileTag) + " " + c.model);
        g.fileTag = c.fileTag;
        g.model = c.model;
        // The same file is written again for each case, since tag and model are read from it when
        // the image is opened.
        geltest::write(at("p.gel"), g);
        TiffImg image(at("p.gel").c_str(), 1);
        ASSERT_EQ(image.getError(), 0);
        double v = 0;
        EXPECT_EQ(image.getPixel(0, 0, v, 0), 1);
        EXPECT_DOUBLE_EQ(v, c.measured);
        EXPECT_DOUBLE_EQ(image.getPixelDouble(0, 0), c.direct);
        std::int32_t raw = 0;
        image.getPixel(1, 0, raw, 0);
        EXPECT_EQ(raw, c.clamps ? 0 : 1001);
        image.getPixel(2, 0, raw, 0);
        EXPECT_EQ(raw, c.clamps ? 0 : 32767);
        image.getPixel(3, 0, raw, 0);
        EXPECT_EQ(raw, 40000) << "samples of 32768 and above are never replaced";
        EXPECT_EQ(image.getPixelInt32(1, 0), 1001) << "direct reads neither swap nor clamp";
        // Column 4 is one past the last. With a final argument of 0 the call reports 0 and sets
        // the value to 0.
        EXPECT_EQ(image.getPixel(4, 0, raw, 0), 0);
        EXPECT_EQ(raw, 0);
        // With a final argument of 1 the position is moved inside instead: (9, -3) becomes (3, 0),
        // the sample 40000.
        EXPECT_EQ(image.getPixel(9, -3, raw, 1), 1) << "clipped to the last pixel";
        EXPECT_EQ(raw, 40000);
    }
    // A ScalePixel denominator of 0 divides nothing.
    g.model.clear();
    g.maxSample = 0;
    g.fileTag = 0;
    g.scale[1] = 0;
    geltest::write(at("z.gel"), g);
    TiffImg zero(at("z.gel").c_str(), 1);
    // Starts at a value the image cannot hold, so a call that wrote nothing would be noticed. The
    // expected 10 is the sample without scaling.
    double v = -1;
    zero.getPixel(0, 0, v, 0);
    EXPECT_DOUBLE_EQ(v, 10.0);
}

// Reads a region whole and sub-sampled, mapped and through the file, and compares with numpy over
// the file as tifffile decodes it.
TEST_F(Image, RegionsMatchNumpyMappedAndUnmapped)
{
    // The comparison needs Python's decoders, so without them the test counts as skipped, not
    // failed.
    if (!havePython("numpy, tifffile"))
        GTEST_SKIP() << "numpy or tifffile missing";
    // A fixed seed gives the same samples in each run, so a mismatch can be repeated.
    std::mt19937 rng(7);
    for (std::uint16_t format : {TIFF_INTEL, TIFF_MOTOROLA}) {
        geltest::Gel g;
        // Odd sizes leave a remainder at the sub-sampling steps: 203 columns in steps of 4 give 50
        // and 3 over, 97 rows in steps of 5 give 19 and 2 over. The last region also reaches
        // outside the image on all sides.
        g.width = 203;
        g.height = 97;
        g.format = format;
        // A plain TIFF without the gel tags, so the comparison is with the bare samples.
        g.gelTags = false;
        for (std::uint32_t i = 0; i < g.width * g.height; ++i)
            g.samples.push_back(rng() % 65536);
        const std::string file = at("r.tif");
        geltest::write(file, g);
        struct Region {
            _irect rect;
            int xs, ys;
        } regions[] = {{{0, 0, 203, 97}, 1, 1}, {{17, 5, 100, 60}, 3, 2}, {{-4, -2, 300, 300}, 4, 5}};
        for (int map = 0; map <= 1; ++map)
            for (const Region& r : regions) {
                SCOPED_TRACE(std::to_string(format) + " map " + std::to_string(map) + " step " +
                             std::to_string(r.xs));
                TiffImg image(file.c_str(), map);
                ASSERT_EQ(image.getError(), 0);
                image.openData();
                // Room for the full image, which is the largest of the regions. getData returns
                // bytes, so half that number are samples.
                std::vector<std::uint16_t> got(203 * 97);
                const std::int32_t bytes = image.getData(r.rect, got.data(), r.xs, r.ys);
                got.resize(static_cast<std::size_t>(bytes) / 2);
                _irect c = r.rect;
                ImgInfo dims;
                dims.width = 203;
                dims.height = 97;
                // Clips the copy to the image, as the read has to do. The clipped values go to
                // numpy because a negative start in a slice would count from the end of the array.
                Img::verifyRect(c, dims);
                // Every read, whole or sub-sampled, mapped or through the file, delivers host values.
                const std::string script =
                    "import numpy as np, tifffile, sys\n"
                    "a = tifffile.imread('" +
                    file +
                    "')\n"
                    "x, y, w, h, xs, ys = " +
                    std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.w) + "," +
                    std::to_string(c.h) + "," + std::to_string(r.xs) + "," + std::to_string(r.ys) +
                    "\n"
                    "s = a[y:y + h // ys * ys:ys, x:x + w // xs * xs:xs].astype('<u2')\n"
                    "sys.stdout.write(' '.join(str(v) for v in s.ravel()))\n";
                // The script rounds the size down to whole steps before slicing: 97 // 5 * 5 = 95
                // rows, of which 19 are taken. A partial last step therefore yields no sample on
                // either side.
                std::string out;
                // The script stands in double quotes for the shell, so it uses single quotes
                // inside.
                ASSERT_EQ(testkit::runTool(std::string(kPython) + " -c \"" + script + "\"", &out), 0);
                std::string mine;
                // Joined with blanks and without a final one, exactly as the script prints its
                // values.
                for (std::uint16_t v : got)
                    mine += (mine.empty() ? "" : " ") + std::to_string(v);
                EXPECT_EQ(mine, out);
            }
    }
}

TEST_F(Image, MemoryImagesCopyAndWrite)
{
    const std::uint16_t bits = 16;
    MemImg image(6, 5, &bits, 1, 1);
    ASSERT_EQ(image.getError(), 0);
    std::vector<std::uint16_t> all(30);
    for (int i = 0; i < 30; ++i)
        all[i] = static_cast<std::uint16_t>(i * 7);
    // The result is in bytes: 30 samples of 2 bytes make 60.
    EXPECT_EQ(image.setData(_irect{0, 0, 6, 5}, all.data()), 60);
    // The rectangle reaches past the image and is cut to the 2 by 2 corner that exists. Pixel (1,
    // 1) of the copy is (5, 4) of the image, index 4 * 6 + 5 = 29.
    Img* copy = image.copyData(_irect{4, 3, 10, 10});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getWidth(), 2);
    EXPECT_EQ(copy->getHeight(), 2);
    EXPECT_EQ(copy->getPixelInt32(1, 1), 29 * 7);
    // copyData hands its result over, so the caller deletes it.
    delete copy;
    // Report callbacks: cancelling through the in-report callback stops the read with error 4;
    // the final report (h, h, 1) still comes, that time and on every later read and write.
    static std::vector<std::array<std::int32_t, 3>> reports;
    // Static, as is the list above, because the callback captures nothing and can then be passed
    // as a plain function; statics can be used without a capture. The values are set again below
    // since statics outlive one run of the test.
    static int answer = 0;
    reports.clear();
    answer = 0;
    CORE_SetInReportCallBack([](std::int32_t done, std::int32_t total, std::int32_t unit) {
        reports.push_back({done, total, unit});
        return answer;
    });
    const int previous = CORE_EnableReportCallBack(1);
    std::vector<std::uint16_t> out(30);
    image.getData(_irect{0, 0, 6, 5}, out.data(), 2, 2);
    EXPECT_EQ(image.getError(), IMG_ERR_CANCELLED);
    using Report = std::array<std::int32_t, 3>;
    // An answer of 0 cancels at the first report, so no row in between is reported. The total is
    // the 5 rows of the rectangle, not the number left by the step of 2.
    EXPECT_EQ(reports, (std::vector<Report>{{0, 5, 1}, {5, 5, 1}}));
    // From here the callback lets the work go on, yet the final report must look the same.
    answer = 1;
    for (const bool write : {false, true}) {
        reports.clear();
        if (write)
            image.setData(_irect{0, 0, 6, 5}, all.data());
        else
            image.getData(_irect{0, 0, 6, 5}, out.data(), 2, 2);
        // Stops the test here, because back() on an empty list would be undefined.
        ASSERT_FALSE(reports.empty()) << write;
        EXPECT_EQ(reports.back(), (Report{5, 5, 1})) << write;
    }
    std::int32_t raw = 0;
    image.getPixel(5, 4, raw, 0);
    EXPECT_EQ(raw, 29 * 7) << "single pixels switch the reports off";
    // Reporting is global: the switch goes back to its earlier state and the callback is removed,
    // so later tests do not report into this one.
    CORE_EnableReportCallBack(previous);
    CORE_SetInReportCallBack(nullptr);
    EXPECT_STREQ(CORE_GetReportMessage(), "");
}

std::vector<std::byte> bytesOf(const std::string& path)
{
    return tifftest::load(path);
}

TEST_F(Image, ColorMapWritesOnlyItsEntries)
{
    struct Case {
        // Number of entries in the table, the argument mode of writeColorMap, and the entries that
        // may differ afterwards.
        std::size_t n;
        int mode;
        std::vector<int> changed;
    } cases[] = {
        {17, 0, {1, 2, 3, 4, 5, 14, 15}},
        {6, 0, {1, 2, 3, 4}},
        {17, 1, {1, 2, 3, 4, 14}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " mode " + std::to_string(c.mode));
        geltest::Gel g;
        // None of the bytes written below is 0x11, so both bytes of a written entry differ from
        // this filling and no write can stay hidden.
        g.colorTable = std::vector<std::uint16_t>(c.n, 0x1111);
        g.format = TIFF_MOTOROLA;
        const std::string file = at("c.gel");
        geltest::write(file, g);
        // Taken before the image is opened, so a change made by opening alone would show too.
        const auto before = bytesOf(file);
        TiffImg image(file.c_str(), 1);
        ASSERT_EQ(image.getError(), 0);
        ImgInfo info;
        image.getImgInfo(info);
        EXPECT_EQ(image.writeColorMap(0x0102, 0x0304, c.mode, 0x0506, 0x0708, 0x090A), 1);
        const auto after = bytesOf(file);
        ASSERT_EQ(before.size(), after.size());
        std::vector<int> changedEntries;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                // Turns a file position into an entry of the table, two bytes each. A change
                // outside the table also gives a number, one that is not in the expected list, so
                // the comparison catches it.
                const std::size_t entry = (i - info.colorTableOffset) / 2;
                // Both bytes of an entry differ and come one after the other, so a look at the
                // last number noted is enough to list the entry once.
                if (changedEntries.empty() || changedEntries.back() != static_cast<int>(entry))
                    changedEntries.push_back(static_cast<int>(entry));
            }
        EXPECT_EQ(changedEntries, c.changed);
        // Written in the file's byte order.
        EXPECT_EQ(std::to_integer<int>(after[info.colorTableOffset + 2]), 0x01);
        // Entry 1 starts 2 bytes into the table and holds 0x0102. The file is big-endian, so 01
        // comes before 02.
        EXPECT_EQ(std::to_integer<int>(after[info.colorTableOffset + 3]), 0x02);
    }
    // Tables that cannot hold a range, and a file that cannot be written.
    Boxes boxes;
    // For 0 the fixture leaves the ColorTable tag out altogether; 4 and 18 are present but have
    // lengths that the writer refuses.
    for (std::size_t n : {0, 4, 18}) {
        SCOPED_TRACE(n);
        geltest::Gel g;
        g.colorTable = std::vector<std::uint16_t>(n, 7);
        geltest::write(at("n.gel"), g);
        const auto before = bytesOf(at("n.gel"));
        TiffImg image(at("n.gel").c_str(), 1);
        ASSERT_EQ(image.getError(), 0);
        EXPECT_EQ(image.writeColorMap(1, 2, 0, 0, 0, 0), 0);
        // A refusal must not touch the file, not even partly.
        EXPECT_EQ(bytesOf(at("n.gel")), before);
    }
    // One box for each of the three lengths.
    ASSERT_EQ(boxes.texts.size(), 3u);
    EXPECT_EQ(boxes.texts[0], "Unable to save colormaper settings for this image\n");
    geltest::Gel g;
    geltest::write(at("ro.gel"), g);
    // Reading stays allowed, so the image opens normally and the failure comes with the write,
    // where the message gains its second line.
    fs::permissions(at("ro.gel"), fs::perms::owner_read | fs::perms::group_read);
    TiffImg readOnly(at("ro.gel").c_str(), 1);
    ASSERT_EQ(readOnly.getError(), 0);
    EXPECT_EQ(readOnly.writeColorMap(1, 2, 0, 0, 0, 0), 0);
    EXPECT_EQ(boxes.texts.back(),
              "Unable to save colormaper settings for this image\nPlease make sure file is not Read-only");
}

// The colour table reaches the file as a whole new file: an open image keeps reading its pixels,
// and a write that fails midway (a file-size limit far below the gel's size) leaves the gel byte
// for byte as it was and says why.
TEST_F(Image, ColorMapReplacesTheFileWholeOrNotAtAll)
{
    geltest::Gel g;
    g.width = 64;
    g.height = 64;
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        g.samples.push_back(static_cast<std::uint16_t>(i));
    g.colorTable = std::vector<std::uint16_t>(17, 0);
    const std::string file = at("w.gel");
    geltest::write(file, g);
    const auto before = bytesOf(file);
    // 64 * 64 samples of 2 bytes are 8192 bytes before any tags, twice the limit set in the child,
    // so the new file cannot be completed there.
    ASSERT_GT(before.size(), 8192u);

    // The limit applies to a whole process, and a lowered hard limit cannot be raised again
    // without privileges. A child takes it, so the test program can go on writing files.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default the signal for passing the limit ends the process. Ignored, it lets the write
        // fail with an error that the code has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The texts are recorded in the child's memory, which the parent cannot see. They are
        // judged here and the verdict travels in the exit status.
        Boxes boxes;
        TiffImg image(file.c_str(), 1);
        const int saved = image.writeColorMap(5, 9, 0, 0, 0, 0);
        // One message, and longer than its fixed first line: the remainder is the reason the user
        // is given.
        const bool told =
            boxes.texts.size() == 1 &&
            boxes.texts[0].rfind("Unable to save colormaper settings for this image\n", 0) == 0 &&
            boxes.texts[0].size() > std::strlen("Unable to save colormaper settings for this image\n");
        // Leaves without running destructors or exit handlers, so the child does not remove the
        // temporary folder the parent still needs, nor carry on with the remaining tests.
        std::_Exit(saved == 0 && told ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit status has a meaning only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "refused, with the reason";
    EXPECT_EQ(bytesOf(file), before) << "the gel as it was";

    TiffImg image(file.c_str(), 1);
    ASSERT_EQ(image.getError(), 0);
    double first = 0, last = 0;
    image.getPixel(1, 0, first, 1);
    image.getPixel(63, 63, last, 1);
    // Two equal pixels would prove little, so the test first makes sure that they differ.
    ASSERT_NE(first, last);
    // The image was opened before this write and is kept open, so the reads below show whether it
    // survives the exchange of the file.
    ASSERT_EQ(image.writeColorMap(5, 9, 0, 0, 0, 0), 1);
    double firstAfter = 0, lastAfter = 0;
    image.getPixel(1, 0, firstAfter, 1);
    image.getPixel(63, 63, lastAfter, 1);
    EXPECT_EQ(firstAfter, first) << "the open image still reads its pixels";
    EXPECT_EQ(lastAfter, last);
    const auto after = bytesOf(file);
    ASSERT_EQ(after.size(), before.size());
    std::size_t differing = 0;
    // Counts differing bytes. The table was all zeros, and 5 and 9 fit into the low byte, so the
    // entries for low and high change one byte each; the entries given 0 do not change.
    for (std::size_t i = 0; i < after.size(); ++i)
        differing += after[i] != before[i];
    EXPECT_EQ(differing, 4u) << "low twice and high twice, one byte each";
}

TEST_F(Image, AutoScaleTakesOverStoredRangeOrComputesAndSavesOne)
{
    geltest::Gel g;
    g.width = 64;
    g.height = 64;
    // The samples run from 1000 to 2999, which gives the bounds for the computed range below.
    for (std::uint32_t i = 0; i < 64 * 64; ++i)
        g.samples.push_back(1000 + (i * 37) % 2000);
    std::vector<std::uint16_t> table(17, 0);
    // The stored range sits in entry 1 and entry N-2, here 15. Entries 2 and 14 stay 0, so it can
    // be seen when they are filled from it.
    table[1] = 1200;
    table[15] = 2500;
    g.colorTable = table;
    const std::string file = at("a.gel");
    geltest::write(file, g);
    const auto before = bytesOf(file);
    {
        TiffImg image(file.c_str(), 1);
        // The result 0 means that a stored range was found and used, with nothing computed.
        EXPECT_EQ(AutoScaleImage(&image, 0), 0);
        ImgInfo info;
        image.getImgInfo(info);
        EXPECT_EQ(info.colorTable[14], 2500);
        EXPECT_EQ(info.colorTable[2], 1200);
        EXPECT_EQ(bytesOf(file), before) << "taken over in memory only";
        // The 1 asks for a new range although one is stored, and the result 1 says that it was
        // computed.
        EXPECT_EQ(AutoScaleImage(&image, 1), 1);
        image.getImgInfo(info);
        EXPECT_GE(info.colorTable[1], 1000);
        EXPECT_LE(info.colorTable[14], 2999);
        EXPECT_LT(info.colorTable[1], info.colorTable[14]);
    }
    // A new image after the first has gone, so the values come from the file and not from memory.
    TiffImg reread(file.c_str(), 1);
    ImgInfo info;
    reread.getImgInfo(info);
    EXPECT_NE(info.colorTable[15], 2500) << "the computed range was written";
    EXPECT_EQ(info.colorTable[14], info.colorTable[15]);

    // Histograms whose walks reach the ends of the table, and a plain TIFF: no message, range in memory.
    Boxes boxes;
    // Single-valued images at the lowest and highest samples leave the walks no second hump to
    // stop at, so the ends of the table have to stop them.
    for (std::uint32_t value : {0u, 1u, 65535u, 65534u}) {
        SCOPED_TRACE(value);
        geltest::Gel one;
        one.samples.assign(one.width * one.height, value);
        one.gelTags = false;
        geltest::write(at("one.tif"), one);
        TiffImg image(at("one.tif").c_str(), 1);
        std::int32_t low = -1, high = -1;
        image.lGetMinMaxDataValue(low, high);
        EXPECT_GE(low, 0);
        EXPECT_LE(high, 0xFFFF);
        // A plain TIFF has no stored range to take over, so one is computed without being asked
        // for.
        EXPECT_EQ(AutoScaleImage(&image, 0), 1);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

// The range walk written again from its description in Python, run on the same samples: a
// background hump and a band hump, 16-bit.
TEST_F(Image, MinMaxMatchesAnIndependentWalkOfTheHistogram)
{
    if (!havePython("numpy, tifffile"))
        GTEST_SKIP() << "numpy or tifffile missing";
    std::mt19937 rng(11);
    std::normal_distribution<double> background(1500, 200), band(9000, 900);
    geltest::Gel g;
    g.width = 256;
    g.height = 128;
    g.gelTags = false;
    for (std::uint32_t i = 0; i < g.width * g.height; ++i) {
        // One sample in seven belongs to the band, the others to the background, which gives two
        // separate humps.
        const double v = (i % 7 == 0) ? band(rng) : background(rng);
        // The limits keep both ends of the histogram empty. The walks in the script carry no
        // bounds checks, so they rely on running into counts that stop them.
        g.samples.push_back(static_cast<std::uint32_t>(std::clamp(v, 1.0, 60000.0)));
    }
    const std::string file = at("h.tif");
    geltest::write(file, g);
    TiffImg image(file.c_str(), 1);
    std::int32_t low = 0, high = 0;
    image.lGetMinMaxDataValue(low, high);
    const std::string script = "import numpy as np, tifffile\n"
                               "a = tifffile.imread('" +
                               file +
                               "')\n"
                               "H = np.bincount(a.ravel(), minlength=65536)\n"
                               "V = 0xFFFE\n"
                               "mn, mx = int(a.min()), int(a.max())\n"
                               "i = V\n"
                               "while H[i] == 0: i -= 1\n"
                               "i -= 1\n"
                               "mx = i if i > 0 else mx\n"
                               "c = 0\n"
                               "while H[i] >= c: c = H[i]; i -= 1\n"
                               "while H[i] <= c: c = H[i]; i -= 1\n"
                               "c = H[i]; i -= 1\n"
                               "while H[i] >= c: c = H[i]; i -= 1\n"
                               "j = 0\n"
                               "while H[j] == 0: j += 1\n"
                               "j += 1\n"
                               "mn = j if (j > 0 and mx > j) else mn\n"
                               "c = 0\n"
                               "while H[j] >= c: c = H[j]; j += 1\n"
                               "while H[j] <= c: c = H[j]; j += 1\n"
                               "c = H[j]; j += 1\n"
                               "while H[j] >= c: c = H[j]; j += 1\n"
                               "print(j, i) if i > j else print(mn, mx)\n";
    std::string out;
    // The second argument collects what the script prints, and it is shown if the run fails.
    ASSERT_EQ(testkit::runTool(std::string(kPython) + " -c \"" + script + "\"", &out), 0) << out;
    // print ends its line, so the expected text gets a line break as well.
    EXPECT_EQ(std::to_string(low) + " " + std::to_string(high) + "\n", out);
}

/// The range from a plain count of the samples, the least and greatest kept beside it, walked as
/// the range finder walks: what every faster count must reproduce.
std::pair<std::int32_t, std::int32_t> plainRange(const geltest::Gel& g)
{
    // The highest count the walks use. For 16 bits it is 65534, so the bin of 65535 is filled but
    // not walked over.
    const std::int32_t top = g.bits == 16 ? 0xFFFE : 0xFF;
    std::vector<std::uint64_t> h(65536, 0);
    // Start values that no sample can have; most still being -1 means that nothing was counted.
    std::int32_t least = 65536, most = -1;
    for (std::uint32_t y = 0; y < g.height; ++y)
        for (std::uint32_t x = 0; x < g.width; ++x) {
            // Cuts the value to the depth of the image, as the fixture does when it stores one or
            // two bytes.
            const auto v =
                static_cast<std::int32_t>(geltest::sampleAt(g, x, y) & (g.bits == 16 ? 0xFFFF : 0xFF));
            ++h[static_cast<std::size_t>(v)];
            least = std::min(least, v);
            most = std::max(most, v);
        }
    const bool counted = most >= 0;
    // The least value is capped at top but the greatest is not: an image of 65535 alone starts
    // with 65534 and 65535.
    std::int32_t mn = counted ? std::min(top, least) : top;
    std::int32_t mx = counted ? most : 0;
    // An image of zeros alone has a greatest value of 0 and gets the full range up to top.
    if (mx <= 0)
        mx = top;
    if (mn <= 0)
        mn = 0;
    if (mx < mn)
        mx = mn;
    const auto at = [&](std::int32_t k) { return h[static_cast<std::size_t>(k)]; };
    // Bins above the greatest sample are empty, so the walk can start there. If the greatest value
    // is top or more it starts at top, and the loop below skips what is empty.
    std::int32_t i = counted && most < top ? most : top;
    while (i > 0 && at(i) == 0)
        --i;
    // The upper end is one below the highest filled bin reached: for samples up to 3000 it becomes
    // 2999. At 0 the earlier value is kept.
    i = std::max(i - 1, 0);
    if (i > 0)
        mx = i;
    // Three walks downwards, with c as the count before: over a rise, down its far side, then over
    // the next rise. With counts 1, 3, 2, 4, 1 met in that order, the first stops at 2, the second
    // at 4, and the third leaves i on the last 1, just past the second peak.
    std::uint64_t c = 0;
    while (i > 0 && at(i) >= c)
        c = at(i--);
    while (i > 0 && at(i) <= c)
        c = at(i--);
    // The third walk starts afresh from the bin where the counts began to rise again, so c takes
    // that count before i moves on.
    c = at(i);
    if (i > 0)
        --i;
    while (i > 0 && at(i) >= c)
        c = at(i--);
    // The same from the lower end. The walk starts one above the least sample, and that bin
    // becomes the minimum if it is still below the maximum.
    std::int32_t j = std::min(counted ? std::min(least, top) : top, top);
    j = std::min(j + 1, top);
    if (j > 0 && mx > j)
        mn = j;
    // Mirrors the three walks above, upwards and bounded by top instead of 0.
    c = 0;
    while (j < top && at(j) >= c)
        c = at(j++);
    while (j < top && at(j) <= c)
        c = at(j++);
    c = at(j);
    if (j < top)
        ++j;
    while (j < top && at(j) >= c)
        c = at(j++);
    // The walks may meet or cross when there are no two humps; then the plain ends count. For 4242
    // alone, i runs down to 0 and j up to 65534, which returns 4242 and 4241.
    return i <= j ? std::pair{mn, mx} : std::pair{j, i};
}

// Eight- and sixteen-bit images whose counts wrap a byte many times over, of one or two values,
// with runs at both ends of the table and rows of nothing but zeros.
TEST_F(Image, MinMaxMatchesAPlainCountOfTheSamples)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::uint32_t width, height;
        // Gives the sample at a position, so a case describes its image by a rule instead of a
        // list.
        std::function<std::uint32_t(std::uint32_t x, std::uint32_t y)> sample;
    };
    std::mt19937 rng(5);
    // One field of 400 by 300 shared by several cases, which index it as y * 400 + x. A case that
    // uses it must therefore not be wider than 400 or higher than 300.
    std::vector<std::uint32_t> noise(400 * 300);
    std::normal_distribution<double> background(1500, 200), band(9000, 900);
    for (std::size_t k = 0; k < noise.size(); ++k)
        noise[k] =
            static_cast<std::uint32_t>(std::clamp(k % 7 == 0 ? band(rng) : background(rng), 0.0, 65535.0));
    const std::vector<Case> cases = {
        {"16-bit humps", 16, 400, 300, [&](auto x, auto y) { return noise[y * 400 + x]; }},
        {"16-bit ramp", 16, 512, 200, [](auto x, auto y) { return (x * 131 + y * 977) % 65536; }},
        {"16-bit one value", 16, 300, 300, [](auto, auto) { return 4242u; }},
        {"16-bit zero", 16, 64, 64, [](auto, auto) { return 0u; }},
        {"16-bit top", 16, 64, 64, [](auto, auto) { return 65535u; }},
        {"16-bit below top", 16, 64, 64, [](auto, auto) { return 65534u; }},
        {"16-bit two values", 16, 300, 100, [](auto x, auto) { return x < 100 ? 300u : 40000u; }},
        {"16-bit runs at the ends", 16, 300, 100,
         [&](auto x, auto y) { return x < 60     ? 0u
                                      : x >= 240 ? 65535u
                                                 : noise[y * 400 + x]; }},
        {"16-bit empty rows", 16, 200, 120,
         [&](auto x, auto y) { return y < 20 || y >= 100 ? 0u : noise[y * 400 + x]; }},
        {"8-bit ramp", 8, 300, 200, [](auto x, auto y) { return (x + 3 * y) % 256; }},
        {"8-bit humps", 8, 400, 300, [&](auto x, auto y) { return noise[y * 400 + x] / 256; }},
        {"8-bit one value", 8, 64, 64, [](auto, auto) { return 77u; }},
        {"8-bit two values", 8, 100, 50, [](auto x, auto) { return x % 3 ? 10u : 200u; }},
        {"8-bit runs at the ends", 8, 200, 60,
         [](auto x, auto y) { return x < 50     ? 0u
                                     : x >= 150 ? 255u
                                                : (x * y) % 256; }},
        {"8-bit empty rows", 8, 100, 60, [](auto x, auto y) { return y < 30 ? 0u : (x * 7 + y) % 256; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geltest::Gel g;
        g.width = c.width;
        g.height = c.height;
        g.bits = c.bits;
        g.gelTags = false;
        // Rows outside, columns inside: sampleAt reads the list as y * width + x.
        for (std::uint32_t y = 0; y < c.height; ++y)
            for (std::uint32_t x = 0; x < c.width; ++x)
                g.samples.push_back(c.sample(x, y));
        geltest::write(at("range.tif"), g);
        TiffImg image(at("range.tif").c_str(), 1);
        ASSERT_EQ(image.getError(), 0);
        // Neither value can come from the finder, so an output left unset would show.
        std::int32_t low = -1, high = -1;
        image.lGetMinMaxDataValue(low, high);
        // Compares both ends at once; the expected range comes from the same samples without going
        // through a file.
        EXPECT_EQ(std::pair(low, high), plainRange(g));
    }
}

TEST_F(Image, WriteToFileIsReadByLibtiffTifffileAndPil)
{
    geltest::Gel g;
    g.width = 50;
    g.height = 30;
    g.format = TIFF_MOTOROLA;
    for (std::uint32_t i = 0; i < 50 * 30; ++i)
        g.samples.push_back((i * 97) % 3000);
    std::vector<std::uint16_t> table(17, 0);
    // Both copies of each end hold the same value, so the stored range is 100 to 2100 whichever
    // pair is read.
    table[1] = table[2] = 100;
    table[14] = table[15] = 2100;
    g.colorTable = table;
    geltest::write(at("src.gel"), g);
    TiffImg image(at("src.gel").c_str(), 1);
    ASSERT_EQ(image.getError(), 0);
    // The numbers after the name are edges, not sizes: columns 7 up to 40 and rows 3 up to 25 give
    // 33 by 22. The last argument selects samples as they are with 0 and 8 bits with 1.
    ASSERT_EQ(image.WriteToFile(at("region16.gel"), 7, 3, 40, 25, 0), 1);
    ASSERT_EQ(image.WriteToFile(at("region8.gel"), 7, 3, 40, 25, 1), 1);

    TiffImg back(at("region8.gel").c_str(), 1);
    ASSERT_EQ(back.getError(), 0);
    EXPECT_EQ(back.getDataType(), 1) << "FileTag 2 becomes 1";
    EXPECT_EQ(back.getWidth(), 33);
    std::int32_t v = 0;
    back.getPixel(0, 0, v, 0);
    const std::uint32_t s = geltest::sampleAt(g, 7, 3);
    // The stored range is spread over 0 to 255 and the fraction dropped. Pixel (7, 3) is sample
    // 157, and 157 * 97 % 3000 = 229. Then (229 - 100) / 2000 * 255 = 16.4 gives 16.
    EXPECT_EQ(v, s <= 100 ? 0 : s >= 2100 ? 255 : static_cast<int>((s - 100) / 2000.0 * 255.0));

    // An additional check by libtiff's own tool, left out where the tool is not installed.
    if (testkit::haveTool("tiffinfo")) {
        std::string out;
        testkit::runTool("tiffinfo " + at("region8.gel") + " 2>&1", &out);
        EXPECT_NE(out.find("Bits/Sample: 8"), std::string::npos) << out;
        EXPECT_NE(out.find("Max Sample Value: 256"), std::string::npos) << out;
        // The source states its resolution per inch, so the unit has been converted on writing.
        EXPECT_NE(out.find("pixels/cm"), std::string::npos) << out;
        // Equal to the height of the region, so the image is stored in a single strip.
        EXPECT_NE(out.find("Rows/Strip: 22"), std::string::npos) << out;
    }
    // Placed after the checks that need no Python, so those have run even where the test ends as
    // skipped.
    if (!havePython("numpy, tifffile, PIL"))
        GTEST_SKIP() << "numpy, tifffile or PIL missing";
    // Cuts the same region out of the source, rows first, and compares it with the 16-bit file as
    // two separate readers see it. For the 8-bit file the shape alone is compared, since its
    // values are scaled.
    const std::string script =
        "import numpy as np, tifffile, sys\n"
        "from PIL import Image\n"
        "src = tifffile.imread('" +
        at("src.gel") +
        "')[3:25, 7:40]\n"
        "a = tifffile.imread('" +
        at("region16.gel") +
        "')\n"
        "b = np.array(Image.open('" +
        at("region16.gel") +
        "'))\n"
        "c = np.array(Image.open('" +
        at("region8.gel") +
        "'))\n"
        "print(a.shape == src.shape and (a == src).all() and (b == src).all(), c.shape)\n";
    std::string out;
    ASSERT_EQ(testkit::runTool(std::string(kPython) + " -c \"" + script + "\" 2>&1", &out), 0) << out;
    // numpy gives rows before columns, hence 22 and then 33.
    EXPECT_EQ(out, "True (22, 33)\n");
}

} // namespace
