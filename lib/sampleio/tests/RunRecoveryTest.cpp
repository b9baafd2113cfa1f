// RunRecoveryTest.cpp -- finishing a run whose writer was killed: headers for the lines on disk and
// those the trailer counted in the leftover buffers, a file that cannot be written, a second pass.
#include "HoldingChild.h"
#include "RunWriteReadFixture.h"
#include "SampleFileSet.h"
#include "SharedScanBuffer.h"
#include "TrailerFile.h"

#include <sampleio/RunRecovery.h>
#include <sampleio/SampleFileFormat.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/NamedObjects.h>
#include <os/Root.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace sampleio;
using namespace runfixture;

namespace {

constexpr int kScans = 150; // more than one buffer's 96 lines: some of each file is on disk

// A run written by a child process that is killed before it closes anything.
void writeAndKill(const std::filesystem::path& folder)
{
    testhold::HoldingChild child;
    char got = 0;
    ASSERT_NO_FATAL_FAILURE(child.start(
        [&] {
            static ZQSampleFileSet writer; // dies with the process, never closed
            auto headers = runHeaders();
            if (!writer.OpenForWriting(folder, false, true, headers.data()))
                return false;
            for (int n = 0; n < kScans; ++n)
                if (writer.Write(scan(n), 1, nullptr, 0, nullptr, nullptr) != 1)
                    return false;
            return true;
        },
        got));
    ASSERT_EQ(got, 'y');
    child.kill();
}

// Every capillary's file opens, counts `lines` lines and holds what the run wrote.
void expectRecovered(const std::filesystem::path& folder, int lines)
{
    for (int i = 0; i < kCaps; ++i) {
        SCOPED_TRACE(capFile(folder, i).string());
        SampleFileContents contents;
        CErrorCode error;
        std::vector<std::uint8_t> scanLines;
        ASSERT_TRUE(ReadSampleFile(capFile(folder, i), SampleFileReadOptions{}, contents, error, &scanLines))
            << error.ComposeText();
        EXPECT_EQ(contents.header.numLines, lines);
        EXPECT_EQ(contents.header.fileType, kFileTypeSample);
        ASSERT_EQ(scanLines.size(), static_cast<std::size_t>(lines) * kScanLineSize);
        for (int line : {1, 96, lines}) {
            if (line > lines)
                continue;
            const std::size_t at = static_cast<std::size_t>(line - 1) * kScanLineSize;
            EXPECT_EQ(os::loadLE32(std::as_bytes(std::span(scanLines)), at + 4), channel1(i, line)) << line;
            EXPECT_EQ(os::loadLE32(std::as_bytes(std::span(scanLines)), at + 8), channel2(i, line)) << line;
        }
    }
}

bool mappingLeft(const std::string& name)
{
    return std::filesystem::exists(os::runtimeDir() / "named" / os::namedObjectFileName("map", name));
}

bool mutexLeft(const std::string& name)
{
    return std::filesystem::exists(os::runtimeDir() / "named" / os::namedObjectFileName("mutex", name));
}

// A run written to its end and closed; A01 carries the extended header `xh`.
void writeFinishedRun(const std::filesystem::path& folder, const std::vector<std::uint8_t>& xh)
{
    os::NamedMapping published;
    ASSERT_TRUE(publishExtendedHeader(published, xh));
    ZQSampleFileSet writer;
    auto headers = runHeaders();
    ASSERT_TRUE(writer.OpenForWriting(folder, false, true, headers.data()));
    for (int n = 0; n < kScans; ++n)
        ASSERT_EQ(writer.Write(scan(n), 1, nullptr, 0, nullptr, nullptr), 1);
    writer.Close();
    ASSERT_FALSE(std::filesystem::exists(TrailerFilePath(folder)));
}

// A trailer as a killed writer leaves it, counting `lines`.
void leaveTrailer(const std::filesystem::path& folder, int lines)
{
    ZQCapFileInfo trailer = runHeaders()[0];
    trailer.fileType = kFileTypeTrailer;
    trailer.numLines = lines;
    const auto bytes = trailer.Encode();
    testkit::writeFile(TrailerFilePath(folder), std::string(bytes.begin(), bytes.end()));
}

} // namespace

TEST(RunRecovery, AKilledWritersRunGetsEveryCountedLineAndIsClosedOnce)
{
    testkit::TempRoot root;
    const auto folder = root / "Run010";
    ASSERT_NO_FATAL_FAILURE(writeAndKill(folder));
    ASSERT_TRUE(std::filesystem::exists(TrailerFilePath(folder)));
    ASSERT_TRUE(mappingLeft("run010h12")) << "the killed writer's buffers are left";
    ASSERT_LT(std::filesystem::file_size(capFile(folder, 95)), kScans * kScanLineSize)
        << "some lines are only in the buffers";

    const RunRecovery first = RecoverRun(folder);
    EXPECT_TRUE(first.interrupted && first.finished);
    EXPECT_TRUE(first.failures.empty());
    EXPECT_EQ(first.lines, static_cast<std::uint32_t>(kScans));
    expectRecovered(folder, kScans);
    EXPECT_FALSE(std::filesystem::exists(TrailerFilePath(folder)));
    EXPECT_FALSE(std::filesystem::exists(folder / "~"));
    for (const char* name : {"run010a01", "run010h12", "run010 run"})
        EXPECT_FALSE(mappingLeft(name)) << name;
    for (const char* name : {"run010a01M", "run010h12M", "run010"})
        EXPECT_FALSE(mutexLeft(name)) << name;

    const RunRecovery again = RecoverRun(folder);
    EXPECT_FALSE(again.interrupted);
    expectRecovered(folder, kScans);
}

