// WriteErrorTest.cpp -- a run stays consistent through a failed write: one write of one file fails
// with a full disk (through os::testing's write fault) and the disk has room again at once.
#include "RawScanFile.h"
#include "SharedScanBuffer.h"

#include <sampleio/SampleFileFormat.h>
#include <sampleio/Sampleio.h>

#include "RunWriteReadFixture.h"

#include <os/FileIo.h>
#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace sampleio;
using runfixture::channel1;
using runfixture::channel2;
using runfixture::scan;

constexpr int kScans = 600;
constexpr std::uint64_t kLine = 20;

// Disarms the write fault whatever the test's outcome.
struct FaultGuard {
    ~FaultGuard() { os::testing::disarmWriteFault(); }
};

std::string diskFull()
{
    return CErrorCode::GetString(13);
}

// Opens a run of 96 capillaries through the facade, the run scan file kept at Close.
void openRun(Sampleio& run, const std::string& folder)
{
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "Yes"));
    Sampleio::SetInstrumentType(kInstrument96);
    run.SetDefaultFilePrefixes();
    auto headers = runfixture::runHeaders();
    ASSERT_EQ(run.Open(folder.c_str(), 1, 0, 1, headers.data()), 1) << run.GetError().ComposeText();
}

// Writes scans [from, to); every failure must be the full disk, and it is cleared. Returns the
// number of failed calls.
int writeScans(Sampleio& run, int from, int to)
{
    int failures = 0;
    for (int n = from; n < to; ++n) {
        CPktcodec packet = scan(n);
        if (run.Write(packet, 1) != 1) {
            ++failures;
            EXPECT_EQ(run.GetError().GetMessage(), diskFull()) << "scan " << n;
            run.ClearError();
            EXPECT_FALSE(run.GetError().IsError());
        }
    }
    return failures;
}

// Every sample file's header agrees with the whole lines it holds, and every file holds as many
// lines (expectedLines, or those of A01 when it is negative): a line went to every capillary or to
// none. Returns the lines of A01.
int expectConsistentFiles(const std::filesystem::path& folder, int expectedLines)
{
    int lines = -1;
    for (int i = 0; i < runfixture::kCaps; ++i) {
        const auto path = runfixture::capFile(folder, i);
        SCOPED_TRACE(path.string());
        SampleFileContents contents;
        CErrorCode error;
        // The reader checks the checksum and that the line count matches the file's size.
        EXPECT_TRUE(ReadSampleFile(path, SampleFileReadOptions{}, contents, error)) << error.ComposeText();
        const std::uint64_t size = std::filesystem::file_size(path);
        EXPECT_EQ(contents.header.numLines * kLine + contents.header.extHeaderOffset, size);
        if (expectedLines >= 0) {
            EXPECT_EQ(contents.header.numLines, expectedLines);
        }
        if (i == 0) {
            lines = contents.header.numLines;
            if (expectedLines < 0)
                expectedLines = lines;
        }
    }
    return lines;
}

// The finished run opens, and capillary i reads back what was written.
void expectRunReadsBack(const std::string& folder, int lines)
{
    Sampleio reader;
    reader.SetDefaultFilePrefixes();
    ZQCapFileInfo header;
    ASSERT_EQ(reader.Open(folder.c_str(), 0, 1, 0, &header, 1), 1) << reader.GetError().ComposeText();
    EXPECT_EQ(header.numLines, lines);
    for (int i : {0, 4, 95}) {
        std::uint32_t* current = nullptr;
        std::uint32_t** channels = nullptr;
        int read = 0;
        ASSERT_EQ(reader.Read(i, SAMPLE_FILE, &current, &channels, 1, lines, &read), 1)
            << reader.GetError().ComposeText();
        ASSERT_EQ(read, lines);
        for (int k : {0, lines / 2, lines - 1}) {
            EXPECT_EQ(channels[0][k], channel1(i, k + 1)) << "capillary " << i << " line " << k + 1;
            EXPECT_EQ(channels[1][k], channel2(i, k + 1)) << "capillary " << i << " line " << k + 1;
        }
    }
}

