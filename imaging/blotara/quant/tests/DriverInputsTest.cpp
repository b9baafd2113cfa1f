// DriverInputsTest.cpp -- the test drivers given what a user may name by mistake: a folder, a FIFO
// with and without a writer, an empty file, a colour image, a full device for their output, a
// folder that takes no file, and names with a line break, an escape or letters beyond ASCII. Each
// row ends with its status and names its cause in one line on standard error, within a bound.
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A little-endian, uncompressed, one-strip TIFF of 8-bit samples, `samples` a pixel: 1 grey, 2
// grey and alpha, 3 RGB.
std::string tinyTiff(std::uint16_t width, std::uint16_t height, std::uint16_t samples)
{
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t count, value;
    };
    std::vector<Entry> entries = {
        {256, 3, 1, width},
        {257, 3, 1, height},
        {258, 3, samples, 8}, // more than two: an offset, filled in below
        {259, 3, 1, 1},
        {262, 3, 1, samples >= 3 ? 2u : 1u},
        {273, 4, 1, 0}, // the strip's offset, filled in below
        {277, 3, 1, samples},
        {278, 4, 1, height},
        {279, 4, 1, static_cast<std::uint32_t>(width) * height * samples},
        {284, 3, 1, 1},
    };
    if (samples == 2)
        entries.push_back({338, 3, 1, 2}); // the second sample is alpha
    const std::uint32_t ifdSize = 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
    const std::uint32_t bitsAt = 8 + ifdSize;
    const std::uint32_t stripAt = bitsAt + 2u * samples;
    std::string file(stripAt + static_cast<std::size_t>(width) * height * samples, '\0');
    auto* bytes = reinterpret_cast<std::uint8_t*>(file.data());
    const auto put16 = [bytes](std::size_t at, std::uint32_t v) {
        bytes[at] = static_cast<std::uint8_t>(v);
        bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        put16(at, v & 0xffff);
        put16(at + 2, v >> 16);
    };
    file[0] = file[1] = 'I';
    put16(2, 42);
    put32(4, 8);
    put16(8, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Entry e = entries[i];
        if (e.tag == 258 && samples > 2)
            e.value = bitsAt;
        if (e.tag == 273)
            e.value = stripAt;
        const std::size_t at = 10 + 12 * i;
        put16(at, e.tag);
        put16(at + 2, e.type);
        put32(at + 4, e.count);
        if (e.type == 3 && e.count <= 2 && !(e.tag == 258 && samples > 2)) {
            put16(at + 8, e.value);
            if (e.tag == 258 && samples == 2)
                put16(at + 10, 8);
        } else {
            put32(at + 8, e.value);
        }
    }
    for (std::uint16_t s = 0; s < samples; ++s)
        put16(bitsAt + 2u * s, 8);
    for (std::size_t i = stripAt; i < file.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(40 + (i * 7) % 200);
    return file;
}

struct Row {
    const char* program;
    std::string args; ///< as a shell reads them; @ is the work folder, and redirections may follow
    int status;
    std::string line; ///< what standard error must hold (empty: nothing at all)
};

std::string expand(std::string text, const std::string& work)
{
    for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + work.size()))
        text.replace(at, 1, work);
    return text;
}

