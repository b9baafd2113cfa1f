// ScfTraceTest.cpp -- a small SCF file of the plain (version 2) layout, read through the outside
// trace library: rows in A, C, G, T order, the fixed lane order, stored bases and their qualities.
#include <qcrun/Scf.h>

#include "ScfFixture.h"

#include <qcrun/Abif.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace qcrun;

namespace {

class ScfTrace : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!scfSupported())
            GTEST_SKIP() << "this build reads no SCF files";
        dir = std::filesystem::temp_directory_path() / ("qcrun_scf_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const auto path = (dir / name).string();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    std::filesystem::path dir;
};

} // namespace

TEST_F(ScfTrace, RowsInFileOrderAndTheLaneOrderIsAlwaysAcgt)
{
    const std::string path = write("t.scf", scfFile(6, "ACGTN"));
    std::ostringstream err;
    std::string lanes = "TGCA-";
    std::vector<DataRow> rows;
    ASSERT_EQ(readScfTrace({"qcrun", path, &err}, lanes, rows), 0) << err.str();
    EXPECT_EQ(lanes, "ACGT-");
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_FLOAT_EQ(rows[5].v[0], 1005);
    EXPECT_FLOAT_EQ(rows[5].v[1], 2005);
    EXPECT_FLOAT_EQ(rows[5].v[2], 3005);
    EXPECT_FLOAT_EQ(rows[5].v[3], 4005);

    std::vector<float> quality;
    EXPECT_EQ(scfCalledBases({"qcrun", path, nullptr}, &quality), "ACGTN");
    EXPECT_EQ(quality, (std::vector<float>{10, 20, 30, 40, 0}));
}

TEST_F(ScfTrace, UnreadableAndEmptyFilesFailWithTheirMessages)
{
    struct Case {
        std::string path;
        std::string err;
    };
    const std::string missing = (dir / "none.scf").string();
    const std::string junk = write("junk.scf", {'n', 'o', 't', ' ', 's', 'c', 'f'});
    const std::string empty = write("empty.scf", scfFile(0, ""));
    const Case cases[] = {
        {missing, "qcrun: failed to open SCF file [" + missing + "].\n"},
        {junk, "qcrun: failed to open SCF file [" + junk + "].\n"},
        {empty, "qcrun: " + empty + " contains no samples\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream err;
        std::string lanes;
        std::vector<DataRow> rows;
        EXPECT_NE(readScfTrace({"qcrun", c.path, &err}, lanes, rows), 0) << c.path;
        EXPECT_EQ(err.str(), c.err);
        EXPECT_TRUE(rows.empty());
        EXPECT_EQ(scfCalledBases({"qcrun", c.path, nullptr}, nullptr), "");
    }
}

// The outside library allocates and reads whatever the header claims: counts and offsets that do
// not fit the file are refused before it runs, and every damaged header word leaves the reader
// standing (no overflow, no huge allocation).
TEST_F(ScfTrace, HeaderFieldsBeyondTheFileAreRefusedBeforeTheLibraryReadsThem)
{
    std::vector<std::uint8_t> good = scfFile(40, "ACGTACGT");
    good.insert(good.end(), {'N', 'A', 'M', 'E', '=', 'x', '\n', 0});
    good[31] = 8; // comments_size: the eight bytes just added
    ASSERT_EQ(checkScfHeader(good, good.size()), "");
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {"comment size", 28, 0xFFFFFFFF, "comments (4294967295 at byte"},
        {"base count", 12, 0xFFFFFFFF, "bases (4294967295 at byte"},
        {"sample count", 4, 0x7FFFFFFF, "samples (2147483647 at byte 128"},
        {"base offset", 24, 0xFFFFFFF0, "bases (8 at byte 4294967280"},
        {"private data", 48, 0x10000000, "private data (268435456 at byte 0"},
        {"sample size", 40, 4, "sample size 4 at byte 40"},
        {"magic", 0, 0x2E534346, "no SCF magic number at byte 0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::uint8_t> bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[k.at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(k.value >> (24 - 8 * i));
        EXPECT_NE(checkScfHeader(bytes, bytes.size()).find(k.expected), std::string::npos)
            << checkScfHeader(bytes, bytes.size());
        const std::string path = write("damaged.scf", bytes);
        std::ostringstream err;
        std::string lanes;
        std::vector<DataRow> rows;
        EXPECT_EQ(readScfTrace({"qcrun", path, &err}, lanes, rows), 1);
        EXPECT_EQ(err.str(), "qcrun: failed to open SCF file [" + path + "].\n");
        EXPECT_EQ(scfCalledBases({"qcrun", path, nullptr}, nullptr), "");
    }
    // A file cut inside any section is refused as well.
    EXPECT_NE(checkScfHeader(good, good.size() - 1), "");
    EXPECT_NE(checkScfHeader(good, 127), "");

    // Every header word set to each hostile value: whatever is read, nothing is read beyond the file.
    for (std::size_t at = 4; at < 56; at += 4)
        for (std::uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000u}) {
            std::vector<std::uint8_t> bytes = good;
            for (int i = 0; i < 4; ++i)
                bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
            const std::string path = write("word.scf", bytes);
            std::string lanes;
            std::vector<DataRow> rows;
            std::vector<float> quality;
            if (readScfTrace({"qcrun", path, nullptr}, lanes, rows) == 0) {
                EXPECT_LE(rows.size(), bytes.size()) << at;
            }
            EXPECT_LE(scfCalledBases({"qcrun", path, nullptr}, &quality).size(), bytes.size()) << at;
        }
}

