// RunWriterTest.cpp -- writing the files of a run: sample files, run scan and trailer files, raw
// replay, bad packets, a second writer and one-file mode.
#include "SampleFileSet.h"

#include "HoldingChild.h"
#include "RunWriteReadFixture.h"
#include "ScanPacketMaker.h"
#include "SharedScanBuffer.h"
#include "TrailerFile.h"

#include <sampleio/SampleFileFormat.h>
#include <sampleio/Sampleio.h>

#include <os/ByteOrder.h>
#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <cstring>
#include <unistd.h>

namespace {

using runfixture::capFile;
using runfixture::kCaps;
using runfixture::runHeaders;
using runfixture::scan;
using sampleio::ZQSampleFileSet;

std::vector<std::uint8_t> bytesOf(const std::filesystem::path& p)
{
    // The file is read whole into memory, so offsets counted from its end, such as the 632 header
    // bytes, can be checked by plain indexing.
    const std::string s = testkit::readFile(p);
    return {s.begin(), s.end()};
}

// Reads four bytes as a little-endian number whatever the byte order of the machine running the
// tests. The caller must make sure that off + 4 lies inside b, which the tests do by asserting the
// size first.
std::uint32_t u32At(const std::vector<std::uint8_t>& b, std::size_t off)
{
    return os::loadLE32(os::bytesOf(b), off);
}

// The header fields and recomputed checksum of a file as the independent Python reader of the
// tests decodes them.
std::map<std::string, std::string> pythonReader(const std::filesystem::path& file)
{
    // The single quotes keep a script or file path that contains spaces as one shell argument.
    const std::string cmd =
        std::string("python3 '") + CORVEX_TEST_DATA + "/read_sample_header.py' '" + file.string() + "'";
    std::map<std::string, std::string> fields;
    FILE* pipe = popen(cmd.c_str(), "r");
    // An empty map means that the reader gave nothing. When python3 is not installed popen still
    // succeeds, because the shell starts, and the map is then empty for lack of output, so callers
    // check for an empty map before they look at a field.
    if (!pipe)
        return fields;
    char text[512];
    // A line of the reader's output has to fit in 511 characters with its newline; a longer one
    // would come back in two pieces and be taken for two fields.
    while (std::fgets(text, sizeof text, pipe)) {
        std::string s(text);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        // Only the first space separates name and value, so "sampleName Sample 1" gives the value
        // "Sample 1". A line with no space is stored under its whole text with an empty value.
        const auto space = s.find(' ');
        fields[s.substr(0, space)] = space == std::string::npos ? "" : s.substr(space + 1);
    }
    pclose(pipe);
    return fields;
}

TEST(RunWriter, RunFolderWhileWritingAndAfterClosing)
{
    testkit::TempRoot root;
    const auto folder = root / "Run001";
    ZQSampleFileSet set;
    auto headers = runHeaders();
    headers[5].capUsage = 0; // not in use: no file
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data())) << set.Error().ComposeText();
    EXPECT_TRUE(std::filesystem::exists(folder / "~"));
    EXPECT_TRUE(std::filesystem::exists(folder / "~.t"));

    const int kScans = 200;
    for (int n = 0; n < kScans; ++n)
        ASSERT_EQ(set.Write(scan(n, n % 2 ? 'R' : 'F'), 1, nullptr, 0, nullptr, nullptr), 1)
            << set.Error().ComposeText();
    EXPECT_EQ(set.LineCount(), static_cast<std::uint32_t>(kScans));

    // The trailer says how many lines exist.
    auto trailer = bytesOf(folder / "~.t");
    ASSERT_EQ(trailer.size(), capfile::kSize);
    // The span has a fixed extent of kSize, and building it from a shorter vector would be
    // undefined behaviour. That is why the size is asserted, not merely expected, just before.
    const ZQCapFileInfo t =
        ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(trailer.data(), capfile::kSize));
    EXPECT_EQ(t.numLines, kScans);
    EXPECT_EQ(t.fileType, kFileTypeTrailer);
    EXPECT_EQ(std::string(t.magic, 4), "ESD1");
    // Each scan takes a 12 byte prefix and 20 bytes per capillary: with 96 capillaries 12 + 1920 =
    // 1932 bytes, and 200 scans make 386400. The header is not counted while the run is open.
    EXPECT_EQ(set.GetTmpFileLength(), static_cast<std::uint64_t>(kScans) * (12 + 20 * kCaps));
    // Flush moves the lines waiting in the shared buffers into the files.
    ASSERT_EQ(set.Flush(), 1);
    // Exactly 200 x 20 = 4000 bytes: the flushed file holds scan lines alone, and its 632 byte
    // header follows when the run is closed.
    EXPECT_EQ(std::filesystem::file_size(capFile(folder, 95)), static_cast<std::uintmax_t>(kScans) * 20);

    ASSERT_EQ(set.Close(), 1);
    EXPECT_FALSE(std::filesystem::exists(folder / "~"));
    EXPECT_FALSE(std::filesystem::exists(folder / "~.t"));
    EXPECT_TRUE(std::filesystem::exists(folder / "A01.rsd"));
    EXPECT_TRUE(std::filesystem::exists(folder / "H12.rsd"));
    // The capillary switched off through capUsage must not leave a file behind, not even an empty
    // one.
    EXPECT_FALSE(std::filesystem::exists(capFile(folder, 5)));

    for (int i : {0, 1, 50, 95}) {
        SCOPED_TRACE(i);
        SampleFileContents contents;
        CErrorCode error;
        std::vector<std::uint8_t> lines;
        // The default options also verify the checksum and the line count, so a successful read
        // already shows that the header fits the lines in front of it.
        ASSERT_TRUE(ReadSampleFile(capFile(folder, i), SampleFileReadOptions{}, contents, error, &lines))
            << error.ComposeText();
        EXPECT_EQ(contents.header.numLines, kScans);
        EXPECT_EQ(contents.header.fileType, kFileTypeSample);
        EXPECT_EQ(contents.header.raw, 1);
        EXPECT_EQ(std::string(contents.header.sampleName), std::string("S").append(std::to_string(i)));
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(kScans) * 20);
        // Forward and reverse strokes give every capillary its own values.
        for (int n : {0, 1, 2, 199}) {
            // A line is five 32-bit values: the current, then four channels. For capillary 50 in
            // scan 2 they are 7000 + 45 = 7045, 502, 507, kNoValueInt and 0. The currents run
            // against the capillary order, so a mix-up of the two numberings shows up here.
            const std::size_t at = static_cast<std::size_t>(n) * 20;
            EXPECT_EQ(u32At(lines, at), 7000u + (95 - i)) << n;
            EXPECT_EQ(u32At(lines, at + 4), static_cast<std::uint32_t>(10 * i + n)) << n;
            EXPECT_EQ(u32At(lines, at + 8), static_cast<std::uint32_t>(10 * i + n + 5)) << n;
            EXPECT_EQ(u32At(lines, at + 12), kNoValueInt);
            EXPECT_EQ(u32At(lines, at + 16), 0u);
        }
    }
}