TEST(Drivers, RefuseWhatIsNoInputAndSayWhy)
{
    testkit::TempRoot root;
    const fs::path work = root / "work";
    fs::create_directories(work / "folder");
    testkit::writeFile(work / "gel.tif", tinyTiff(16, 16, 1));
    testkit::writeFile(work / "rgb.tif", tinyTiff(16, 16, 3));
    testkit::writeFile(work / "alpha.tif", tinyTiff(16, 16, 2));
    testkit::writeFile(work / "gr\xc3\xbcn.tif", tinyTiff(16, 16, 1));
    testkit::writeFile(work / "spot.txt", "spot 2 2 12 2 12 12 2 12\n");
    testkit::writeFile(work / "empty", "");
    // A 32 x 32 blot of 100 with one spot of 3000, 8 pixels square, at 8, 8.
    std::string blot;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = x >= 8 && x < 16 && y >= 8 && y < 16 ? 3000 : 100;
            blot += static_cast<char>(v & 0xff);
            blot += static_cast<char>(v >> 8);
        }
    testkit::writeFile(work / "blot.raw", blot);
    testkit::writeFile(work / "bl\xc3\xb6t.raw", blot);
    ASSERT_EQ(::mkfifo((work / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((work / "fed").c_str(), 0600), 0);
    // A writer that keeps its end open and has written: a reader would take the bytes and wait.
    const int writer = ::open((work / "fed").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "spot 1 1 3 3\n", 13), 13);
    // A folder that takes no new file; root writes into any folder of its file system, not into
    // /proc.
    fs::create_directories(work / "locked");
    fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string locked = ::geteuid() == 0 ? "/proc/self" : "@/locked";

    const std::string q = "quantify_gel: ", f = "find_spots: ", t = "trace_wand: ";
    const std::string spots = " 32 32 0 0 31 31 0 1000 1 0 0";
    const std::string wand = " 32 32 1000 4 4 10,10";
    const std::vector<Row> rows = {
        {QUANTIFY_GEL, "@/gel.tif @/spot.txt 0 @/out.txt", 0, ""},
        {QUANTIFY_GEL, "@/folder @/spot.txt 0 @/out.txt", 1, q + "@/folder: is a folder"},
        {QUANTIFY_GEL, "@/fifo @/spot.txt 0 @/out.txt", 1, q + "@/fifo: is not a regular file"},
        {QUANTIFY_GEL, "@/empty @/spot.txt 0 @/out.txt", 1, q + "@/empty: cannot read the gel"},
        {QUANTIFY_GEL, "@/rgb.tif @/spot.txt 0 @/out.txt", 1,
         q + "@/rgb.tif: 3 samples a pixel: only grey images are quantified"},
        {QUANTIFY_GEL, "@/alpha.tif @/spot.txt 0 @/out.txt", 1,
         q + "@/alpha.tif: 2 samples a pixel: only grey images are quantified"},
        {QUANTIFY_GEL, "@/gel.tif @/folder 0 @/out.txt", 1, q + "@/folder: is a folder"},
        {QUANTIFY_GEL, "@/gel.tif @/fifo 0 @/out.txt", 1, q + "@/fifo: is not a regular file"},
        {QUANTIFY_GEL, "@/gel.tif @/fed 0 @/out.txt", 1, q + "@/fed: is not a regular file"},
        {QUANTIFY_GEL, "@/gel.tif @/empty 0 @/none.txt", 0, ""}, // no object: a table of none
        {QUANTIFY_GEL, "@/gel.tif @/spot.txt 0 /dev/full", 1, q + "/dev/full: is not a regular file"},
        {QUANTIFY_GEL, "@/gel.tif @/spot.txt 0 @/fifo", 1, q + "@/fifo: is not a regular file"},
        {QUANTIFY_GEL, "@/gel.tif @/spot.txt 0 @/folder", 1, q + "@/folder: is a folder"},
        {QUANTIFY_GEL, "@/gel.tif @/spot.txt 0 " + locked + "/out.txt", 1, q + locked + "/out.txt: "},
        {QUANTIFY_GEL, "\"$(printf '@/no\\nsuch.tif')\" @/spot.txt 0 @/out.txt", 1,
         q + "@/no\\nsuch.tif: No such file or directory"},
        {QUANTIFY_GEL, "\"$(printf '@/\\033[2J.tif')\" @/spot.txt 0 @/out.txt", 1,
         q + "@/\\e[2J.tif: No such file or directory"},
        {QUANTIFY_GEL, "@/gr\xc3\xbcn.tif @/spot.txt 0 @/gr\xc3\xbcn.txt", 0, ""},

        {FIND_SPOTS, "@/blot.raw" + spots + " >/dev/null", 0, ""},
        {FIND_SPOTS, "@/folder" + spots, 1, f + "@/folder: is a folder"},
        {FIND_SPOTS, "@/fifo" + spots, 1, f + "@/fifo: is not a regular file"},
        {FIND_SPOTS, "@/fed" + spots, 1, f + "@/fed: is not a regular file"},
        {FIND_SPOTS, "@/empty" + spots, 1,
         f + "@/empty: holds 0 bytes, fewer than the 32 x 32 16-bit samples need"},
        {FIND_SPOTS, "@/blot.raw 99999 99999 0 0 31 31 0 1000 1 0 0", 1, f + "@/blot.raw: holds 2048 bytes"},
        {FIND_SPOTS, "@/blot.raw" + spots + " >/dev/full", 1,
         f + "cannot write the standard output: No space left on device"},
        {FIND_SPOTS, "\"$(printf '@/a\\nb.raw')\"" + spots, 1, f + "@/a\\nb.raw: No such file or directory"},
        {FIND_SPOTS, "@/bl\xc3\xb6t.raw" + spots + " >/dev/null", 0, ""},

        {TRACE_WAND, "@/blot.raw" + wand + " >/dev/null", 0, ""},
        {TRACE_WAND, "@/folder" + wand, 1, t + "@/folder: is a folder"},
        {TRACE_WAND, "@/fifo" + wand, 1, t + "@/fifo: is not a regular file"},
        {TRACE_WAND, "@/fed" + wand, 1, t + "@/fed: is not a regular file"},
        {TRACE_WAND, "@/empty" + wand, 1, t + "@/empty: holds 0 bytes"},
        {TRACE_WAND, "@/blot.raw" + wand + " >/dev/full", 1,
         t + "cannot write the standard output: No space left on device"},
        {TRACE_WAND, "@/blot.raw 32 32 1000 4 4 three,four", 2, t + "a seed is X,Y, not three,four"},
        {TRACE_WAND, "\"$(printf '@/\\033b.raw')\"" + wand, 1, t + "@/\\eb.raw: No such file or directory"},
    };
    std::string err;
    for (const Row& row : rows) {
        const std::string args = expand(row.args, work.string());
        SCOPED_TRACE(fs::path(row.program).filename().string() + " " + args);
        // Standard error alone is read; standard output goes where the row sends it, else away.
        const bool redirected = args.find('>') != std::string::npos;
        const std::string command = "cd '" + work.string() + "' && timeout 20 '" + row.program + "' 2>&1 " +
                                    args + " </dev/null" + (redirected ? "" : " >/dev/null");
        EXPECT_EQ(testkit::runTool(command, &err), row.status) << err;
        if (row.line.empty()) {
            EXPECT_EQ(err, "");
        } else {
            EXPECT_EQ(err.find(expand(row.line, work.string())), 0u) << err;
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        }
    }
    ::close(writer);
    // The spot and the wand's region were printed where standard output went.
    EXPECT_EQ(testkit::runTool(
                  "'" + std::string(FIND_SPOTS) + "' '" + (work / "blot.raw").string() + "'" + spots, &err),
              0);
    EXPECT_EQ(err, "64 8 8 16 16 11.500000 11.500000\n");
    // The grey gels were quantified; the table of no objects is one all the same.
    EXPECT_FALSE(testkit::readFile(work / "out.txt").empty());
    EXPECT_TRUE(fs::exists(work / "none.txt"));
    EXPECT_FALSE(testkit::readFile(work / "gr\xc3\xbcn.txt").empty());
    fs::permissions(work / "locked", fs::perms::owner_all);
}

} // namespace