// Real ABIF traces turned into SCF by io_lib's own converter: the raw channels read back as the
// same samples, each under its dye letter. SCF samples are unsigned 16-bit: the converter writes a
// negative raw value as its two's complement.
TEST_F(ScfTrace, IoLibConversionsOfRealTracesGiveTheAbifSamples)
{
    const std::filesystem::path abi = "/usr/share/doc/python-biopython-doc/Tests/Abi";
    if (!std::filesystem::exists(abi / "310.ab1.gz") || !testkit::haveTool("convert_trace"))
        GTEST_SKIP() << "no real traces or no io_lib converter installed";
    for (const char* name : {"310", "3100", "3730"}) {
        SCOPED_TRACE(name);
        const std::string ab1 = (dir / (std::string(name) + ".ab1")).string();
        const std::string scf = (dir / (std::string(name) + ".scf")).string();
        ASSERT_EQ(testkit::runTool("gunzip -c " + (abi / (std::string(name) + ".ab1.gz")).string() + " > " +
                                       ab1 + " && convert_trace -abi_data 1,2,3,4 abi scf < " + ab1 + " > " +
                                       scf,
                                   nullptr),
                  0);
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(readWholeFile(ab1, bytes));
        std::string abifLanes, scfLanes;
        std::vector<DataRow> abifRows, scfRows;
        ASSERT_EQ(readAbifTrace(bytes, {"qcrun", ab1, nullptr}, abifLanes, abifRows), 0);
        ASSERT_EQ(readScfTrace({"qcrun", scf, nullptr}, scfLanes, scfRows), 0);
        ASSERT_EQ(abifLanes.size(), 5u);
        ASSERT_EQ(scfRows.size(), abifRows.size());
        ASSERT_FALSE(abifRows.empty());
        int differing = 0;
        for (std::size_t i = 0; i < abifRows.size(); ++i)
            for (std::size_t k = 0; k < 4; ++k) {
                const std::size_t lane = std::string("ACGT").find(abifLanes[k]);
                ASSERT_NE(lane, std::string::npos);
                const float raw = abifRows[i].v[k];
                differing += scfRows[i].v[lane] != (raw < 0 ? raw + 65536.0f : raw);
            }
        EXPECT_EQ(differing, 0);
    }
}