TEST(RunWriter, ABadPacketEndsTheRunAndEveryFileKeepsItsHeader)
{
    struct Case {
        // The packet maker is a plain function pointer, so the lambdas in the table cannot capture
        // anything, and a packet is built only when its case runs. The dataType is handed to Write
        // beside the packet; the good scans before it always use 1.
        const char* name;
        int good; // scans written before the bad packet
        int error;
        CPktcodec (*bad)();
        int dataType;
    };
    // The same wrong capillary count of 107 appears twice because its error depends on the moment:
    // as the first packet it gives 106, after two good scans it gives 107. The byte count row
    // states 57 + 192 + 383 = 632, where 383 is one less than the 2 x 192 = 384 used for such
    // packets in the raw file test.
    const Case cases[] = {
        {"capillary count of the first packet", 0, 106,
         [] {
             CPktcodec p = scan(0, 'F');
             p.NumOfCaps() = 107;
             return p;
         },
         1},
        {"capillary count changed", 2, 107,
         [] {
             CPktcodec p = scan(2, 'F');
             p.NumOfCaps() = 107;
             return p;
         },
         1},
        {"data type changed", 2, 110, [] { return scan(2, 'F'); }, 0},
        // A raw run converts its packets from the capillary locations or the values given.
        {"raw packet without locations or values", 0, 113,
         [] {
             CPktcodec p = scan(0, 'F');
             p.GetDataPacket()[CPktcodec::kMethodOffset] = std::byte{1};
             return p;
         },
         1},
        {"kind of data", 0, 114,
         [] {
             CPktcodec p = scan(0, 'F');
             p.GetDataPacket()[CPktcodec::kMethodOffset] = std::byte{5};
             return p;
         },
         1},
        {"data byte count", 2, 115,
         [] {
             CPktcodec p = scan(2, 'F');
             testpkt::put16(p.GetDataPacket(), 30, 57 + 192 + 383);
             return p;
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and a new writer for each case keep the error and the open files of one
        // case out of the next.
        testkit::TempRoot root;
        const auto folder = root / "Run002";
        ZQSampleFileSet set;
        auto headers = runHeaders();
        ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data()));
        for (int n = 0; n < c.good; ++n)
            ASSERT_EQ(set.Write(scan(n), 1, nullptr, 0, nullptr, nullptr), 1) << set.Error().ComposeText();
        EXPECT_EQ(set.Write(c.bad(), c.dataType, nullptr, 0, nullptr, nullptr), 0);
        EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(c.error));
        // The run's files are closed, nothing is deleted, and a good packet finds no run to go on.
        EXPECT_TRUE(std::filesystem::exists(folder / "~.t"));
        // The packet is valid in itself, so the 0 comes from the ended run. The error must still
        // be the one that ended it, so that a caller who looks late learns the real cause.
        EXPECT_EQ(set.Write(scan(c.good), 1, nullptr, 0, nullptr, nullptr), 0);
        EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(c.error));
        const auto runScan = bytesOf(folder / "~");
        // Nothing of the bad packet may reach the run scan file. After two good scans the size is
        // 2 x 1932 + 632 = 4496 bytes, and with none it is the 632 byte header alone.
        ASSERT_EQ(runScan.size(), static_cast<std::size_t>(c.good) * (12 + 20 * kCaps) + capfile::kSize);
        // Byte 616 of the header holds the line count, read here straight from the file without
        // going through the decoder under test.
        EXPECT_EQ(u32At(runScan, runScan.size() - capfile::kSize + 616), static_cast<std::uint32_t>(c.good));
        for (int i : {0, 95}) {
            SampleFileContents contents;
            CErrorCode error;
            if (c.error == 106) { // refused before the sample files are made
                EXPECT_FALSE(std::filesystem::exists(capFile(folder, i)));
                continue;
            }
            ASSERT_TRUE(ReadSampleFile(capFile(folder, i), SampleFileReadOptions{}, contents, error))
                << error.ComposeText();
            EXPECT_EQ(contents.header.numLines, c.good);
        }
        // Close removes the run's temporary files as after any run.
        set.Close();
        EXPECT_FALSE(std::filesystem::exists(folder / "~.t"));
        EXPECT_FALSE(std::filesystem::exists(folder / "~"));
    }
}

