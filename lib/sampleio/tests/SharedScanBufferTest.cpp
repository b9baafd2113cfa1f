// SharedScanBufferTest.cpp -- staggered flushes, a second or killed writer, the extended header
// taken from the run-control program's mapping.
#include "SharedScanBuffer.h"

#include "Checksum.h"
#include "ExtendedHeaderEnd.h"
#include "HoldingChild.h"

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

using sampleio::ZQSharedScanBuffer;

// Exercises the buffer between a writer of fixed-size lines and its sample file. Append collects
// 20-byte lines in up to 96 slots, flushes move them to the file when due, and Detach writes the
// remainder, followed by the extended header if a named mapping supplies one. When a flush is due
// depends on a sequence number from a counter shared by the process, so tests that predict file
// sizes call ResetSequence first. A reader attaches to the same buffer by file name and joins
// lines from the file with those still waiting. The search for the header's end is also tested
// alone.
std::vector<std::byte> line(std::uint8_t fill)
{
    return std::vector<std::byte>(20, std::byte{fill});
}

// A file that does not exist counts as 0 bytes instead of throwing, so callers can compare sizes
// before the first flush.
std::uintmax_t sizeOf(const std::filesystem::path& p)
{
    std::error_code ec;
    auto n = std::filesystem::file_size(p, ec);
    return ec ? 0 : n;
}

// The buffer name joins folder and file stem in lower case, which keeps equal file names in
// different runs apart. The header mapping name uses the stem alone and keeps its case, so it is
// the same for A01 in any folder.
TEST(SharedScanBuffer, NamesFollowFolderAndFile)
{
    EXPECT_EQ(ZQSharedScanBuffer::BufferName("/data/Run001/A01.rsd"), "run001a01");
    EXPECT_EQ(ZQSharedScanBuffer::HeaderMappingName("/data/Run001/A01.rsd"), "A01E HDR");
}

TEST(SharedScanBuffer, FilesAreFirstWrittenOneAfterTheOther)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "Run001");
    ZQSharedScanBuffer::ResetSequence();
    std::vector<std::unique_ptr<ZQSharedScanBuffer>> buffers;
    std::vector<std::uint32_t> sums(96, 0);
    std::vector<std::filesystem::path> files;
    for (int i = 0; i < 96; ++i) {
        files.push_back(root / "Run001" / std::string("F").append(std::to_string(i)).append(".rsd"));
        buffers.push_back(std::make_unique<ZQSharedScanBuffer>(96, 20));
        CErrorCode error;
        ASSERT_TRUE(buffers.back()->AttachWriter(files.back(), &sums[i], error)) << error.ComposeText();
        // The sequence number is handed out on attaching, in order from 0, and decides after how
        // many lines this file is first flushed.
        EXPECT_EQ(buffers.back()->Sequence(), i);
    }
    for (int n = 1; n <= 200; ++n) {
        for (int i = 0; i < 96; ++i) {
            CErrorCode error;
            ASSERT_TRUE(buffers[i]->Append(line(static_cast<std::uint8_t>(n)), error));
        }
        // File k is first written after k + 1 lines, then every 96 lines.
        for (int k : {0, 1, 95}) {
            std::uintmax_t expected = 0;
            // Integer division drops the incomplete round. After 200 lines file 0 holds 1 + 199 /
            // 96 * 96 = 193 lines, or 3860 bytes, and file 95 holds 96 + 104 / 96 * 96 = 192
            // lines, or 3840 bytes.
            if (n >= k + 1)
                expected = static_cast<std::uintmax_t>(k + 1 + (n - k - 1) / 96 * 96) * 20;
            ASSERT_EQ(sizeOf(files[k]), expected) << "file " << k << " after " << n << " lines";
        }
    }
    // The checksum folded while flushing matches the bytes on disk.
    for (int i : {0, 95}) {
        CErrorCode error;
        // Detach has to write what is still waiting, 7 lines for file 0 and 8 for file 95, and
        // fold them into the checksum as well.
        ASSERT_TRUE(buffers[i]->Detach(error, true));
        std::string bytes = testkit::readFile(files[i]);
        EXPECT_EQ(bytes.size(), 200u * 20u);
        std::uint32_t sum = 0;
        sampleio::FoldChecksum(sum, std::as_bytes(std::span(bytes)));
        EXPECT_EQ(sum, sums[i]);
    }
}

