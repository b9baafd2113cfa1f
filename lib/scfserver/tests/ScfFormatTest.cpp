// ScfFormatTest.cpp -- the checked reader on damaged files: each gives its error, none crashes.
#include "ScfFormat.h"

#include <gtest/gtest.h>
#include <os/ByteOrder.h>

namespace {

using scfserver::ScfContent;

// Encodes a small valid file, then damages a copy in one way at a time and expects the reader to
// refuse it with a text. The file is 1000 bytes long: 32 bytes of samples from 940, 24 of bases
// from 972 and 4 of comments from 996.
std::vector<std::uint8_t> sample()
{
    ScfContent c;
    c.sampleBytes = 2;
    c.numSamples = 4;
    for (auto& ch : c.channels)
        ch = {1, 2, 3, 4};
    c.numBases = 2;
    c.bases.resize(2);
    c.bases[0].base = 'A';
    c.bases[1].base = 'C';
    c.comments = "X=1\n";
    return scfserver::encodeScf(c);
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    os::storeBE32(os::writableBytesOf(b), at, v);
}

TEST(ScfFormatTest, DamagedFilesGiveTheirError)
{
    struct Case {
        const char* name;
        std::size_t field;
        std::uint32_t value;
        const char* error;
    };
    // Several values would wrap in 32-bit arithmetic: 0x40000000 samples of 8 bytes each come to 0
    // modulo 2^32, so the bounds check must work in a wider type.
    const Case cases[] = {
        {"bad magic", 0, 0x2E534346, "not an SCF file"},
        {"samples beyond the end", 4, 0x40000000, "samples at offset"},
        {"samples offset beyond the end", 8, 0xFFFFFFF0, "samples at offset"},
        {"bases beyond the end", 12, 1000, "bases at offset"},
        {"bases offset beyond the end", 24, 0xFFFFFFFF, "bases at offset"},
        {"comments beyond the end", 28, 0xFFFFFFFF, "comments"},
        {"comments offset beyond the end", 32, 5000, "comments"},
        {"sample size 3", 40, 3, "sample_size 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = sample();
        put32(bytes, c.field, c.value);
        ScfContent out;
        // A marker that shows whether a failed read has changed the output.
        out.comments = "untouched";
        std::string error;
        EXPECT_FALSE(scfserver::decodeScf(bytes, &out, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(out.comments, "untouched");
    }
}

TEST(ScfFormatTest, TruncatedFiles)
{
    // The cuts give an empty file, one byte short of a header, a header alone, an end inside the
    // samples, and a last comment byte missing.
    std::vector<std::uint8_t> bytes = sample();
    for (std::size_t keep :
         {std::size_t(0), std::size_t(127), std::size_t(128), std::size_t(960), bytes.size() - 1}) {
        SCOPED_TRACE(keep);
        ScfContent out;
        std::string error;
        EXPECT_FALSE(scfserver::decodeScf(std::span(bytes.data(), keep), &out, &error));
        EXPECT_FALSE(error.empty());
    }
    // The uncut file must decode, which proves that the failures above come from the cuts alone.
    ScfContent out;
    std::string error;
    ASSERT_TRUE(scfserver::decodeScf(bytes, &out, &error)) << error;
    EXPECT_EQ(out.channels[3], (std::vector<std::uint16_t>{1, 2, 3, 4}));
    EXPECT_EQ(out.comments, "X=1\n");
}

} // namespace