TEST(RunWriter, SecondWriterOfTheRunFailsAndTheFirstKeepsItsFiles)
{
    testkit::TempRoot root;
    const auto folder = root / "Run003";
    ZQSampleFileSet first, second;
    ASSERT_TRUE(first.OpenForWriting(folder, false, true, nullptr));
    // One scan is written first so that the run scan file has been started before the second
    // writer tries to open the same folder.
    ASSERT_EQ(first.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1);
    const auto runScanBefore = std::filesystem::file_size(folder / "~");
    // The second writer is refused at Open, before it empties the first one's run scan file.
    EXPECT_FALSE(second.OpenForWriting(folder, false, true, nullptr));
    EXPECT_EQ(second.Error().GetMessage(), CErrorCode::GetString(3005));
    EXPECT_EQ(std::filesystem::file_size(folder / "~"), runScanBefore);
    // A writer whose open was refused stays without a run: Write returns 0 and keeps reporting the
    // refusal.
    EXPECT_EQ(second.Write(scan(1, 'R'), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(second.Error().GetMessage(), CErrorCode::GetString(3005));

    // The first writer holds its sample files' shared buffers as well: another writer of them
    // gets 3005.
    sampleio::ZQSharedScanBuffer taken(96, 20);
    std::uint32_t sum = 0;
    CErrorCode takenError;
    EXPECT_FALSE(taken.AttachWriter(capFile(folder, 0), &sum, takenError));
    EXPECT_EQ(takenError.GetMessage(), CErrorCode::GetString(3005));
    // Neither failed attempt may disturb the owner, so its next scan still has to succeed.
    ASSERT_EQ(first.Write(scan(1, 'R'), 1, nullptr, 0, nullptr, nullptr), 1) << first.Error().ComposeText();
    first.Close();
    SampleFileContents contents;
    CErrorCode error;
    // H12.rsd is the file of capillary 0, the one whose buffer was asked for above. Reading it
    // with the checksum verified shows that the refused attach left no trace in it.
    EXPECT_TRUE(ReadSampleFile(folder / "H12.rsd", SampleFileReadOptions{}, contents, error))
        << error.ComposeText();
}

TEST(RunWriter, RawFileReplaysToTheSameSampleFiles)
{
    testkit::TempRoot root;
    ZQCapLoc loc;
    for (int i = 0; i < 96; ++i) {
        // Two tables of 96 locations, one apart from each other. The highest, 20 x 95 + 7 = 1907,
        // stays inside the 2000 raw values that each scan below carries.
        loc.loc[i] = static_cast<std::uint16_t>(20 * i + 6);
        loc.loc[96 + i] = static_cast<std::uint16_t>(20 * i + 7);
    }
    auto rawScan = [](int n, char direction) {
        testpkt::ScanPacket s;
        s.method = 1;
        s.direction = direction;
        s.currents.assign(96, static_cast<std::uint16_t>(n));
        s.raw.resize(2000);
        // The pattern changes with both position and scan, so a conversion from the wrong place or
        // the wrong packet gives other numbers. Position 200 of scan 3 is (7400 + 33) % 5000 =
        // 2433; the remainder also keeps the values within 16 bits.
        for (std::size_t k = 0; k < s.raw.size(); ++k)
            s.raw[k] = static_cast<std::uint16_t>((k * 37 + static_cast<std::size_t>(n) * 11) % 5000);
        return s.make();
    };
    auto headers = runHeaders();
    // Times and version come from the caller's records, so two runs can be compared byte by byte.
    for (auto& h : headers)
        h.version = 3.1f;
    {
        ZQSampleFileSet set;
        // Called before the run is opened, on this writer and on the replaying one alike.
        // Otherwise the start and stop times would differ between the runs and the byte comparison
        // could not hold.
        set.DoNotSetTimesAndVersionInSHDR();
        // The second argument is true here and false in the other runs; it makes the writer keep
        // the raw packets in "~.raw", which is still there after Close for the replay.
        ASSERT_TRUE(set.OpenForWriting(root / "Live", true, true, headers.data()));
        EXPECT_TRUE(std::filesystem::exists(root / "Live" / "~.raw"));
        for (int n = 0; n < 120; ++n)
            ASSERT_EQ(set.Write(rawScan(n, n % 2 ? 'R' : 'F'), 1, &loc, 2, nullptr, nullptr), 1)
                << set.Error().ComposeText();
        set.Close();
    }
    {
        // Two objects are used because one reads the raw file while the other writes the new run.
        ZQSampleFileSet replay, writer;
        writer.DoNotSetTimesAndVersionInSHDR();
        ASSERT_EQ(replay.OpenRawFile(root / "Live" / "~.raw", 0), 1) << replay.Error().ComposeText();
        ASSERT_TRUE(writer.OpenForWriting(root / "Replay", false, true, headers.data()));
        int packets = 0;
        for (;;) {
            CPktcodec pkt;
            int eof = 0;
            ASSERT_EQ(replay.ReadRawData(pkt, eof, 1), 1) << replay.Error().ComposeText();
            // The end of the file is not an error: ReadRawData still returns 1 and sets eof. The
            // test has to come before the write, since there is no packet to pass on at that
            // point.
            if (eof)
                break;
            // The locations and the value after them must equal those of the live run, because the
            // sample lines are computed from the raw data with them.
            ASSERT_EQ(writer.Write(pkt, 1, &loc, 2, nullptr, nullptr), 1) << writer.Error().ComposeText();
            ++packets;
        }
        EXPECT_EQ(packets, 120);
        writer.Close();
    }
    // Whole files are compared, header and checksum included, which works only after both writers
    // have been closed.
    for (int i : {0, 17, 95})
        EXPECT_EQ(testkit::readFile(capFile(root / "Live", i)),
                  testkit::readFile(capFile(root / "Replay", i)))
            << i;
    // The raw file's own header counts the packets.
    auto raw = bytesOf(root / "Live" / "~.raw");
    // Without this check a file shorter than the header would make the subtraction below wrap and
    // point outside the vector.
    ASSERT_GE(raw.size(), capfile::kSize);
    const auto h = ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(
        raw.data() + raw.size() - capfile::kSize, capfile::kSize));
    EXPECT_EQ(h.numLines, 120);
    // Unlike a sample file, the raw file keeps 0 in its checksum field.
    EXPECT_EQ(h.checksum, 0u);
}

TEST(RunWriter, ExtendedHeaderFromTheRunControlMapping)
{
    testkit::TempRoot root;
    // Ten bytes on purpose: not a multiple of 4, so the stored block has to be padded while the
    // recorded length stays 10.
    const std::vector<std::uint8_t> xh = {0x05, 0x04, 'K', 'E', 'Y', 0x00, 0x65, 0x01, 0x33, 0xFC};
    os::NamedMapping mapping;
    // The mapping has to be published before the run is written, and the object holding it lives
    // until the end of the test.
    ASSERT_TRUE(runfixture::publishExtendedHeader(mapping, xh));

    ZQSampleFileSet set;
    ASSERT_TRUE(set.OpenForWriting(root / "Run004", false, true, nullptr));
    ASSERT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1);
    set.Close();
    SampleFileContents contents;
    CErrorCode error;
    ASSERT_TRUE(ReadSampleFile(root / "Run004" / "A01.rsd", SampleFileReadOptions{}, contents, error))
        << error.ComposeText();
    EXPECT_EQ(contents.extendedHeader, xh);
    // The offset counts back from the end of the file: 10 bytes padded to 12, plus the 632 byte
    // header, give 644.
    EXPECT_EQ(contents.header.extHeaderOffset, 12u + 632u);
    const auto f = pythonReader(root / "Run004" / "A01.rsd");
    // Asserted before the lookups below, because at() throws when a field is missing.
    ASSERT_FALSE(f.empty()) << "python3 reader did not run";
    EXPECT_EQ(f.at("computedChecksum"), f.at("checksum"));
    EXPECT_EQ(f.at("extBytes"), "0504"
                                "4b455900"
                                "650133"
                                "fc");
    EXPECT_EQ(f.at("extLength"), "10");
    EXPECT_EQ(f.at("numLines"), "1");
    EXPECT_EQ(f.at("magic"), "ESD1");
    EXPECT_EQ(f.at("fileType"), "1");
    // The published header belongs to one file of the run only, so the neighbouring A02 must come
    // out with none.
    ASSERT_TRUE(ReadSampleFile(root / "Run004" / "A02.rsd", SampleFileReadOptions{}, contents, error));
    EXPECT_TRUE(contents.extendedHeader.empty());
}

