// SampleFileFormatTest.cpp -- the standard header's bytes, composing files, and every reader check.
#include <sampleio/SampleFileFormat.h>

#include <os/ByteOrder.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

using namespace capfile;

namespace {

std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t off)
{
    return os::loadLE32(os::bytesOf(b), off);
}

// Makes n lines of 20 patterned bytes. The step of 7 is odd, so the pattern repeats only after 256
// bytes, and shifted or swapped lines do not compare equal.
std::vector<std::uint8_t> scanLines(int n)
{
    std::vector<std::uint8_t> lines(20 * static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < lines.size(); ++i)
        lines[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return lines;
}

// A header with recognisable values in many fields. The line count, the extended header's offset
// and length and the checksum are left alone, because BuildSampleFile fills them in. The floats
// other than the version are exact in binary and can be compared with plain equality.
ZQCapFileInfo fullHeader()
{
    ZQCapFileInfo h;
    SetHeaderText(h.sampleName, "Sample 1");
    SetHeaderText(h.operatorName, "op");
    h.runVoltage = 7.5f;
    h.runTime = 120.25f;
    h.laserMode = 2;
    h.pmtVoltage2 = -1.5f;
    SetHeaderText(h.beamSplitterB, "BS-B");
    SetHeaderText(h.filter[3], "F4 filter");
    h.lowPressureTime = 3.0f;
    h.spectralMatrix[0][1] = 0.25f;
    SetHeaderText(h.baseOrder[3], "T");
    // Longer than its 52 byte field, to show that the text is cut and does not run into the field
    // behind it.
    SetHeaderText(h.instrumentId, "CX2-0001 with a long instrument identification text, cut here");
    h.secondLowPressureTime = 9.5f;
    SetHeaderText(h.buildNumber, "B17");
    h.numColumns = 12;
    h.intervalTime = -3;
    h.pmtVoltage4 = 600.0f;
    h.numCapillaries = 96;
    SetHeaderText(h.runId, "R00042");
    SetHeaderText(h.plateId, "PLATE-0000000000000001");
    h.raw = 0;
    // High enough for an extended header, which files below version 1.5 do not have.
    h.version = 3.1f;
    h.runStartTime = 1700000000u;
    h.scanRate = 1;
    h.fileType = kFileTypeSample;
    h.numCapillariesPre30 = 96;
    return h;
}

// Leaves the checksum as the one optional check, so that a damaged byte cannot be reported first
// by the line count or the extended header check.
SampleFileReadOptions checksumOnly()
{
    SampleFileReadOptions o;
    o.readExtendedHeader = false;
    o.checkLineCount = false;
    return o;
}

std::map<std::string, std::string> runPythonReader(const std::filesystem::path& file)
{
    std::string cmd =
        std::string("python3 '") + CORVEX_TEST_DATA + "/read_sample_header.py' '" + file.string() + "'";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(cmd.c_str(), "r");
    // An empty result stands for a reader that did not run, and the caller asserts on it.
    if (!pipe)
        return fields;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        // The value is whatever follows the first space, so texts with spaces in them arrive
        // whole.
        auto space = s.find(' ');
        fields[s.substr(0, space)] = space == std::string::npos ? "" : s.substr(space + 1);
    }
    pclose(pipe);
    return fields;
}

} // namespace

TEST(SampleFileFormat, NewHeaderHasItsDefaults)
{
    auto bytes = ZQCapFileInfo().Encode();
    std::vector<std::uint8_t> b(bytes.begin(), bytes.end());
    EXPECT_EQ(u32At(b, kRaw), 1u);
    EXPECT_EQ(b[kCapUsage], 2);
    // The default matrix is the identity: 0x3F800000 is the bit pattern of 1.0 as a 32-bit float,
    // expected on the diagonal with 0 elsewhere.
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            EXPECT_EQ(u32At(b, kSpectralMatrix + 16 * r + 4 * c), r == c ? 0x3F800000u : 0u);
    EXPECT_EQ(u32At(b, 314), 0x3F800000u);
    EXPECT_EQ(u32At(b, kVersion), 0u);
    EXPECT_EQ(u32At(b, kChecksum), 0u);
}