TEST(RunRecovery, AFileThatCannotBeWrittenIsNamedLeftAsItWasAndRecoveredByTheNextPass)
{
    testkit::TempRoot root;
    const auto folder = root / "Run011";
    ASSERT_NO_FATAL_FAILURE(writeAndKill(folder));
    const std::string before = testkit::readFile(capFile(folder, 12));

    // Files are recovered in the order of their names, each with one write of its new bytes.
    std::vector<std::filesystem::path> names;
    for (int i = 0; i < kCaps; ++i)
        names.push_back(capFile(folder, i));
    std::sort(names.begin(), names.end());
    const auto before12 = std::find(names.begin(), names.end(), capFile(folder, 12)) - names.begin();
    os::testing::armWriteFault({.pathSuffix = "", .skip = static_cast<std::uint64_t>(before12)});
    const RunRecovery cut = RecoverRun(folder);
    os::testing::disarmWriteFault();
    EXPECT_TRUE(cut.interrupted);
    EXPECT_FALSE(cut.finished);
    ASSERT_EQ(cut.failures.size(), 1u);
    EXPECT_EQ(cut.failures[0].rfind(capFile(folder, 12).string() + ": ", 0), 0u) << cut.failures[0];
    EXPECT_EQ(testkit::readFile(capFile(folder, 12)), before);
    EXPECT_TRUE(mappingLeft(ZQSharedScanBuffer::BufferName(capFile(folder, 12))));
    EXPECT_TRUE(std::filesystem::exists(TrailerFilePath(folder))) << "the run is not over yet";

    // As after a recovery killed half-way: the finished files stay, the rest is done.
    const RunRecovery rest = RecoverRun(folder);
    EXPECT_TRUE(rest.finished);
    EXPECT_TRUE(rest.failures.empty());
    EXPECT_EQ(rest.lines, static_cast<std::uint32_t>(kScans));
    expectRecovered(folder, kScans);
}

TEST(RunRecovery, ARunBeingWrittenIsLeftAlone)
{
    testkit::TempRoot root;
    const auto folder = root / "Run012";
    ZQSampleFileSet writer;
    auto headers = runHeaders();
    ASSERT_TRUE(writer.OpenForWriting(folder, false, true, headers.data()));
    ASSERT_EQ(writer.Write(scan(0), 1, nullptr, 0, nullptr, nullptr), 1);
    EXPECT_FALSE(RecoverRun(folder).interrupted);
    EXPECT_TRUE(std::filesystem::exists(TrailerFilePath(folder)));
    writer.Close();
    EXPECT_FALSE(RecoverRun(folder).interrupted);
    expectRecovered(folder, 1);
}

// Recovery only completes what is missing: a finished file whose checksum was damaged, beside a
// trailer that stopped counting long before, keeps every line and its extended header; a file
// whose writer died after appending the extended header but before the standard header gets the
// lines the trailer counts, not the header's bytes taken for lines.
TEST(RunRecovery, NoLineOnDiskIsTakenAway)
{
    testkit::TempRoot root;
    // Long enough to pass for a scan line: 30 bytes, 32 padded.
    const std::string key = "INSTRUMENT.SERIALNUMBER";
    std::vector<std::uint8_t> xh = {0x05, static_cast<std::uint8_t>(key.size() + 1)};
    xh.insert(xh.end(), key.begin(), key.end());
    xh.insert(xh.end(), {0x00, 0x65, 0x01, 0x33, 0xFC});
    os::NamedMapping stillPublished;
    ASSERT_TRUE(publishExtendedHeader(stillPublished, xh));

    const auto damaged = root / "Run013";
    ASSERT_NO_FATAL_FAILURE(writeFinishedRun(damaged, xh));
    std::string a01 = testkit::readFile(damaged / "A01.rsd");
    for (std::size_t i = a01.size() - 3; i < a01.size(); ++i)
        a01[i] = static_cast<char>(~a01[i]);
    testkit::writeFile(damaged / "A01.rsd", a01);
    const std::string b01 = testkit::readFile(damaged / "B01.rsd");
    testkit::writeFile(damaged / "B01.rsd", b01.substr(0, kScans * kScanLineSize)); // no header yet
    leaveTrailer(damaged, 10);
    const RunRecovery stale = RecoverRun(damaged);
    EXPECT_TRUE(stale.finished);
    EXPECT_TRUE(stale.failures.empty());
    EXPECT_EQ(stale.lines, static_cast<std::uint32_t>(kScans));
    expectRecovered(damaged, kScans);
    SampleFileContents contents;
    CErrorCode error;
    ASSERT_TRUE(ReadSampleFile(damaged / "A01.rsd", {}, contents, error)) << error.ComposeText();
    EXPECT_EQ(contents.extendedHeader, xh);
    EXPECT_EQ(testkit::readFile(damaged / "A01.rsd").substr(0, a01.size() - 4), a01.substr(0, a01.size() - 4))
        << "only the checksum is written again";

    const auto cutClose = root / "Run014";
    ASSERT_NO_FATAL_FAILURE(writeFinishedRun(cutClose, xh));
    const std::string whole = testkit::readFile(cutClose / "A01.rsd");
    ASSERT_EQ(whole.size(), kScans * kScanLineSize + 32 + capfile::kSize);
    testkit::writeFile(cutClose / "A01.rsd", whole.substr(0, whole.size() - capfile::kSize));
    leaveTrailer(cutClose, kScans);
    EXPECT_TRUE(RecoverRun(cutClose).finished);
    expectRecovered(cutClose, kScans);
}