TEST(RunWriter, OneFileModeWritesInChunks)
{
    testkit::TempRoot root;
    ZQSampleFileSet set;
    ZQCapFileInfo header;
    SetHeaderText(header.sampleName, "corrected");
    header.numLines = 99; // replaced
    const std::vector<std::uint8_t> xh = {0x05, 0x02, 'A', 0x00, 0x65, 0x00, 0xFC}; // 7 bytes
    ASSERT_EQ(set.Open(root / "One", 3, header, &xh), 1);

    const int kLines = 10000;
    std::vector<std::uint32_t> current(kLines), ch[4];
    for (int c = 0; c < 4; ++c)
        ch[c].resize(kLines);
    for (int k = 0; k < kLines; ++k) {
        current[static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(k);
        // Each channel gets its own range, 100000 to 109999 up to 400000 to 409999, so a value
        // read back tells both its channel and its line.
        for (int c = 0; c < 4; ++c)
            ch[c][static_cast<std::size_t>(k)] = static_cast<std::uint32_t>(100000 * (c + 1) + k);
    }
    const void* channels[4] = {ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
    ASSERT_EQ(set.Write(3, current.data(), channels, kLines), 1) << set.Error().ComposeText();
    // 3276 lines of 20 bytes are 65520 bytes, the most whole lines that fit in 65536. Three such
    // chunks hold 9828 lines and the last one the other 172.
    EXPECT_EQ(set.LastWriteChunks(), (std::vector<std::size_t>{3276, 3276, 3276, 172}));
    // The object was opened for capillary 3, so lines for capillary 4 are refused.
    EXPECT_EQ(set.Write(4, current.data(), channels, 1), 0);
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(106));
    // A scan packet is the wrong call here: 117, which ends the one-file run with its file
    // finished.
    EXPECT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(117));
    // Even the right call for the right capillary fails now, because error 117 has ended the run.
    EXPECT_EQ(set.Write(3, current.data(), channels, 1), 0);
    set.Close();

    // Capillary 3 in the well layout with the default extension.
    const auto path = ZQSampleFileSet::DefaultPath(root / "One", 3, kCaps, false);
    // Capillaries count backwards through the rows: 0 is H12, 1 is G12, 2 is F12 and 3 is E12.
    EXPECT_EQ(path.filename(), "E12.ESD");
    SampleFileContents contents;
    CErrorCode error;
    std::vector<std::uint8_t> lines;
    ASSERT_TRUE(ReadSampleFile(path, SampleFileReadOptions{}, contents, error, &lines))
        << error.ComposeText();
    EXPECT_EQ(contents.header.numLines, kLines);
    EXPECT_EQ(std::string(contents.header.sampleName), "corrected");
    // The length is the 7 bytes given, while the offset counts the padded block: 8 + 632 = 640.
    EXPECT_EQ(contents.header.extHeaderLength, 7u);
    EXPECT_EQ(contents.header.extHeaderOffset, 640u);
    EXPECT_EQ(contents.extendedHeader, xh);
    EXPECT_EQ(u32At(lines, 20 * 9999), 9999u);
    // The fourth channel starts 16 bytes into a line, and its last value is 400000 + 9999.
    EXPECT_EQ(u32At(lines, 20 * 9999 + 16), 409999u);
}