TEST(SampleFileFormat, EncodeDecodeKeepsEveryByte)
{
    // Every byte distinct from its neighbours, reserved bytes included, comes back unchanged.
    std::array<std::uint8_t, kSize> bytes;
    // Neighbours differ by 31 modulo 256, for example 253 at index 8 and 28 at index 9, so a field
    // read one byte off gives a different value.
    for (std::size_t i = 0; i < kSize; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 5);
    ZQCapFileInfo h = ZQCapFileInfo::Decode(bytes);
    // The float fields receive arbitrary bit patterns here, so they have to be carried over bit
    // for bit; going through text or rounding would fail.
    EXPECT_EQ(h.Encode(), bytes);
    EXPECT_EQ(h.numLines, static_cast<std::int32_t>(u32At({bytes.begin(), bytes.end()}, kNumLines)));
    EXPECT_EQ(ZQCapFileInfo::Decode(h.Encode()), h);
}

TEST(SampleFileFormat, IndependentReaderDecodesTheSameValues)
{
    testkit::TempRoot root;
    // Eleven bytes, with two more behind the 0xFC. The length given by the caller counts, so those
    // two are stored as well.
    const std::vector<std::uint8_t> ext = {0x05, 0x02, 'A', 0, 0x05, 0x02, 'b', 0, 0xFC, 0x00, 0x11};
    auto file = BuildSampleFile(fullHeader(), scanLines(3), ext);
    ASSERT_FALSE(file.empty());
    auto path = root / "A01.rsd";
    testkit::writeFile(path, std::string(file.begin(), file.end()));
    auto f = runPythonReader(path);
    ASSERT_FALSE(f.empty()) << "python3 reader did not run";

    EXPECT_EQ(f["sampleName"], "Sample 1");
    EXPECT_EQ(f["operator"], "op");
    EXPECT_EQ(std::stod(f["runVoltage"]), 7.5);
    EXPECT_EQ(std::stod(f["runTime"]), 120.25);
    EXPECT_EQ(f["laserMode"], "2");
    EXPECT_EQ(std::stod(f["pmtVoltage2"]), -1.5);
    EXPECT_EQ(f["beamSplitterB"], "BS-B");
    EXPECT_EQ(f["filter4"], "F4 filter");
    EXPECT_EQ(std::stod(f["lowPressureTime"]), 3.0);
    EXPECT_EQ(std::stod(f["matrix01"]), 0.25);
    EXPECT_EQ(std::stod(f["matrix33"]), 1.0);
    EXPECT_EQ(f["baseOrder4"], "T");
    // Exactly 52 characters, ending with the comma; the rest of the text set in fullHeader is
    // dropped.
    EXPECT_EQ(f["instrumentId"], "CX2-0001 with a long instrument identification text,");
    EXPECT_EQ(file[file.size() - kSize + kMagic - 1], ','); // 52 bytes filled, no terminator
    EXPECT_EQ(f["magic"], "ESD1");
    EXPECT_EQ(f["extLength"], "11");
    // 11 bytes are padded to 12, and 12 + 632 = 644, counted from the end of the file.
    EXPECT_EQ(f["extOffset"], "644");
    EXPECT_EQ(f["extBytes"], "0502410005026200fc0011");
    EXPECT_EQ(std::stod(f["secondLowPressureTime"]), 9.5);
    EXPECT_EQ(f["buildNumber"], "B17");
    EXPECT_EQ(f["numColumns"], "12");
    EXPECT_EQ(f["intervalTime"], "-3");
    EXPECT_EQ(std::stod(f["pmtVoltage4"]), 600.0);
    EXPECT_EQ(f["numCapillaries"], "96");
    EXPECT_EQ(f["runId"], "R00042");
    EXPECT_EQ(f["plateId"], "PLATE-0000000000000001");
    EXPECT_EQ(f["raw"], "0");
    // 3.1 has no exact binary form, so the value read back is only close to it.
    EXPECT_NEAR(std::stod(f["version"]), 3.1, 1e-6);
    EXPECT_EQ(f["runStartTime"], "1700000000");
    EXPECT_EQ(f["numLines"], "3");
    EXPECT_EQ(f["scanRate"], "1");
    EXPECT_EQ(f["fileType"], "1");
    EXPECT_EQ(f["numCapillariesPre30"], "96");
    EXPECT_EQ(f["capUsage"], "2");
    // The script computes the checksum with its own code, so this is more than the library
    // agreeing with itself; the last check of the test compares the library's value with the same
    // number.
    EXPECT_EQ(f["checksum"], f["computedChecksum"]);

    SampleFileContents c;
    CErrorCode error;
    ASSERT_TRUE(ReadSampleFile(path, {}, c, error)) << error.ComposeText();
    EXPECT_EQ(std::to_string(c.header.checksum), f["checksum"]);
}

