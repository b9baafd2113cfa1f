// AbifTest.cpp -- the ABIF reader on small built files and, where installed, on real traces as an
// independent reader decodes them.
#include <qcrun/Abif.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include <unistd.h>

using namespace qcrun;

namespace {

/// A minimal ABIF file: the 128-byte header whose root entry points at the directory, the item
/// data, then the directory.
class AbifBuilder {
public:
    // One directory entry with its data. count is held apart from data, so a test can make the two
    // agree or differ.
    struct Item {
        std::string name;
        std::int32_t number;
        std::int16_t type;
        std::int16_t elementSize;
        std::vector<std::uint8_t> data;
        std::int32_t count;
    };

    // Samples are stored high byte first, two bytes each: 13 becomes 00 0D and -1 becomes FF FF.
    // Returning the builder lets calls be chained.
    AbifBuilder& samples(const char* name, int number, const std::vector<std::int16_t>& values)
    {
        std::vector<std::uint8_t> data;
        for (const std::int16_t v : values) {
            data.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(v) >> 8));
            data.push_back(static_cast<std::uint8_t>(v));
        }
        items.push_back({name, number, 4, 2, data, static_cast<std::int32_t>(values.size())});
        return *this;
    }

    // One byte per character, with no terminating zero, so count equals the text's length.
    AbifBuilder& chars(const char* name, int number, const std::string& text)
    {
        items.push_back(
            {name, number, 2, 1, {text.begin(), text.end()}, static_cast<std::int32_t>(text.size())});
        return *this;
    }

    // Lays out header, data and directory in that order, because each entry needs the offset of
    // its data and the header needs the offset of the directory. Both offsets are taken from the
    // size of out just before the append.
    std::vector<std::uint8_t> build() const
    {
        std::vector<std::uint8_t> out(128, 0);
        out[0] = 'A', out[1] = 'B', out[2] = 'I', out[3] = 'F';
        std::vector<std::uint8_t> dir;
        for (const Item& item : items) {
            std::uint32_t word = 0;
            // More than four bytes go into the data area and the entry holds their offset; four or
            // fewer travel in the entry itself.
            if (item.data.size() > 4) {
                word = static_cast<std::uint32_t>(out.size());
                out.insert(out.end(), item.data.begin(), item.data.end());
            } else {
                // Short data is packed from the high byte down, so that put32 writes it in reading
                // order: "GATC" becomes 47 41 54 43. Missing bytes stay zero on the right.
                for (std::size_t i = 0; i < item.data.size(); ++i)
                    word |= std::uint32_t{item.data[i]} << (24 - 8 * i);
            }
            // Each entry takes 28 bytes, with the count at byte 12 and the data word at byte 20.
            // That holds only for names of exactly four characters, since the name is neither
            // padded nor cut; the damage cases below rely on these positions.
            dir.insert(dir.end(), item.name.begin(), item.name.end());
            put32(dir, static_cast<std::uint32_t>(item.number));
            put16(dir, static_cast<std::uint16_t>(item.type));
            put16(dir, static_cast<std::uint16_t>(item.elementSize));
            put32(dir, static_cast<std::uint32_t>(item.count));
            put32(dir, static_cast<std::uint32_t>(item.data.size()));
            put32(dir, word);
            put32(dir, 0);
        }
        const auto dirOffset = static_cast<std::uint32_t>(out.size());
        out.insert(out.end(), dir.begin(), dir.end());
        std::vector<std::uint8_t> head;
        // The root entry starts at byte 6 of the header and has the same layout, so its count lies
        // at 6 + 12 = 18 and its data word, here the directory's offset, at 6 + 20 = 26.
        put32(head, static_cast<std::uint32_t>(items.size()));
        std::copy(head.begin(), head.end(), out.begin() + 18);
        head.clear();
        put32(head, dirOffset);
        std::copy(head.begin(), head.end(), out.begin() + 26);
        return out;
    }

    std::vector<Item> items;

