// EndToEndTest.cpp -- the system's own plug-in on a generated plate: every processed file is one
// the sample file library reads, checksum checked, and holds a called sequence.
#include "BatchFixture.h"

#include <batchcall/CapSampleFile.h>

#include <os/ByteOrder.h>

#include <qksynth/SynthTrace.h>
#include <sampleio/SampleFileFormat.h>
#include <testkit/ToolRunner.h>

#include <cmath>
#include <map>

using namespace batchcall;

namespace {

class EndToEndTest : public fixture::BatchTest {
protected:
    /// Installs the system's plug-in as the default base caller and a copy of the program; the
    /// copy's folder.
    std::filesystem::path installProgramAndPlugin()
    {
        std::filesystem::copy_file(std::filesystem::path(CALLPLUG_DIR) / "callplug.so",
                                   settings / "callplug.so");
        writeIni("[Base Callers]\nCallplug\tcallplug.so\n[Default]\nCallplug\n");
        const std::filesystem::path bin = root / "bin";
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(BATCHCALL_PATH, bin / "batchcall");
        return bin;
    }
};

// A raw sample file of a synthetic read: the detector counts as unsigned words, channels in the
// order A, C, G, T, scan-rate code 1.
void WriteRead(const std::filesystem::path& path, const qksynth::SynthTrace& read)
{
    const int scans = static_cast<int>(read.observed.size());
    std::vector<std::uint8_t> lines(20 * static_cast<std::size_t>(scans));
    for (int i = 0; i < scans; ++i) {
        const auto bytes = os::writableBytesOf(lines);
        const double current = read.current.empty() ? 0.0 : read.current[static_cast<std::size_t>(i)];
        os::storeLE32(bytes, 20 * static_cast<std::size_t>(i),
                      static_cast<std::uint32_t>(std::lround(current)));
        for (int c = 0; c < 4; ++c)
            os::storeLE32(bytes, 20 * static_cast<std::size_t>(i) + 4 + 4 * static_cast<std::size_t>(c),
                          static_cast<std::uint32_t>(
                              std::lround(std::max(0.0, read.observed[static_cast<std::size_t>(i)][c]))));
    }
    ZQCapFileInfo h = fixture::rawHeader();
    h.numLines = scans;
    std::filesystem::create_directories(path.parent_path());
    CErrorCode error;
    ASSERT_TRUE(WriteSampleFile(path, h, lines, fixture::ExtHeader().text("SAMPLE NAME", "synthetic").bytes(),
                                error));
}

TEST_F(EndToEndTest, TheSystemPluginBasecallsAGeneratedPlate)
{
    const std::filesystem::path bin = installProgramAndPlugin();
    const std::filesystem::path plate = root / "run" / "p1";
    const char* names[] = {"A01.rsd", "B01.rsd"};
    for (int i = 0; i < 2; ++i)
        WriteRead(plate / names[i], qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, i)));

    std::string out;
    const int status = testkit::runTool("TZ=UTC LC_ALL=C '" + (bin / "batchcall").string() + "' -ip " +
                                            plate.string() + " -bc callplug.so </dev/null 2>/dev/null",
                                        &out);
    ASSERT_EQ(status, 0) << out;
    // Each sample gives its processed file, or the failed file when the plug-in refused the read;
    // either is a sound sample file the library reads.
    for (const char* name : names) {
        const std::filesystem::path folder = output / "p1_M_ZQ1";
        const std::string stem = std::string(name).substr(0, 3);
        const bool called = std::filesystem::exists(folder / (stem + ".esd"));
        const std::filesystem::path written = folder / (stem + (called ? ".esd" : ".fsd"));
        SCOPED_TRACE(written.string());
        const std::vector<std::uint8_t> bytes = fixture::readBytes(written);
        SampleFileReadOptions options;
        options.checkExtendedHeader = true;
        SampleFileContents contents;
        CErrorCode error;
        ASSERT_TRUE(ParseSampleFile(bytes, options, contents, error)) << error.ComposeText() << out;
        EXPECT_EQ(contents.header.raw, 0);
        CapSampleFile file;
        ASSERT_EQ(file.Open(written.string(), true, false), 0);
        SampleRecord r;
        ASSERT_EQ(file.ReadRecord(r), 0);
        EXPECT_EQ(r.analysis.baseCaller, "Callplug");
        if (called) {
            EXPECT_TRUE(r.analysis.basecallError.empty()) << r.analysis.basecallError;
            EXPECT_GT(r.analysis.basesCalled, 100);
            EXPECT_EQ(r.analysis.sequence.size(), static_cast<std::size_t>(r.analysis.basesCalled));
        } else {
            EXPECT_EQ(r.numberOfLines, 1);
            EXPECT_EQ(r.analysis.basecallError, "Not available");
        }
    }
}

// Run again over its plate, the system's plug-in writes every export as the first run wrote it:
// the second run finds the processed files and exports what they hold, as the first run does too.
// The plate's FASTA file takes the second run's record after the first's.
TEST_F(EndToEndTest, ARunAgainOverAPlateWritesTheSameExports)
{
    const std::filesystem::path bin = installProgramAndPlugin();
    const std::filesystem::path plate = root / "run" / "p1";
    WriteRead(plate / "A01.rsd", qksynth::makeTrace(qksynth::readParams(qksynth::ReadClass::good, 0)));
    const std::string command = "TZ=UTC LC_ALL=C '" + (bin / "batchcall").string() + "' -ip " +
                                plate.string() +
                                " -bc callplug.so -SCF -ABD -PROC_TXT -FAP </dev/null 2>/dev/null";
    auto outputs = [&] {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(output))
            if (e.is_regular_file())
                files[e.path().string()] = fixture::readBytes(e.path());
        return files;
    };
    std::string out;
    ASSERT_EQ(testkit::runTool(command, &out), 0) << out;
    const auto first = outputs();
    ASSERT_TRUE(first.count((output / "p1_M_ZQ1" / "A01.esd").string())) << "the read was not called";
    ASSERT_EQ(first.size(), 5u) << "processed file, SCF, ABIF, text and the plate's FASTA file";
    ASSERT_EQ(testkit::runTool(command, &out), 0) << out;
    const auto second = outputs();
    ASSERT_EQ(second.size(), first.size());
    for (const auto& [path, bytes] : first) {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> expected = bytes;
        if (path.ends_with(".seq"))
            expected.insert(expected.end(), bytes.begin(), bytes.end());
        EXPECT_TRUE(second.at(path) == expected) << "not what the second run should leave";
    }
}

} // namespace