TEST(RunWriter, KeepTmpFileAndModes)
{
    testkit::TempRoot root;
    {
        // A mode other than reading or writing does nothing and succeeds.
        Sampleio facade;
        facade.SetDefaultFilePrefixes();
        // Mode 1 is writing. This run is opened first so that the call with mode 2 has an existing
        // folder it could wrongly replace.
        ASSERT_EQ(facade.Open((root / "Run004").c_str(), 1, 0, 0), 1);
        EXPECT_EQ(facade.Open((root / "X").c_str(), 2, 0, 1), 1);
        EXPECT_FALSE(std::filesystem::exists(root / "X"));
        // The run's folder too stays the one it was.
        EXPECT_EQ(facade.GetCapFilePath(95, 1, 1), (root / "Run004" / "A01.rsd").string());
    }
    ZQSampleFileSet set;

    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "yes"));
    ASSERT_TRUE(set.OpenForWriting(root / "Run005", false, true, nullptr));
    ASSERT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1);
    set.Close();
    // The setting spares the run scan file only; the trailer is removed by Close as in any run.
    EXPECT_TRUE(std::filesystem::exists(root / "Run005" / "~"));
    EXPECT_FALSE(std::filesystem::exists(root / "Run005" / "~.t"));
    // One scan and the header: 12 + 1920 + 632 = 2564 bytes.
    EXPECT_EQ(std::filesystem::file_size(root / "Run005" / "~"), 12u + 20u * kCaps + 632u);
}

