// SampleTraceTest.cpp -- ESD and RSD files built with the sample file library, read back.
#include <qcrun/Readers.h>

#include <sampleio/SampleFileFormat.h>
#include <xhdr/xhdr.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace qcrun;

namespace {

// Builds whole sample files in memory from three parts, reads them back and compares the result
// with the numbers put in. scanLines supplies the samples, headerWithDyes the standard header and
// extHeader the optional block with the called bases; BuildSampleFile joins them. readSample then
// runs the trace reader on the bytes, while sampleCalledBases takes the same bytes directly. The
// refusal test damages single bytes of a good file, so each failure has one cause.
std::vector<std::uint8_t> scanLines(int n)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 5; ++k) {
            const auto v = static_cast<std::uint32_t>(k == 0 ? 999 : (k * 100 + i) * (k == 3 ? -1 : 1));
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        }
    return out;
}

// `dyes` must hold at least four characters; only the first letter of each name differs, so "GATC"
// gives "Gdye", "Adye", "Tdye", "Cdye".
ZQCapFileInfo headerWithDyes(const char* dyes)
{
    ZQCapFileInfo h;
    for (int i = 0; i < 4; ++i) {
        h.baseOrder[i][0] = dyes[i];
        std::strcpy(&h.baseOrder[i][1], "dye");
    }
    return h;
}

// `basesCalled` is stored apart from the text and may disagree with it, which the tests use to set
// count against length.
std::vector<std::uint8_t> extHeader(const char* sequence, std::int16_t basesCalled)
{
    std::vector<std::uint8_t> buf(512);
    std::uint8_t* end = buf.data();
    EXPECT_TRUE(xhdr_init(buf.data(), buf.data() + buf.size()));
    EXPECT_GT(xhdr_put("BASES CALLED", buf.data(), buf.data() + buf.size(), XHDR_SHORT, 1, &basesCalled, end),
              0);
    EXPECT_GT(xhdr_put("SEQUENCE", buf.data(), buf.data() + buf.size(), XHDR_ASCII,
                       static_cast<std::uint32_t>(std::strlen(sequence) + 1), sequence, end),
              0);
    // The byte that `end` points at is kept, hence the + 1.
    buf.resize(static_cast<std::size_t>(end - buf.data()) + 1);
    return buf;
}

struct SampleResult {
    int status = 0;
    std::string lanes;
    std::vector<DataRow> rows;
    std::string err;
};

// `lanes` goes in as the caller's order and comes back as the one the reader settled on. Messages
// name a.esd for both kinds.
SampleResult readSample(const std::vector<std::uint8_t>& bytes, InputKind kind, std::string lanes = {})
{
    std::ostringstream err;
    SampleResult r;
    r.lanes = std::move(lanes);
    r.status = readSampleTrace(bytes, kind, {"qcrun", "a.esd", &err}, r.lanes, r.rows);
    r.err = err.str();
    return r;
}

} // namespace

TEST(SampleTrace, RowsTakeChannelsOneToFourAndLinesEndAtTheExtendedHeader)
{
    const auto file = BuildSampleFile(headerWithDyes("GATC"), scanLines(7), extHeader("ACGTAC", 4));
    ASSERT_FALSE(file.empty());
    for (const auto kind : {InputKind::esd, InputKind::rsd}) {
        const SampleResult r = readSample(file, kind);
        ASSERT_EQ(r.status, 0) << r.err;
        // Seven lines went in, so an eighth row would mean that extended-header bytes were taken
        // for samples.
        ASSERT_EQ(r.rows.size(), 7u);
        EXPECT_FLOAT_EQ(r.rows[6].v[0], 106);
        EXPECT_FLOAT_EQ(r.rows[6].v[1], 206);
        EXPECT_FLOAT_EQ(r.rows[6].v[2], -306);
        EXPECT_FLOAT_EQ(r.rows[6].v[3], 406);
        EXPECT_EQ(r.lanes, "GATC-");
        EXPECT_EQ(r.err, "");
    }
    // The stored bases are no more than the count says, and no more than the text holds.
    EXPECT_EQ(sampleCalledBases(file), "ACGT");
    EXPECT_EQ(sampleCalledBases(BuildSampleFile(headerWithDyes("GATC"), scanLines(2), extHeader("AC", 90))),
              "AC");
    EXPECT_EQ(sampleCalledBases(BuildSampleFile(headerWithDyes("GATC"), scanLines(2), extHeader("AC", 0))),
              "");
    EXPECT_EQ(sampleCalledBases(BuildSampleFile(headerWithDyes("GATC"), scanLines(2), {})), "");
}

TEST(SampleTrace, DyeNamesWithoutOneOfEachLetterGiveTheDefaultUnlessOneWasGiven)
{
    // Two A's and no T, so the letters give no usable order.
    const auto file = BuildSampleFile(headerWithDyes("AACG"), scanLines(3), {});
    SampleResult r = readSample(file, InputKind::esd);
    EXPECT_EQ(r.lanes, "ACTG-");
    EXPECT_EQ(r.err, "qcrun ESD file wo lane order; default is [ACTG-]\n");
    // The order passed in is kept, and no warning is written.
    r = readSample(file, InputKind::rsd, "TGCA-");
    EXPECT_EQ(r.lanes, "TGCA-");
    EXPECT_EQ(r.err, "");
}

TEST(SampleTrace, CountsAndOffsetsBeyondTheFileAreRefused)
{
    auto file = BuildSampleFile(headerWithDyes("ACGT"), scanLines(3), {});
    // The standard header is the last kSize bytes of the file, so field offsets count from here.
    const std::size_t record = file.size() - capfile::kSize;
    // An RSD line count that the file cannot hold.
    auto bigCount = file;
    bigCount[record + capfile::kNumLines] = 4;
    SampleResult r = readSample(bigCount, InputKind::rsd);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err, "qcrun: failed to read data from a.esd\n");
    // An extended-header offset past the file start falls back to the lines before the header.
    auto badOffset = file;
    badOffset[record + capfile::kExtHeaderOffset + 3] = 0x7f;
    r = readSample(badOffset, InputKind::esd);
    EXPECT_EQ(r.status, 0);
    // All three lines are still read; only the stored bases are lost with the offset.
    EXPECT_EQ(r.rows.size(), 3u);
    EXPECT_EQ(sampleCalledBases(badOffset), "");
    // Shorter than a standard header.
    file.resize(600);
    for (const auto kind : {InputKind::esd, InputKind::rsd}) {
        r = readSample(file, kind);
        EXPECT_NE(r.status, 0);
        EXPECT_EQ(r.err, "qcrun: failed to read data from a.esd\n");
    }
}