TEST(SampleFileFormat, SevenByteExtendedHeaderIsStoredAsEight)
{
    const std::vector<std::uint8_t> ext = {0x05, 0x02, 'A', 0, 0x65, 0x00, 0xFC}; // A: no bytes
    auto file = BuildSampleFile(fullHeader(), scanLines(2), ext);
    // Two lines take 40 bytes, the padded extended header 8 and the standard header 632, in that
    // order, 680 in all.
    ASSERT_EQ(file.size(), 40u + 8u + 632u);
    EXPECT_EQ(u32At(file, file.size() - kSize + kExtHeaderLength), 7u);
    EXPECT_EQ(u32At(file, file.size() - kSize + kExtHeaderOffset), 640u);
    // The byte added as padding is 0. It sits right after the seven real ones, which start where
    // the 40 bytes of lines end.
    EXPECT_EQ(file[40 + 7], 0);
    SampleFileContents c;
    CErrorCode error;
    ASSERT_TRUE(ParseSampleFile(file, {}, c, error)) << error.ComposeText();
    // The reader goes by the recorded length of 7, so the padding is not handed to the caller.
    EXPECT_EQ(c.extendedHeader, ext);
    EXPECT_EQ(c.scanLineBytes, 40u);
    EXPECT_EQ(c.header.numLines, 2);
}

TEST(SampleFileFormat, ChangingAnyByteFailsTheSecurityCode)
{
    const std::vector<std::uint8_t> ext = {0x05, 0x01, 0, 0x65, 0x00, 0xFC};
    const auto good = BuildSampleFile(fullHeader(), scanLines(2), ext);
    SampleFileContents c;
    CErrorCode error;
    ASSERT_TRUE(ParseSampleFile(good, {}, c, error));
    // Covers the lines, the padding, the header and the four checksum bytes at the end, one
    // flipped bit at a time.
    for (std::size_t i = 0; i < good.size(); ++i) {
        auto bad = good;
        bad[i] ^= 0x40;
        CErrorCode e;
        ASSERT_FALSE(ParseSampleFile(bad, checksumOnly(), c, e)) << i;
        ASSERT_EQ(e.GetMessage(), "Invalid security code.") << i;
    }
    // With every check on, the header bytes outside the fields the other checks read still give it.
    const std::size_t base = good.size() - kSize;
    for (std::size_t i = 0; i < kSize; ++i) {
        // The extended header's offset and length, the version and the line count are left out,
        // because other checks use them and may refuse the file with a different message.
        if ((i >= kExtHeaderOffset && i < kPreinjectionTime) || (i >= kVersion && i < kVersion + 4) ||
            (i >= kNumLines && i < kNumLines + 4))
            continue;
        auto bad = good;
        bad[base + i] ^= 0x01;
        CErrorCode e;
        ASSERT_FALSE(ParseSampleFile(bad, {}, c, e)) << i;
        ASSERT_EQ(e.GetMessage(), "Invalid security code.") << i;
    }
    // A length that is not a multiple of 4 always fails.
    auto longer = good;
    // A single zero byte in front makes 681 bytes. The contents are otherwise intact, so the
    // failure comes from the length alone.
    longer.insert(longer.begin(), 0);
    CErrorCode e;
    EXPECT_FALSE(ParseSampleFile(longer, checksumOnly(), c, e));
    EXPECT_EQ(e.GetMessage(), "Invalid security code.");
}