TEST(RunWriter, RunScanFileKeepsTheLibrarysOwnFieldsWhenGivenHeaders)
{
    // The caller's record for the run scan file carries no kind tag, version or start time; the
    // library sets those itself in every file it writes.
    testkit::TempRoot root;
    // Close would otherwise delete the run scan file, which the second half of the test reads.
    ASSERT_TRUE(os::Registry::setString("HKLM\\SOFTWARE\\Vantorel\\Corvex", "KeepTmpFile", "Y"));
    const auto folder = root / "Run007";
    auto headers = runHeaders();
    // The record after those of the capillaries, at index kCaps, describes the run scan file. Its
    // raw field is set to 0 so that the 1 found later can only come from the library.
    headers[kCaps].raw = 0;
    headers[kCaps].numLines = 500; // a stale count must not reach the watchers
    ZQSampleFileSet set;
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data())) << set.Error().ComposeText();
    ASSERT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1) << set.Error().ComposeText();
    const auto trailer = bytesOf(folder / "~.t");
    ASSERT_EQ(trailer.size(), capfile::kSize);
    EXPECT_EQ(
        ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(trailer.data(), capfile::kSize))
            .numLines,
        1);
    set.Close();
    const auto bytes = bytesOf(folder / "~");
    ASSERT_EQ(bytes.size(), 12u + 20u * kCaps + 632u);
    const ZQCapFileInfo h = ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(
        bytes.data() + bytes.size() - capfile::kSize, capfile::kSize));
    EXPECT_EQ(std::string(h.magic, 4), "ESD1");
    EXPECT_EQ(h.raw, 1);
    EXPECT_FLOAT_EQ(h.version, 3.1f);
    EXPECT_NE(h.runStartTime, 0u);
    EXPECT_EQ(h.fileType, kFileTypeRunScan);
    EXPECT_EQ(h.numLines, 1);
    EXPECT_EQ(std::string(h.sampleName), "S96"); // the rest is the caller's
    EXPECT_GE(h.runStopTime, h.runStartTime);
    EXPECT_NE(h.runStopTime, 0u);
}