TEST(SharedScanBuffer, SecondWriterGets3005AndAKilledWriterLeavesNone)
{
    testkit::TempRoot root;
    const auto file = root / "Run001" / "A01.rsd";
    std::filesystem::create_directories(file.parent_path());
    {
        // Both objects live in an inner scope so that the name is free again before the child
        // process claims it.
        ZQSharedScanBuffer first(96, 20), second(96, 20);
        std::uint32_t s1 = 0, s2 = 0;
        CErrorCode e1, e2;
        ASSERT_TRUE(first.AttachWriter(file, &s1, e1));
        EXPECT_FALSE(second.AttachWriter(file, &s2, e2));
        EXPECT_EQ(e2.GetMessage(), CErrorCode::GetString(3005));
        // The extra text carries the buffer name, in quotes, so the message tells which file is
        // already being written.
        EXPECT_EQ(e2.GetExtra(), "\"run001a01\"");
    }
    testhold::HoldingChild child;
    char got = 0;
    ASSERT_NO_FATAL_FAILURE(child.start(
        [&] {
            // Static, so that the writer stays attached after the lambda returns and the child
            // still holds the name when it is killed.
            static ZQSharedScanBuffer writer(96, 20);
            std::uint32_t sum = 0;
            CErrorCode error;
            return writer.AttachWriter(file, &sum, error);
        },
        got));
    EXPECT_EQ(got, 'y');
    child.kill();
    // The killed child never ran Detach or a destructor, so attaching succeeds only if the claim
    // on the name ends with the process that held it.
    ZQSharedScanBuffer later(96, 20);
    std::uint32_t sum = 0;
    CErrorCode error;
    EXPECT_TRUE(later.AttachWriter(file, &sum, error)) << error.ComposeText();
}

// A key "KEY" with a one-byte value 0xFC, then the end marker: 10 bytes.
const std::vector<std::uint8_t> kHeader = {0x05, 0x04, 'K', 'E', 'Y', 0x00, 0x65, 0x01, 0xFC, 0xFC};

// Lays out a mapping as the buffer expects it: a little-endian 32-bit length, then the header
// bytes. The declared length is separate from the real one so that a test can announce more than
// there is; the copy is cut to the mapping, which must be at least 4 bytes. Callers hold the
// returned mapping until Detach has read it.
os::NamedMapping publishHeader(const std::string& name, std::vector<std::uint8_t> bytes,
                               std::uint32_t declared, std::size_t size)
{
    os::NamedMapping m;
    EXPECT_TRUE(m.create(name, size));
    os::storeLE32(std::span<std::byte>(m.data(), 4), 0, declared);
    std::memcpy(m.data() + 4, bytes.data(), std::min(bytes.size(), size - 4));
    return m;
}

TEST(SharedScanBuffer, ExtendedHeaderComesFromTheMappingEndFoundByTheElements)
{
    testkit::TempRoot root;
    const auto file = root / "Run001" / "A01.rsd";
    std::filesystem::create_directories(file.parent_path());
    // Two bytes after the end marker: the end is where the elements put it, not the last byte
    // in the range 252..255.
    std::vector<std::uint8_t> bytes = kHeader;
    bytes.push_back(0xFD);
    bytes.push_back(0x00);
    // The 16 bytes are the 4 of the length and the 12 announced: the ten of kHeader and the two
    // added ones.
    os::NamedMapping mapping = publishHeader("A01E HDR", bytes, 12, 16);

    ZQSharedScanBuffer buffer(96, 20);
    std::uint32_t sum = 0;
    CErrorCode error;
    ASSERT_TRUE(buffer.AttachWriter(file, &sum, error));
    ASSERT_TRUE(buffer.HasHeaderMapping());
    ASSERT_TRUE(buffer.Append(line(7), error));
    ASSERT_TRUE(buffer.Detach(error, true)) << error.ComposeText();
    // The end lies after the marker at index 9. Taking the last byte in 252..255 would pick the
    // added 0xFD and give 11.
    EXPECT_EQ(buffer.HeaderEnd(), 10u);
    EXPECT_EQ(buffer.HeaderBytes(), 12u);
    const std::string written = testkit::readFile(file);
    ASSERT_EQ(written.size(), 20u + 12u);
    EXPECT_EQ(written.substr(20, 10), std::string(kHeader.begin(), kHeader.end()));
    // All 12 announced bytes are written, but those behind the end marker become zero, so the 0xFD
    // does not reach the file.
    EXPECT_EQ(written.substr(30), std::string(2, '\0'));
    std::uint32_t check = 0;
    sampleio::FoldChecksum(check, std::as_bytes(std::span(written)));
    // The checksum covers the header as written, zeroed tail included, not as it stood in the
    // mapping.
    EXPECT_EQ(check, sum);
}