TEST(SampleFileFormat, ReaderChecks)
{
    struct Case {
        const char* name;
        float version;
        std::int64_t offset; // -1: as written
        // As with the offset, -1 keeps what was written, and 0 is a real value that a row can ask
        // for. The 64-bit type leaves room for both -1 and 0xFFFFFFFF.
        std::int64_t length;
        int lines; // -1: as written
        SampleFileKind kind;
        std::uint8_t fileType;
        const char* message; // null: accepted
        std::size_t extBytes;
    };
    const char* corrupted = "The file is corrupted.";
    // The unchanged file is 40 bytes of lines, 6 extended header bytes padded to 8, and the 632
    // byte header. Offset 640 therefore leaves a gap of 8: a length of 4 needs no padding and
    // falls short of it, and 9 does not fit. In the run scan rows type 1 is refused by type, while
    // type 0 gets past that check and fails because 40 bytes are not whole records of that layout.
    const Case cases[] = {
        {"as written", 3.1f, -1, -1, -1, SampleFileKind::anySample, 1, nullptr, 6},
        {"version 1.4 ignores offset and length", 1.4f, 9999, 7, -1, SampleFileKind::anySample, 1, nullptr,
         0},
        {"offset 640 with length 4", 3.1f, 640, 4, -1, SampleFileKind::anySample, 1, corrupted, 0},
        {"offset beyond the file", 3.1f, 100000, 5, -1, SampleFileKind::anySample, 1, corrupted, 0},
        {"length beyond the offset", 3.1f, 640, 9, -1, SampleFileKind::anySample, 1, corrupted, 0},
        // 632 - 0xFFFFFFFF - 632 wraps to 1 in 32 bits: the length must not pass for padding.
        {"length wrapping past the offset", 3.1f, 632, 0xFFFFFFFF, -1, SampleFileKind::anySample, 1,
         corrupted, 0},
        {"offset below the header size", 3.1f, 100, 0, -1, SampleFileKind::anySample, 1, corrupted, 0},
        {"line count too high", 3.1f, -1, -1, 3, SampleFileKind::anySample, 1, corrupted, 0},
        {"negative line count", 3.1f, -1, -1, -2, SampleFileKind::anySample, 1, corrupted, 0},
        {"run scan file expected", 3.1f, -1, -1, -1, SampleFileKind::runScan, 1, "Wrong file type.", 0},
        {"sample file layout as run scan file", 3.1f, -1, -1, -1, SampleFileKind::runScan, 0, corrupted, 0},
        {"trailer expected", 3.1f, -1, -1, -1, SampleFileKind::trailer, 1, "Wrong file type.", 0},
        {"trailer not 632 bytes", 3.1f, -1, -1, -1, SampleFileKind::trailer, 3, corrupted, 0},
        {"sample file of any type", 3.1f, -1, -1, -1, SampleFileKind::anySample, 3, nullptr, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQCapFileInfo h = fullHeader();
        h.version = c.version;
        h.fileType = c.fileType;
        // A header below version 1.5 is written without an extended header.
        auto ext = c.version < kExtHeaderVersion ? std::vector<std::uint8_t>{}
                                                 : std::vector<std::uint8_t>{0x05, 0x01, 0, 0x65, 0x00, 0xFC};
        auto file = BuildSampleFile(h, scanLines(2), ext);
        // Rewrite the chosen fields and the checksum so only the intended check can fail.
        ZQCapFileInfo changed = ZQCapFileInfo::Decode(std::span<const std::uint8_t>(file).last<kSize>());
        if (c.offset >= 0)
            changed.extHeaderOffset = static_cast<std::uint32_t>(c.offset);
        if (c.length >= 0)
            changed.extHeaderLength = static_cast<std::uint32_t>(c.length);
        // Here -1 alone means as written, so the row for a negative count uses -2.
        if (c.lines != -1)
            changed.numLines = c.lines;
        auto rec = changed.Encode();
        std::copy(rec.begin(), rec.end(), file.end() - kSize);
        // Has to come after the changed header has been copied back, because the sum covers the
        // whole file except its last four bytes.
        CSampleChecksum sum;
        sum.Fold(std::span<const std::uint8_t>(file).first(file.size() - 4));
        os::storeLE32(os::writableBytesOf(file), file.size() - 4, sum.Value());

        // Line count and checksum checks stay on by default; only the expected kind of file
        // differs between the rows.
        SampleFileReadOptions options;
        options.kind = c.kind;
        SampleFileContents contents;
        CErrorCode error;
        bool ok = ParseSampleFile(file, options, contents, error, "x.rsd");
        if (!c.message) {
            EXPECT_TRUE(ok) << error.ComposeText();
            EXPECT_EQ(contents.extendedHeader.size(), c.extBytes);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(error.GetMessage(), c.message);
            // The name passed to ParseSampleFile is only a label for the error; the bytes come
            // from memory.
            EXPECT_EQ(error.GetFile(), "x.rsd");
        }
    }
}

TEST(SampleFileFormat, LineCountMismatchSaysWhatItCounted)
{
    ZQCapFileInfo h = fullHeader();
    h.version = 1.4f;
    auto file = BuildSampleFile(h, scanLines(1), {});
    file.insert(file.begin(), 20, 0); // one line more than the header says
    SampleFileContents c;
    CErrorCode error;
    SampleFileReadOptions o;
    // The added line could also upset the checksum, so that check is switched off to leave the
    // line count as the reason for the refusal.
    o.verifyChecksum = false;
    ASSERT_FALSE(ParseSampleFile(file, o, c, error));
    // The three numbers are the file size, 20 + 20 + 632 = 672, the header's line count of 1, and
    // the 632 bytes that do not belong to lines.
    EXPECT_EQ(error.GetExtra(), "Mismatched numbers on Read(): 672, 1, 632");
}

// The run-folder files as the writer leaves them: records of 12 + 20 x C bytes (run scan file)
// or the header alone (trailer), no extended header, and a checksum field that stays 0.
TEST(SampleFileFormat, RunFolderFilesReadWithTheirOwnLayout)
{
    const int caps = 3, lines = 4;
    // 12 + 60 = 72 bytes per record, so the four records below take 288.
    const std::size_t scanLength = 12 + 20 * caps;
    ZQCapFileInfo h = fullHeader();
    h.fileType = kFileTypeRunScan;
    h.numCapillaries = caps;
    h.numLines = lines;
    h.extHeaderOffset = 640; // the caller's record may say so; the run scan file holds none
    h.extHeaderLength = 6;
    // Verification is on by default, yet this 0 must not be reported as a wrong checksum for a run
    // scan or trailer file.
    h.checksum = 0;
    std::vector<std::uint8_t> runScan(scanLength * lines);
    for (std::size_t i = 0; i < runScan.size(); ++i)
        runScan[i] = static_cast<std::uint8_t>(i * 5 + 1);
    auto record = h.Encode();
    runScan.insert(runScan.end(), record.begin(), record.end());

    SampleFileReadOptions options; // the defaults: line count and checksum checked
    options.kind = SampleFileKind::runScan;
    SampleFileContents contents;
    CErrorCode error;
    ASSERT_TRUE(ParseSampleFile(runScan, options, contents, error, "~")) << error.ComposeText();
    EXPECT_EQ(contents.scanLineBytes, scanLength * lines);
    EXPECT_TRUE(contents.extendedHeader.empty());
    EXPECT_EQ(contents.header.numLines, lines);

    auto longer = runScan;
    longer.insert(longer.begin(), 1, 0);
    // The counted number is rounded down: 289 / 72 gives 4, equal to the header's count. The
    // leftover byte still has to make the file fail.
    ASSERT_FALSE(ParseSampleFile(longer, options, contents, error, "~"));
    EXPECT_EQ(error.GetMessage(), "The file is corrupted.");
    EXPECT_EQ(error.GetExtra(), "Mismatched numbers on Open(): 921, 4, 4"); // 1 + 4 x 72 + 632
    auto shorter = runScan;
    // Removes one whole record, so the size is regular, 3 x 72 + 632 = 848, and only the count of
    // 4 against 3 gives it away.
    shorter.erase(shorter.begin(), shorter.begin() + static_cast<std::ptrdiff_t>(scanLength));
    CErrorCode e2;
    ASSERT_FALSE(ParseSampleFile(shorter, options, contents, e2, "~"));
    EXPECT_EQ(e2.GetExtra(), "Mismatched numbers on Open(): 848, 4, 3");

    ZQCapFileInfo t = h;
    t.fileType = kFileTypeTrailer;
    auto trailerRecord = t.Encode();
    std::vector<std::uint8_t> trailer(trailerRecord.begin(), trailerRecord.end());
    // For this kind the file must be the header alone.
    options.kind = SampleFileKind::trailer;
    CErrorCode e3;
    ASSERT_TRUE(ParseSampleFile(trailer, options, contents, e3, "~.t")) << e3.ComposeText();
    EXPECT_EQ(contents.scanLineBytes, 0u);
    // The trailer reports lines that are stored elsewhere, so its count of 4 is accepted although
    // it holds no line itself.
    EXPECT_EQ(contents.header.numLines, lines);
}

TEST(SampleFileFormat, SmallestFilesAndFilesWithoutExtendedHeader)
{
    // 632 bytes: no scan lines and, below version 1.5, no extended header.
    ZQCapFileInfo h;
    h.version = 1.4f;
    auto file = BuildSampleFile(h, {}, {});
    ASSERT_EQ(file.size(), 632u);
    SampleFileContents c;
    CErrorCode error;
    EXPECT_TRUE(ParseSampleFile(file, {}, c, error)) << error.ComposeText();
    EXPECT_EQ(c.scanLineBytes, 0u);

    // Version 3.1 written without an extended header: it still points past the standard header,
    // offset 632 with length 0. An offset of 0 leaves no room for the standard header and is
    // refused, whatever the line count or checksum say.
    h.version = 3.1f;
    file = BuildSampleFile(h, scanLines(4), {});
    EXPECT_EQ(u32At(file, file.size() - kSize + kExtHeaderOffset), 632u);
    EXPECT_EQ(u32At(file, file.size() - kSize + kExtHeaderLength), 0u);
    ASSERT_TRUE(ParseSampleFile(file, {}, c, error)) << error.ComposeText();
    EXPECT_TRUE(c.extendedHeader.empty());
    EXPECT_EQ(c.scanLineBytes, 80u);
    // Only the offset is changed and the checksum is left as it was, which is why verification is
    // switched off below: the offset has to be what fails.
    os::storeLE32(os::writableBytesOf(file), file.size() - kSize + kExtHeaderOffset, 0);
    SampleFileReadOptions unchecked;
    unchecked.verifyChecksum = false;
    EXPECT_FALSE(ParseSampleFile(file, unchecked, c, error));
    EXPECT_EQ(error.GetMessage(), "The file is corrupted.");

    // Sizes below one header, up to one byte short of it. They must be refused before any field is
    // read from the end of the file.
    for (std::size_t n : {0u, 1u, 631u}) {
        std::vector<std::uint8_t> shortFile(n, 0);
        CErrorCode e;
        EXPECT_FALSE(ParseSampleFile(shortFile, {}, c, e));
        EXPECT_EQ(e.GetMessage(), "The file is corrupted.") << n;
    }
    // 19 bytes are not a whole 20 byte line; the builder reports that with an empty result and
    // writes no partial line.
    EXPECT_TRUE(BuildSampleFile(h, std::vector<std::uint8_t>(19), {}).empty());
}

TEST(SampleFileFormat, ExtendedHeaderLengthFromMapping)
{
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::uint32_t length;
    };
    // The length runs up to and including the 0xFC that ends the data: 5 in the second row, where
    // the zeros behind it are not counted. In the third row the 0xFC is the second byte of a two
    // byte text and therefore no end marker, so the result is 0. Empty input gives 0 as well.
    const Case cases[] = {
        {{0x05, 0x02, 'A', 0, 0x05, 0x01, 0, 0xFC}, 8},
        {{0x05, 0x02, 'A', 0, 0xFC, 0, 0, 0}, 5},
        {{0x05, 0x02, 'A', 0xFC, 0, 0, 0, 0}, 0},
        {{0xFF, 0xFD, 1, 2}, 2},
        {{0xFC}, 1},
        {{}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExtHeaderLengthFromMapping(c.bytes), c.length);
}

TEST(SampleFileFormat, ChecksumFoldsBlocksOfAnySize)
{
    auto file = BuildSampleFile(fullHeader(), scanLines(3), std::vector<std::uint8_t>{9, 9, 9});
    CSampleChecksum whole, pieces;
    std::span<const std::uint8_t> body = std::span<const std::uint8_t>(file).first(file.size() - 4);
    whole.Fold(body);
    // The cuts at 7 and 20 do not all fall on multiples of 4, so the object has to carry an
    // incomplete group of bytes from one Fold to the next.
    pieces.Fold(body.first(7));
    pieces.Fold(body.subspan(7, 13));
    pieces.Fold(body.subspan(20));
    EXPECT_EQ(whole.Value(), pieces.Value());
    // The stored checksum is the last four bytes of the file and is itself left out of the sum.
    EXPECT_EQ(whole.Value(), u32At(file, file.size() - 4));
    EXPECT_TRUE(VerifySampleChecksum(file));
}

TEST(SampleFileFormat, ReadingAMissingFileGivesTheFileError)
{
    testkit::TempRoot root;
    SampleFileContents c;
    CErrorCode error;
    // The failure is reported through the return value and the error, which names the path that
    // was asked for.
    EXPECT_FALSE(ReadSampleFile(root / "none.rsd", {}, c, error));
    EXPECT_EQ(error.GetMessage(), "The file could not be located.");
    EXPECT_EQ(error.GetFile(), (root / "none.rsd").string());
}

TEST(SampleFileFormat, MalformedExtendedHeaderIsCorrupted)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> ext;
        bool good;
    };
    // The bad rows each break one length or count. The list row states 0x40 where the good one has
    // 0x02, and the last row promises 0x30 = 48 value bytes with a single byte left. All of them
    // must be refused without reading past the data.
    const Case cases[] = {
        {"empty header", {0xFC}, true},
        {"list with its pair", {0x05, 0x02, 'L', 0, 0x01, 0x02, 0x05, 0x02, 'a', 0, 0x65, 0x00, 0xFC}, true},
        {"no end marker", {0x05, 0x02, 'A', 0, 0x65, 0x00}, false},
        {"list count larger than the data",
         {0x05, 0x02, 'L', 0, 0x01, 0x40, 0x05, 0x02, 'a', 0, 0x65, 0x00, 0xFC},
         false},
        {"nesting deeper than the data",
         {0x05, 0x02, 'L', 0, 0x01, 0x02, 0x05, 0x02, 'L', 0, 0x01, 0x02, 0xFC},
         false},
        {"value length past the header", {0x05, 0x02, 'A', 0, 0x65, 0x30, 0xFC}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = BuildSampleFile(fullHeader(), scanLines(1), c.ext);
        SampleFileContents contents;
        CErrorCode error;
        // Without checkExtendedHeader the bytes are returned as they are, so even a malformed
        // header reads successfully. A caller who goes through its items has to ask for the check.
        EXPECT_TRUE(ParseSampleFile(file, {}, contents, error)) << "unchecked by default";
        SampleFileReadOptions checked;
        checked.checkExtendedHeader = true;
        EXPECT_EQ(ParseSampleFile(file, checked, contents, error), c.good);
        if (!c.good) {
            EXPECT_EQ(error.GetMessage(), "The file is corrupted.");
        }
    }
}