TEST(RunWriter, RawFileHeaderHasTheLibrarysOwnFields)
{
    // A raw file's header: a new header's defaults, the fields the library sets when it writes a
    // file (stop time included) and the packet count.
    testkit::TempRoot root;
    ZQSampleFileSet set;
    // Mode 1 opens a raw file for writing by itself, without a run folder, and mode 0 opens one
    // for reading.
    ASSERT_EQ(set.OpenRawFile(root / "one.raw", 1), 1) << set.Error().ComposeText();
    ASSERT_EQ(set.WriteRawData(scan(0, 'F')), 1) << set.Error().ComposeText();
    ASSERT_EQ(set.WriteRawData(scan(1, 'R')), 1) << set.Error().ComposeText();
    set.Close();
    const auto bytes = bytesOf(root / "one.raw");
    // A packet takes 89 + 57 + 192 + 384 - 57 = 665 bytes, so two of them and the header make
    // 1962.
    ASSERT_EQ(bytes.size(), 2 * (89u + 57u + 192u + 2u * 192u - 57u) + 632u);
    const ZQCapFileInfo h = ZQCapFileInfo::Decode(std::span<const std::uint8_t, capfile::kSize>(
        bytes.data() + bytes.size() - capfile::kSize, capfile::kSize));
    EXPECT_EQ(std::string(h.magic, 4), "ESD1");
    EXPECT_EQ(h.raw, 1);
    EXPECT_FLOAT_EQ(h.version, 3.1f);
    EXPECT_NE(h.runStartTime, 0u);
    EXPECT_GE(h.runStopTime, h.runStartTime);
    EXPECT_EQ(h.numLines, 2);
    EXPECT_EQ(h.fileType, kFileTypeRunScan);
    EXPECT_EQ(h.capUsage, kCapInUse);
    EXPECT_EQ(h.checksum, 0u);

    // A bad mode is error 108 and leaves a raw file being written alone; opening another one
    // finishes it with its header.
    ASSERT_EQ(set.OpenRawFile(root / "two.raw", 1), 1);
    ASSERT_EQ(set.WriteRawData(scan(0, 'F')), 1);
    EXPECT_EQ(set.OpenRawFile(root / "three.raw", 2), 0);
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(108));
    ASSERT_EQ(set.WriteRawData(scan(1, 'F')), 1) << set.Error().ComposeText();
    ASSERT_EQ(set.OpenRawFile(root / "one.raw", 0), 1) << set.Error().ComposeText();
    // Both packets are present, the one before and the one after the refused open, followed by the
    // header: 1330 + 632 = 1962 bytes.
    EXPECT_EQ(std::filesystem::file_size(root / "two.raw"), 2 * 665u + 632u);
    set.Close();
}

TEST(RunWriter, IndexPositionComesFromTheMapping)
{
    testkit::TempRoot root;
    ZQSampleFileSet set;
    // Starts at a value that is not a valid position, so the last check fails if the callback is
    // never called.
    int position = -1;
    set.SetIndexPositionSource(4, [&](int p) { position = p; });
    // The mapping does not exist yet, so the open fails with 3000, and the error carries the
    // mapping's name in place of a file.
    EXPECT_FALSE(set.OpenForWriting(root / "Run006", false, true, nullptr));
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(3000));
    EXPECT_EQ(set.Error().GetFile(), "Corvex Tavik Index Position");
    os::NamedMapping m;
    ASSERT_TRUE(m.create("Corvex Tavik Index Position", 4));
    std::int32_t value = 7;
    std::memcpy(m.data(), &value, 4);
    // The mapping is there now but holds 7, which is refused as a value with error 102; the 2
    // stored afterwards is accepted.
    EXPECT_FALSE(set.OpenForWriting(root / "Run006", false, true, nullptr));
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(102));
    value = 2;
    std::memcpy(m.data(), &value, 4);
    // The same object is opened a third time, so a refused open must leave it usable.
    EXPECT_TRUE(set.OpenForWriting(root / "Run006", false, true, nullptr));
    EXPECT_EQ(position, 2);
}

TEST(RunWriter, AFileThatCannotBeCreatedFinishesTheOthersWithTheirHeaders)
{
    testkit::TempRoot root;
    const auto folder = root / "Run007";
    std::filesystem::create_directories(folder / "C12.rsd"); // capillary 5's name, taken by a folder
    ZQSampleFileSet set;
    auto headers = runHeaders();
    // Opening succeeds in spite of the blocked name, because the sample files are made only when
    // the first packet arrives.
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, headers.data()));
    EXPECT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(5));
    // The run stops; the files made before the failure are complete sample files.
    EXPECT_EQ(set.Write(scan(1, 'R'), 1, nullptr, 0, nullptr, nullptr), 0);
    // Files are made in capillary order, so 0 to 4 exist when 5 fails, and 6 was never reached.
    for (int i = 0; i < 5; ++i) {
        SampleFileContents contents;
        CErrorCode error;
        ASSERT_TRUE(ReadSampleFile(capFile(folder, i), SampleFileReadOptions{}, contents, error))
            << error.ComposeText();
        // The scan that hit the failure is not counted, so these are complete files with no lines.
        EXPECT_EQ(contents.header.numLines, 0);
        EXPECT_EQ(std::string(contents.header.sampleName), std::string("S").append(std::to_string(i)));
    }
    EXPECT_FALSE(std::filesystem::exists(capFile(folder, 6)));
    set.Close();
}