TEST(WriteError, AFullBufferWhoseFlushFailsRefusesTheRecord)
{
    testkit::TempRoot root;
    FaultGuard guard;
    ZQSharedScanBuffer::ResetSequence();
    ZQSharedScanBuffer buffer(4, kLine); // sequence 0: first flushed after one record
    std::uint32_t checksum = 0;
    const auto file = root / "A01.rsd";
    CErrorCode error;
    ASSERT_TRUE(buffer.AttachWriter(file, &checksum, error)) << error.ComposeText();
    const std::array<std::byte, kLine> record{};
    auto append = [&] {
        error.Clear();
        return buffer.Append(record, error);
    };

    // A due flush that fails: the record stays in the buffer.
    os::testing::armWriteFault({.pathSuffix = "/A01.rsd", .tornBytes = 8});
    EXPECT_FALSE(append());
    EXPECT_EQ(error.GetMessage(), diskFull());
    EXPECT_EQ(buffer.Count(), 1u);
    EXPECT_EQ(std::filesystem::file_size(file), 0u); // the torn block was cut back

    // The buffer fills; its flush fails again, and a full buffer refuses the next record.
    EXPECT_TRUE(append());
    EXPECT_TRUE(append());
    os::testing::armWriteFault({.pathSuffix = "/A01.rsd"});
    EXPECT_FALSE(append());
    EXPECT_EQ(buffer.Count(), 4u);
    os::testing::armWriteFault({.pathSuffix = "/A01.rsd"});
    EXPECT_FALSE(append());
    EXPECT_EQ(error.GetMessage(), diskFull());
    EXPECT_EQ(buffer.Count(), 4u); // never beyond the N slots

    // Room again: the next Append flushes the four records first.
    EXPECT_TRUE(append()) << error.ComposeText();
    EXPECT_EQ(buffer.LinesInFile(), 4u);
    EXPECT_EQ(buffer.Count(), 1u);
    EXPECT_EQ(std::filesystem::file_size(file), 4 * kLine);
}

TEST(WriteError, WritingOnAfterOneFailedSampleFileWriteLosesNoLine)
{
    testkit::TempRoot root;
    FaultGuard guard;
    const std::string folder = (root / "Run001").string();
    Sampleio run;
    openRun(run, folder);
    // The third block of A05 tears after 28 bytes and fails.
    os::testing::armWriteFault({.pathSuffix = "/A05.rsd", .skip = 2, .tornBytes = 28});
    EXPECT_EQ(writeScans(run, 0, kScans), 1);
    EXPECT_TRUE(os::testing::disarmWriteFault());
    EXPECT_EQ(run.Close(), 1);

    expectConsistentFiles(folder, kScans);
    expectRunReadsBack(folder, kScans);
}

TEST(WriteError, StoppingAtTheErrorLeavesFilesThatOpen)
{
    testkit::TempRoot root;
    FaultGuard guard;
    // A sample file is written once per 96 lines, the run scan file once per scan.
    for (const auto& [failing, skip] : {std::pair{"/A05.rsd", 2}, std::pair{"/~", 300}}) {
        SCOPED_TRACE(failing);
        const std::string folder = (root / (std::string("Run") + (failing[1] == '~' ? "S" : "A"))).string();
        Sampleio run;
        openRun(run, folder);
        os::testing::armWriteFault(
            {.pathSuffix = failing, .skip = static_cast<std::uint64_t>(skip), .tornBytes = 28});
        int n = 0;
        for (; n < kScans; ++n) {
            CPktcodec packet = scan(n);
            if (run.Write(packet, 1) != 1)
                break;
        }
        ASSERT_LT(n, kScans) << "the fault never fired";
        EXPECT_EQ(run.GetError().GetMessage(), diskFull());
        EXPECT_EQ(run.Close(), 1);

        // A packet the run scan file could not take was taken by no capillary.
        const int lines = expectConsistentFiles(folder, -1);
        EXPECT_EQ(lines, failing[1] == '~' ? n : n + 1);
        expectRunReadsBack(folder, lines);
    }
}

TEST(WriteError, AnExtendedHeaderWithoutEndMarkerHasNoLength)
{
    testkit::TempRoot root;
    const std::string folder = (root / "Run002").string();
    os::NamedMapping mapping;
    ASSERT_TRUE(runfixture::publishExtendedHeader(mapping, {'A', 'B', 'C', 'D', 'E', 'F', 'G'}));
    Sampleio run;
    openRun(run, folder);
    EXPECT_EQ(writeScans(run, 0, 3), 0);
    EXPECT_EQ(run.Close(), 1);
    SampleFileContents contents;
    CErrorCode error;
    SampleFileReadOptions options;
    // The mapping belongs to A01, the file of capillary 95.
    ASSERT_TRUE(ReadSampleFile(runfixture::capFile(folder, 95), options, contents, error))
        << error.ComposeText();
    EXPECT_EQ(contents.header.extHeaderLength, 0u);
    EXPECT_EQ(contents.header.extHeaderOffset, capfile::kSize);
    EXPECT_EQ(std::filesystem::file_size(runfixture::capFile(folder, 95)), 3 * kLine + capfile::kSize);
}

} // namespace

