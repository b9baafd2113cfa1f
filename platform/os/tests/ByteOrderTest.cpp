// ByteOrderTest.cpp -- known byte patterns in both orders, at unaligned offsets, and floats.
#include "os/ByteOrder.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Checks fixed-width loads and stores, little- and big-endian, against bytes written out by hand.
// Loads read this pattern, whose 0xAA and 0xFF flank the counted bytes 01 to 08, so an access
// shifted by one place picks up a wrong value. Stores write into zeroed buffers that are compared
// whole. Floats and doubles go through a store and the matching load and are compared by their
// bits. The tests share nothing that changes, so their order does not matter.
constexpr std::array<std::byte, 10> kPattern{
    std::byte{0xAA}, std::byte{0x01}, std::byte{0x02}, std::byte{0x03}, std::byte{0x04},
    std::byte{0x05}, std::byte{0x06}, std::byte{0x07}, std::byte{0x08}, std::byte{0xFF}};

// Usable where a format's layout is fixed at compile time.
static_assert(os::loadBE16(kPattern, 1) == 0x0102);
// In little-endian order the first byte is the least significant, so 01 02 03 04 from offset 1
// gives 0x04030201.
static_assert(os::loadLE32(kPattern, 1) == 0x04030201u);

// Offset 1 is odd, so no width sits on its natural boundary relative to the start of the pattern.
// The 64-bit loads cover bytes 1 to 8 exactly.
TEST(ByteOrder, LoadsReadTheStatedOrderAtAnyOffset)
{
    const std::span<const std::byte> b(kPattern);
    EXPECT_EQ(os::loadLE16(b, 1), 0x0201);
    EXPECT_EQ(os::loadBE16(b, 1), 0x0102);
    EXPECT_EQ(os::loadLE32(b, 1), 0x04030201u);
    EXPECT_EQ(os::loadBE32(b, 1), 0x01020304u);
    EXPECT_EQ(os::loadLE64(b, 1), 0x0807060504030201ull);
    EXPECT_EQ(os::loadBE64(b, 1), 0x0102030405060708ull);
    // The top bit stays unsigned; signed fields are cast by the caller.
    EXPECT_EQ(os::loadLE16(b, 8), 0xFF08);
    // 0x08FF has its top bit clear, so the cast leaves it positive.
    EXPECT_EQ(static_cast<std::int16_t>(os::loadBE16(b, 8)), 0x08FF);
    // 0xFF08 is 65288 unsigned; as a 16-bit signed value that is 65288 - 65536 = -248.
    EXPECT_EQ(static_cast<std::int16_t>(os::loadLE16(b, 8)), -248);
}