private:
    static void put16(std::vector<std::uint8_t>& b, std::uint16_t v)
    {
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        b.push_back(static_cast<std::uint8_t>(v));
    }
    // High half first, and put16 writes the high byte first, which makes the whole word
    // big-endian.
    static void put32(std::vector<std::uint8_t>& b, std::uint32_t v)
    {
        put16(b, static_cast<std::uint16_t>(v >> 16));
        put16(b, static_cast<std::uint16_t>(v));
    }
};

/// Four channels of five samples; the second holds only `shortest` of them.
AbifBuilder fourChannels(std::size_t shortest = 5)
{
    AbifBuilder b;
    b.samples("DATA", 1, {10, 11, 12, 13, 14})
        .samples("DATA", 2, {20, 21, 22, 23, 24})
        .samples("DATA", 3, {30, 31, 32, 33, 34})
        .samples("DATA", 4, {40, 41, 42, -1, 44});
    // Data and count shrink together, so the entry stays consistent: for 3 samples, 6 bytes and a
    // count of 3. Below 3 the data would fit into the entry's own word.
    b.items[1].data.resize(2 * shortest);
    b.items[1].count = static_cast<std::int32_t>(shortest);
    return b;
}

struct AbifResult {
    int status = 0;
    std::string lanes;
    std::vector<DataRow> rows;
    std::string err;
};

// lanes goes in as the given order and comes back in the result as the reader left it. The names
// "qcrun" and "x.ab1" set here reappear in the expected messages.
AbifResult readAbif(const std::vector<std::uint8_t>& bytes, std::string lanes = {})
{
    std::ostringstream err;
    AbifResult r;
    r.lanes = std::move(lanes);
    r.status = readAbifTrace(bytes, ReadContext{"qcrun", "x.ab1", &err}, r.lanes, r.rows);
    r.err = err.str();
    return r;
}

} // namespace

TEST(Abif, RowsTakeTheFourChannelsInOrderAndTheLaneOrderFromFwo)
{
    AbifBuilder b = fourChannels();
    // The four letters of FWO_ are stored inside their entry and the five of PBAS at an offset, so
    // both ways of storing data are read.
    b.chars("FWO_", 1, "GATC").chars("PBAS", 1, "ACGTN");
    const auto bytes = b.build();
    AbifResult r = readAbif(bytes);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.rows.size(), 5u);
    // Row 3 takes the fourth sample of each channel; the -1 in the last one shows that samples are
    // read as signed.
    EXPECT_FLOAT_EQ(r.rows[3].v[0], 13);
    EXPECT_FLOAT_EQ(r.rows[3].v[1], 23);
    EXPECT_FLOAT_EQ(r.rows[3].v[2], 33);
    EXPECT_FLOAT_EQ(r.rows[3].v[3], -1);
    EXPECT_EQ(r.lanes, "GATC-");
    EXPECT_EQ(abifCalledBases(bytes, {}), "ACGTN");

    // A lane order from the command line is kept.
    r = readAbif(bytes, "TGCA-");
    EXPECT_EQ(r.lanes, "TGCA-");
}

// The missing order is no error: status 0, no message, and just the dash that ends a lane order.
TEST(Abif, WithoutFwoAndNoGivenOrderTheLaneOrderHasNoDyeLetters)
{
    const AbifResult r = readAbif(fourChannels().build());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.lanes, "-");
    EXPECT_EQ(r.err, "");
}

// Three channels hold five samples and the second holds three, so rows past the third would lack a
// value.
TEST(Abif, AShortChannelCutsTheRowsToTheShortest)
{
    const AbifResult r = readAbif(fourChannels(3).build());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.rows.size(), 3u);
}