// A small disk of its own, mounted for one test (tmpfs needs the right to mount).
class SmallDisk {
public:
    explicit SmallDisk(const std::filesystem::path& at) : m_at(at)
    {
        std::filesystem::create_directories(at);
        m_mounted =
            std::system(
                ("mount -t tmpfs -o size=2m corvex-test '" + at.string() + "' 2>/dev/null").c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            (void)std::system(("umount -l '" + m_at.string() + "'").c_str());
    }
    bool mounted() const { return m_mounted; }

private:
    std::filesystem::path m_at;
    bool m_mounted = false;
};

std::map<std::string, std::string> contentsOf(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        files[e.path().filename().string()] = testkit::readFile(e.path());
    return files;
}

TEST(WriteError, ARunIntoAFullDiskOpensWithTheLinesOnIt)
{
    testkit::TempRoot root;
    SmallDisk disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a 2 MiB tmpfs here (needs root); the full disk is not tried";
    const std::string earlier = (root / "disk" / "Run1").string();
    {
        Sampleio run;
        openRun(run, earlier);
        EXPECT_EQ(writeScans(run, 0, 20), 0);
        EXPECT_EQ(run.Close(), 1);
    }
    const auto before = contentsOf(earlier);

    const std::string folder = (root / "disk" / "Run2").string();
    Sampleio run;
    openRun(run, folder);
    int n = 0;
    for (; n < 5000; ++n) {
        CPktcodec packet = scan(n);
        if (run.Write(packet, 1) != 1)
            break;
    }
    ASSERT_LT(n, 5000) << "the disk never filled";
    EXPECT_EQ(run.GetError().GetMessage(), diskFull());
    // The service writes on until it learns that the disk is full: the buffers whose flushes
    // failed hold lines that the files flushed before them have on disk.
    for (int more = 1; more <= 200; ++more) {
        run.ClearError();
        CPktcodec packet = scan(n + more);
        (void)run.Write(packet, 1);
    }
    EXPECT_EQ(run.Close(), 1);

    const int lines = expectConsistentFiles(folder, -1);
    EXPECT_GT(lines, 0);
    expectRunReadsBack(folder, lines);
    EXPECT_EQ(contentsOf(earlier), before);
}

TEST(WriteError, ARawScanFileOnAFullDiskKeepsWholePacketsAndItsHeader)
{
    testkit::TempRoot root;
    SmallDisk disk(root / "disk");
    if (!disk.mounted())
        GTEST_SKIP() << "cannot mount a 2 MiB tmpfs here (needs root); the full disk is not tried";
    const auto path = root / "disk" / "~.raw";
    ZQRawScanFile out;
    CErrorCode error;
    ASSERT_TRUE(out.Open(path, 1, error)) << error.ComposeText();
    std::uint32_t written = 0;
    std::uint64_t packetBytes = 0;
    for (int n = 0; n < 100000; ++n) {
        const CPktcodec packet = scan(n);
        packetBytes = CPktcodec::kDataOffset + packet.NumOfData();
        if (!out.WritePacket(packet, error))
            break;
        ++written;
    }
    EXPECT_EQ(error.GetMessage(), diskFull());
    std::vector<std::byte> trailer(capfile::kSize, std::byte{0});
    std::memcpy(trailer.data() + 450, "ESD1", 4);
    ASSERT_TRUE(out.Close(trailer, error)) << error.ComposeText();
    EXPECT_EQ(std::filesystem::file_size(path), written * packetBytes + capfile::kSize);

    ZQRawScanFile in;
    ASSERT_TRUE(in.Open(path, 0, error)) << error.ComposeText();
    std::uint32_t read = 0;
    for (bool eof = false; !eof;) {
        CPktcodec packet;
        ASSERT_TRUE(in.ReadPacket(packet, eof, true, error)) << error.ComposeText();
        read += eof ? 0 : 1;
    }
    EXPECT_EQ(read, written);
}