TEST(SharedScanBuffer, BadOrMissingHeaderMapping)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "Run001");
    {
        // A length beyond the mapping is refused, nothing read past it.
        os::NamedMapping mapping = publishHeader("A02E HDR", kHeader, 1000, 16);
        ZQSharedScanBuffer buffer(96, 20);
        std::uint32_t sum = 0;
        CErrorCode error;
        // Attaching succeeds despite the bad length, which is reported only when Detach comes to
        // copy the header: 1000 bytes are announced where 12 fit.
        ASSERT_TRUE(buffer.AttachWriter(root / "Run001" / "A02.rsd", &sum, error));
        EXPECT_FALSE(buffer.Detach(error, true));
        EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(3004));
        EXPECT_EQ(buffer.HeaderBytes(), 0u);
    }
    {
        ZQSharedScanBuffer buffer(96, 20);
        std::uint32_t sum = 0;
        CErrorCode error;
        ASSERT_TRUE(buffer.AttachWriter(root / "Run001" / "A03.rsd", &sum, error));
        EXPECT_FALSE(buffer.HasHeaderMapping());
        ASSERT_TRUE(buffer.Append(line(1), error));
        // A missing mapping is no error: the file then ends with its last line, here 20 bytes in
        // all.
        EXPECT_TRUE(buffer.Detach(error, true));
        EXPECT_EQ(buffer.HeaderBytes(), 0u);
        EXPECT_EQ(sizeOf(root / "Run001" / "A03.rsd"), 20u);
    }
    ZQSharedScanBuffer reader(96, 20);
    CErrorCode error;
    // Nobody writes A09, so there is no buffer to attach to, and a reader does not create one.
    EXPECT_FALSE(reader.AttachReader(root / "Run001" / "A09.rsd", error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(3000));
}

TEST(SharedScanBuffer, LiveReadTakesOldLinesFromTheFileAndNewOnesFromTheBuffer)
{
    testkit::TempRoot root;
    const auto file = root / "Run001" / "B01.rsd";
    std::filesystem::create_directories(file.parent_path());
    ZQSharedScanBuffer::ResetSequence();
    ZQSharedScanBuffer writer(96, 20); // sequence 0: first flush after one line, then every 96
    std::uint32_t sum = 0;
    CErrorCode error;
    ASSERT_TRUE(writer.AttachWriter(file, &sum, error));
    // Each line is filled with its own number, counted from 1, so its first byte tells later which
    // line was read.
    for (int n = 1; n <= 150; ++n)
        ASSERT_TRUE(writer.Append(line(static_cast<std::uint8_t>(n)), error));
    ASSERT_EQ(sizeOf(file), 97u * 20u); // 53 lines wait in the buffer

    ZQSharedScanBuffer reader(96, 20);
    ASSERT_TRUE(reader.AttachReader(file, error)) << error.ComposeText();
    std::vector<std::byte> out(61 * 20);
    std::uint32_t got = 0;
    ASSERT_TRUE(reader.ReadLines(90, 61, out.data(), got, error)) << error.ComposeText();
    ASSERT_EQ(got, 61u);
    for (std::uint32_t k = 0; k < got; ++k)
        ASSERT_EQ(std::to_integer<int>(out[k * 20]), static_cast<int>(90 + k)) << k;
    // Lines that start inside the buffer.
    ASSERT_TRUE(reader.ReadLines(120, 5, out.data(), got, error));
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(std::to_integer<int>(out[0]), 120);

    // After the writer is gone the file alone answers; lines beyond it are error 102.
    ASSERT_TRUE(writer.Detach(error, true));
    // The reader lets go too, so that neither of them is attached when the late one tries.
    reader.Detach(error, false);
    ZQSharedScanBuffer late(96, 20);
    CErrorCode lateError;
    EXPECT_FALSE(late.AttachReader(file, lateError));
    // A failed attach does not prevent reading, since the object falls back to the file, which
    // holds all 150 lines after the writer's Detach.
    ASSERT_TRUE(late.ReadLines(140, 11, out.data(), got, lateError));
    EXPECT_EQ(got, 11u);
    EXPECT_EQ(std::to_integer<int>(out[10 * 20]), 150);
    EXPECT_FALSE(late.ReadLines(150, 5, out.data(), got, lateError));
    EXPECT_EQ(lateError.GetMessage(), CErrorCode::GetString(102));
}

// An element is a tag byte, a length byte and its payload; the end marker 0xFC stands alone. The
// result counts the bytes up to and including the marker, and is empty when the data runs out
// first.
TEST(ExtendedHeaderEnd, WalksElementsNotBytes)
{
    auto end = [](std::vector<std::uint8_t> v) {
        return sampleio::ExtendedHeaderEnd(std::as_bytes(std::span(v)));
    };
    EXPECT_EQ(end({0xFC}), 1u);
    // Elements of 6 and 3 bytes precede the marker. The 0xFC at index 8 is the payload of the
    // second one and must not end the walk.
    EXPECT_EQ(end(kHeader), 10u);
    // A list of two children: key "A" and a one-byte value.
    EXPECT_EQ(end({0x01, 0x02, 0x05, 0x02, 'A', 0x00, 0x65, 0x01, 0x07, 0xFC}), 10u);
    EXPECT_EQ(end({0x05, 0x09, 'K'}), std::nullopt); // payload cut off
    EXPECT_EQ(end({0x05}), std::nullopt); // length byte missing
    EXPECT_EQ(end({}), std::nullopt);
    EXPECT_EQ(end({0xFD}), std::nullopt); // end tag with a length byte
}

} // namespace