// Each case damages one place in a good file and expects the message for that place, then the
// common closing line, a nonzero status and no rows.
TEST(Abif, HostileDirectoriesAndOffsetsAreRefused)
{
    const auto good = fourChannels().build();
    // The directory is the last thing in the file, four entries of 28 bytes, so dir is where the
    // entry of DATA 1 begins.
    const std::size_t dir = good.size() - 4 * 28;
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::string err;
    };
    // The count fills bytes 18 to 21 and the offset 26 to 29, so cuts at 21 and 28 leave each
    // incomplete. The good directory starts at 128 + 4 * 10 = 168; 7f in its top byte gives
    // 0x7F0000A8, which is 2130706600. A count of 5 with 10 in its top byte is 268435461 elements,
    // or 536870922 bytes. With 7f in byte 20 the header count is 0x7F04, and entry 4 is the first
    // one past the end.
    const Case cases[] = {
        {"truncated before the count", [](auto& b) { b.resize(21); }, "can't read the #headers in x.ab1\n"},
        {"truncated before the offset", [](auto& b) { b.resize(28); },
         "can't read 1st header offset in x.ab1\n"},
        {"count beyond the file", [](auto& b) { b[20] = 0x7f; }, "Failed to read header 4 from x.ab1\n"},
        {"directory offset beyond the file", [](auto& b) { b[26] = 0x7f; },
         "can't lseek to 2130706600 in x.ab1\n"},
        {"data offset beyond the file", [dir](auto& b) { b[dir + 20] = 0x7f; },
         "failed to read all 10 bytes @ line(74)\n"},
        {"element count beyond the file", [dir](auto& b) { b[dir + 12] = 0x10; },
         "failed to read all 536870922 bytes @ line(74)\n"},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        c.damage(bytes);
        const AbifResult r = readAbif(bytes);
        EXPECT_NE(r.status, 0) << c.what;
        EXPECT_EQ(r.err, c.err + "qcrun: failed to read data from x.ab1\n") << c.what;
        EXPECT_TRUE(r.rows.empty()) << c.what;
    }
}

#ifdef QCRUN_PYTHON
TEST(Abif, AgreesWithAnIndependentReaderOnRealTraces)
{
    const std::filesystem::path dir = QCRUN_ABI_DIR;
    if (!std::filesystem::exists(dir / "310.ab1.gz"))
        GTEST_SKIP() << "no real traces installed";
    // The process id keeps test runs at the same time out of each other's folder.
    const auto work = std::filesystem::temp_directory_path() / ("qcrun_abif_" + std::to_string(::getpid()));
    std::filesystem::create_directories(work);
    for (const char* name : {"310", "3100", "3730"}) {
        const auto raw = work / (std::string(name) + ".ab1");
        const std::string command = std::string(QCRUN_PYTHON) + " " + QCRUN_ABIF_SCRIPT + " " +
                                    (dir / (std::string(name) + ".ab1.gz")).string() + " " + raw.string();
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buf[65536];
        // The pipe is read to its end before pclose, since a child with more to write than the
        // pipe holds would otherwise never finish.
        while (std::size_t n = fread(buf, 1, sizeof buf, pipe))
            text.append(buf, n);
        if (pclose(pipe) != 0)
            GTEST_SKIP() << "the independent reader is not available";

        std::ifstream in(raw, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        AbifFile file;
        std::ostringstream err;
        ASSERT_TRUE(parseAbif(bytes, {"qcrun", raw.string(), &err}, file)) << err.str();
        std::istringstream lines(text);
        std::string key;
        int checked = 0;
        // The output is words: a key, then the bases for PBAS1, or a sample count and that many
        // values for a channel.
        while (lines >> key) {
            if (key == "PBAS1") {
                std::string bases;
                lines >> bases;
                EXPECT_EQ(file.pbas[0], bases) << name;
            } else {
                // The fifth character of the key is the channel's digit, so DATA3 gives index 2.
                const int channel = key[4] - '1';
                std::size_t n = 0;
                lines >> n;
                std::vector<std::int16_t> values(n);
                for (auto& v : values)
                    lines >> v;
                EXPECT_EQ(file.data[static_cast<std::size_t>(channel)], values) << name << " " << key;
            }
            ++checked;
        }
        // Four channels and the bases; without this count, empty output would pass with nothing
        // compared.
        EXPECT_EQ(checked, 5) << name;
        std::vector<DataRow> rows;
        std::string lanes;
        EXPECT_EQ(readAbifTrace(bytes, {"qcrun", raw.string(), nullptr}, lanes, rows), 0);
        // Rows are cut to the shortest channel, so this holds only if no channel is shorter than
        // the first.
        EXPECT_EQ(rows.size(), file.data[0].size());
    }
    std::filesystem::remove_all(work);
}
#endif