TEST(ByteOrder, StoresWriteOnlyTheirOwnBytes)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*store)(std::span<std::byte>);
        // Held as int so the rows can be written as bare numbers; std::byte has no implicit
        // conversion from them.
        std::array<int, 10> expected;
    };
    const Case cases[] = {
        {"LE16",
         [](std::span<std::byte> b) { os::storeLE16(b, 3, 0xBEEF); },
         {0, 0, 0, 0xEF, 0xBE, 0, 0, 0, 0, 0}},
        {"BE16",
         [](std::span<std::byte> b) { os::storeBE16(b, 3, 0xBEEF); },
         {0, 0, 0, 0xBE, 0xEF, 0, 0, 0, 0, 0}},
        {"LE32",
         [](std::span<std::byte> b) { os::storeLE32(b, 1, 0xDEADBEEF); },
         {0, 0xEF, 0xBE, 0xAD, 0xDE, 0, 0, 0, 0, 0}},
        {"BE32",
         [](std::span<std::byte> b) { os::storeBE32(b, 1, 0xDEADBEEF); },
         {0, 0xDE, 0xAD, 0xBE, 0xEF, 0, 0, 0, 0, 0}},
        {"LE64",
         [](std::span<std::byte> b) { os::storeLE64(b, 2, 0x0102030405060708ull); },
         {0, 0, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"BE64",
         [](std::span<std::byte> b) { os::storeBE64(b, 2, 0x0102030405060708ull); },
         {0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        // 1.0f is 0x3F800000 and -2.0 is 0xC000000000000000 in IEEE 754.
        {"BEFloat",
         [](std::span<std::byte> b) { os::storeBEFloat(b, 0, 1.0f); },
         {0x3F, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"LEFloat",
         [](std::span<std::byte> b) { os::storeLEFloat(b, 6, 1.0f); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F}},
        {"BEDouble",
         [](std::span<std::byte> b) { os::storeBEDouble(b, 1, -2.0); },
         {0, 0xC0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"LEDouble",
         [](std::span<std::byte> b) { os::storeLEDouble(b, 1, -2.0); },
         {0, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zeroed afresh for each case, so bytes of an earlier store cannot pass for this one's.
        std::array<std::byte, 10> buffer{};
        c.store(buffer);
        // The whole buffer is compared, not just the stored field, so a nonzero byte written
        // outside it fails too.
        for (std::size_t i = 0; i < buffer.size(); ++i)
            EXPECT_EQ(std::to_integer<int>(buffer[i]), c.expected[i]) << "byte " << i;
    }
}

TEST(ByteOrder, FloatsRoundTripEveryClassOfValue)
{
    const float floats[] = {0.0f,
                            -0.0f,
                            1.5f,
                            -3.25e-30f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity()};
    // -1e-310 is smaller in magnitude than the least normal double, about 2.2e-308, so it covers
    // the subnormal range.
    const double doubles[] = {0.0,
                              -0.0,
                              6.02214076e23,
                              -1e-310,
                              std::numeric_limits<double>::max(),
                              -std::numeric_limits<double>::infinity()};
    // Nine bytes hold a double at offset 1 with nothing to spare: 1 + 8 = 9.
    std::array<std::byte, 9> b{};
    for (float f : floats) {
        os::storeLEFloat(b, 1, f);
        // Bits are compared because == treats 0.0 and -0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(os::loadLEFloat(b, 1)), std::bit_cast<std::uint32_t>(f));
        os::storeBEFloat(b, 1, f);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(os::loadBEFloat(b, 1)), std::bit_cast<std::uint32_t>(f));
    }
    for (double d : doubles) {
        os::storeLEDouble(b, 1, d);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(os::loadLEDouble(b, 1)), std::bit_cast<std::uint64_t>(d));
        os::storeBEDouble(b, 1, d);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(os::loadBEDouble(b, 1)), std::bit_cast<std::uint64_t>(d));
    }
    // NaN is kept out of the list above: this asks only that it is still a NaN, not that its bits
    // are the same.
    os::storeBEFloat(b, 0, std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(std::isnan(os::loadBEFloat(b, 0)));
}

TEST(ByteOrder, ViewsOfByteBuffersOfOtherTypes)
{
    const std::uint8_t raw[] = {0x12, 0x34};
    EXPECT_EQ(os::loadBE16(os::bytesOf(std::span(raw))), 0x1234);
    char text[2] = {};
    // The low byte 0x41, 'A', goes first and 0x42, 'B', second. The text has no terminator, hence
    // the explicit length when the string is built.
    os::storeLE16(os::writableBytesOf(std::span(text)), 0, 0x4241);
    EXPECT_EQ(std::string(text, 2), "AB");
}

#ifndef NDEBUG
// Compiled only without NDEBUG. The first load needs four bytes of three; the second needs bytes 2
// and 3, one past the end.
TEST(ByteOrderDeathTest, ReadingPastTheEndIsCaughtInDebugBuilds)
{
    const std::array<std::byte, 3> b{};
    EXPECT_DEATH((void)os::loadLE32(b, 0), "");
    EXPECT_DEATH((void)os::loadBE16(b, 2), "");
}
#endif

} // namespace