TEST(RunWriter, AWriterKilledLeavesNoLasting3005)
{
    testkit::TempRoot root;
    const auto folder = root / "Run008";
    testhold::HoldingChild child;
    char got = 0;
    ASSERT_NO_FATAL_FAILURE(child.start(
        [&] {
            // Being static, the writer still holds the run after the function has returned and
            // until the child is killed.
            static ZQSampleFileSet writer; // dies with the process, never closed
            return writer.OpenForWriting(folder, false, true, nullptr) &&
                   writer.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr) == 1;
        },
        got));
    // The child answers 'y' when its function returned true, so the run was really open and had
    // one scan written before the kill.
    EXPECT_EQ(got, 'y');
    child.kill();

    ZQSampleFileSet later;
    // Opens the very folder that the dead process left unfinished. Error 3005 here would mean that
    // the claim on a run can outlive its owner.
    ASSERT_TRUE(later.OpenForWriting(folder, false, true, nullptr));
    EXPECT_EQ(later.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1) << later.Error().ComposeText();
    later.Close();
    SampleFileContents contents;
    CErrorCode error;
    // With the line count and checksum verified by default, this also shows that nothing from the
    // killed writer's scan is mixed into the new file.
    EXPECT_TRUE(ReadSampleFile(folder / "A01.rsd", SampleFileReadOptions{}, contents, error))
        << error.ComposeText();
}

TEST(RunWriter, WatchersReadTheTrailerUnderItsMutex)
{
    testkit::TempRoot root;
    const auto folder = root / "Run009";
    ZQSampleFileSet set;
    ASSERT_TRUE(set.OpenForWriting(folder, false, true, nullptr));
    ASSERT_EQ(set.Write(scan(0, 'F'), 1, nullptr, 0, nullptr, nullptr), 1);
    ASSERT_EQ(set.Write(scan(1, 'R'), 1, nullptr, 0, nullptr, nullptr), 1);
    ZQCapFileInfo header;
    CErrorCode error;
    ASSERT_TRUE(sampleio::ReadTrailerFile(folder, header, error)) << error.ComposeText();
    // The count is current after each scan, while the run is still open and without a Flush.
    EXPECT_EQ(header.numLines, 2);
    EXPECT_EQ(header.fileType, kFileTypeTrailer);

    // Another process holding the mutex past the time limit: 3006, for writer and reader alike.
    testhold::HoldingChild child;
    char got = 0;
    ASSERT_NO_FATAL_FAILURE(child.start(
        [] {
            // Static for the same reason as the writer in the test above: a local object would be
            // gone when the function returns, while the mutex has to stay held.
            static os::NamedMutex m;
            // The mutex carries the folder's name in lower case, "run009" for Run009. Waiting with
            // 0 takes it at once or fails, so 'y' proves that the child owns it.
            return m.create("run009") && m.wait(0) == os::WaitStatus::Signaled;
        },
        got));
    ASSERT_EQ(got, 'y');
    CErrorCode timeout;
    EXPECT_FALSE(sampleio::ReadTrailerFile(folder, header, timeout));
    EXPECT_EQ(timeout.GetMessage(), CErrorCode::GetString(3006));
    // This failure differs from a bad packet: it refuses one scan but does not end the run, as the
    // successful write after the kill shows.
    EXPECT_EQ(set.Write(scan(2, 'F'), 1, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(set.Error().GetMessage(), CErrorCode::GetString(3006));
    child.kill();
    // The holder died: the next scan takes the mutex over and the run goes on.
    EXPECT_EQ(set.Write(scan(3, 'R'), 1, nullptr, 0, nullptr, nullptr), 1) << set.Error().ComposeText();

    set.Close();
    CErrorCode gone;
    EXPECT_FALSE(sampleio::ReadTrailerFile(folder, header, gone));
    // A watcher can tell a run that has been closed from a real failure by this particular error.
    EXPECT_TRUE(gone.TrailerFileNotFound());
}

} // namespace