TEST(SampleFileFormat, WriteReplacesTheFileWholeOrNotAtAll)
{
    testkit::TempRoot root;
    const auto path = root / "B02.rsd";
    CErrorCode error;
    const std::vector<std::uint8_t> ext = {0x05, 0x02, 'A', 0, 0x65, 0x00, 0xFC};
    ASSERT_TRUE(WriteSampleFile(path, fullHeader(), scanLines(5), ext, error)) << error.ComposeText();
    const std::string first = testkit::readFile(path);
    auto built = BuildSampleFile(fullHeader(), scanLines(5), ext);
    // The file on disk is byte for byte what BuildSampleFile returns for the same arguments.
    EXPECT_EQ(first, std::string(built.begin(), built.end()));

    // Lines that are not whole are refused and the old file stays.
    EXPECT_FALSE(WriteSampleFile(path, fullHeader(), std::vector<std::uint8_t>(21), ext, error));
    // 21 bytes are one line and one byte. The refusal must come before the existing file is
    // touched.
    EXPECT_EQ(error.GetMessage(), "Arguments to the function are out of range.");
    EXPECT_EQ(testkit::readFile(path), first);

    CErrorCode missing;
    EXPECT_FALSE(
        WriteSampleFile(root / "no such folder" / "x.rsd", fullHeader(), scanLines(1), ext, missing));
    EXPECT_TRUE(missing.IsError());
    // Writing does not create missing folders; the failure leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(root / "no such folder"));
    // After one good write and two failed ones the folder should hold B02.rsd and nothing else.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(root.path()))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}
