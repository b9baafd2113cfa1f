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
