// ScanDataHandlerTest.cpp -- scan packets into scan records; raw packets into normal ones.
#include "ScanDataHandler.h"

#include "ScanPacketMaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace {

using sampleio::ValueKind;
using sampleio::ZQScanDataHandler;

constexpr int kCaps = 96;

std::uint32_t u32(std::span<const std::byte> b, std::size_t off)
{
    return os::loadLE32(b, off);
}

// Value of capillary i, slot s (0 current, 1..4 channels) in record r.
std::uint32_t slot(std::span<const std::byte> records, int r, int i, int s)
{
    return u32(records, r * ZQScanDataHandler::ScanLength(kCaps) + 12 + 20 * i + 4 * s);
}

// A normal packet whose channel c value of the k-th delivered capillary is 1000 c + k (+ base).
testpkt::ScanPacket normal(char direction, int channels, int packetChannels, int base = 0)
{
    testpkt::ScanPacket s;
    s.direction = direction;
    s.channels = static_cast<std::uint8_t>(channels);
    s.packetChannels = static_cast<std::uint8_t>(packetChannels);
    s.currents.resize(96);
    for (int k = 0; k < 96; ++k)
        s.currents[k] = static_cast<std::uint16_t>(500 + k);
    s.raw.resize(static_cast<std::size_t>(96 * packetChannels));
    for (int k = 0; k < 96; ++k)
        for (int c = 0; c < packetChannels; ++c)
            s.raw[k * packetChannels + c] = static_cast<std::uint16_t>(base + 1000 * c + k);
    return s;
}

TEST(ScanDataHandler, TwoChannelScansInBothDirections)
{
    ZQScanDataHandler h(ValueKind::Integer, false);
    std::vector<bool> inUse(kCaps, true);
    inUse[7] = false;
    CErrorCode error;
    for (char dir : {'F', 'R'}) {
        SCOPED_TRACE(dir);
        testpkt::ScanPacket s = normal(dir, 2, 2);
        s.lines = 2;
        CPktcodec pkt = s.make();
        ASSERT_TRUE(h.ConvertPacket(pkt, 10, inUse, error));
        auto rec = h.ScanRecords();
        ASSERT_EQ(rec.size(), 2 * ZQScanDataHandler::ScanLength(kCaps));
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(u32(rec, r * ZQScanDataHandler::ScanLength(kCaps)), 11u + r);
            EXPECT_EQ(std::to_integer<int>(rec[r * ZQScanDataHandler::ScanLength(kCaps) + 8]), 2);
        }
        // The current of capillary i is data value C - 1 - i.
        EXPECT_EQ(slot(rec, 0, 0, 0), 595u);
        EXPECT_EQ(slot(rec, 1, 95, 0), 500u);
        // Each capillary takes the values at its own index; a reverse stroke comes in reverse
        // order and is inverted first.
        const int k0 = dir == 'F' ? 0 : 95;
        EXPECT_EQ(slot(rec, 0, 0, 1), static_cast<std::uint32_t>(k0));
        EXPECT_EQ(slot(rec, 0, 0, 2), static_cast<std::uint32_t>(1000 + k0));
        EXPECT_EQ(slot(rec, 1, 0, 2), static_cast<std::uint32_t>(1000 + k0)); // same arrays per line
        EXPECT_EQ(slot(rec, 0, 8, 1), static_cast<std::uint32_t>(dir == 'F' ? 8 : 87));
        // Slot 3 holds the marker, slot 4 stays 0, the unused capillary is all zero.
        EXPECT_EQ(slot(rec, 0, 0, 3), ZQScanDataHandler::kIntegerNoValue);
        EXPECT_EQ(slot(rec, 0, 0, 4), 0u);
        for (int s2 = 0; s2 < 5; ++s2)
            EXPECT_EQ(slot(rec, 0, 7, s2), 0u);
    }
}

TEST(ScanDataHandler, FourChannelScanInTwoPacketsAndCurrentOff)
{
    ZQScanDataHandler h(ValueKind::Float, false);
    std::vector<bool> inUse(kCaps, true);
    CErrorCode error;
    testpkt::ScanPacket first = normal('F', 4, 2);
    first.current = 0;
    testpkt::ScanPacket second = normal('R', 4, 2, 100);
    CPktcodec p1 = first.make(), p2 = second.make();
    ASSERT_TRUE(h.ConvertPacket(p1, 0, inUse, error));
    ASSERT_TRUE(h.ConvertPacket(p2, 0, inUse, error));
    auto rec = h.ScanRecords();
    auto asFloat = [](std::uint32_t bits) {
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    };
    // Each packet sets the current: the second (collected) one's reading is the one kept.
    EXPECT_EQ(asFloat(slot(rec, 0, 0, 0)), 595.0f);
    EXPECT_EQ(asFloat(slot(rec, 0, 3, 0)), 592.0f);
    EXPECT_EQ(asFloat(slot(rec, 0, 3, 1)), 3.0f);
    EXPECT_EQ(asFloat(slot(rec, 0, 3, 2)), 1003.0f);
    EXPECT_EQ(asFloat(slot(rec, 0, 3, 3)), 192.0f); // 100 + 92: reversed stroke, inverted
    EXPECT_EQ(asFloat(slot(rec, 0, 3, 4)), 1192.0f);

    // A second half with no first half is refused rather than written into nothing.
    ZQScanDataHandler fresh(ValueKind::Integer, false);
    CPktcodec lone = second.make();
    EXPECT_FALSE(fresh.ConvertPacket(lone, 0, inUse, error));
    EXPECT_EQ(error.GetMessage(), CErrorCode::GetString(112));
}

TEST(ScanDataHandler, RawPacketWithValuesOrLocationsBecomesNormal)
{
    ZQScanDataHandler h(ValueKind::Integer, false);
    std::vector<bool> inUse(kCaps, true);
    CErrorCode error;
    // Raw packet: 2000 pixels of two channels, intensity of index k = k % 4000.
    testpkt::ScanPacket raw;
    raw.method = 1;
    raw.lines = 3;
    raw.raw.resize(4000);
    for (std::size_t k = 0; k < raw.raw.size(); ++k)
        raw.raw[k] = static_cast<std::uint16_t>(k);
    std::uint32_t first[96], other[96];
    for (int i = 0; i < 96; ++i) {
        first[i] = 0x10000u + static_cast<std::uint32_t>(i); // high bits dropped
        other[i] = 300u + static_cast<std::uint32_t>(i);
    }
    for (char dir : {'F', 'R'}) {
        SCOPED_TRACE(dir);
        raw.direction = dir;
        CPktcodec pkt = raw.make();
        EXPECT_EQ(pkt.CollectType(), 0);
        CErrorCode missing;
        CPktcodec copy = pkt;
        EXPECT_FALSE(h.ConvertRaw(copy, nullptr, 2, first, nullptr, inUse, missing));
        EXPECT_EQ(missing.GetMessage(), CErrorCode::GetString(113));

        ASSERT_TRUE(h.ConvertRaw(pkt, nullptr, 2, first, other, inUse, error));
        EXPECT_EQ(pkt.CollectType(), 1);
        EXPECT_EQ(pkt.NumOfLines(), 1);
        // Converted and then inverted again by the handler: forward order either way.
        ASSERT_TRUE(h.ConvertPacket(pkt, 0, inUse, error));
        auto rec = h.ScanRecords();
        EXPECT_EQ(slot(rec, 0, 5, 1), 5u);
        EXPECT_EQ(slot(rec, 0, 5, 2), 305u);
        EXPECT_EQ(slot(rec, 0, 90, 2), 390u);
    }

    // With locations: mean of the samples at centre - 2w .. centre + 2w, step 2.
    ZQCapLoc loc;
    for (int i = 0; i < 96; ++i) {
        loc.loc[i] = static_cast<std::uint16_t>(40 * i + 10);
        loc.loc[96 + i] = static_cast<std::uint16_t>(40 * i + 11);
    }
    loc.loc[0] = 1; // near the start: only samples 1 and 3 exist (w = 1)
    loc.loc[96 + 95] = 60000; // beyond the packet: no samples, value 0
    raw.direction = 'F';
    CPktcodec pkt = raw.make();
    ASSERT_TRUE(h.ConvertRaw(pkt, &loc, 1, nullptr, nullptr, inUse, error));
    ASSERT_TRUE(h.ConvertPacket(pkt, 0, inUse, error));
    auto rec = h.ScanRecords();
    EXPECT_EQ(slot(rec, 0, 0, 1), 2u); // (1 + 3) / 2
    EXPECT_EQ(slot(rec, 0, 3, 1), 130u); // (128 + 130 + 132) / 3
    EXPECT_EQ(slot(rec, 0, 3, 2), 131u);
    EXPECT_EQ(slot(rec, 0, 95, 2), 0u);

    // A half width wider than the packet averages every sample of the same parity in it, at the
    // cost of the samples it holds rather than of the width asked for.
    loc.loc[0] = 10;
    loc.loc[96] = 11;
    CPktcodec wide = raw.make();
    ASSERT_TRUE(h.ConvertRaw(wide, &loc, std::numeric_limits<int>::max(), nullptr, nullptr, inUse, error));
    ASSERT_TRUE(h.ConvertPacket(wide, 0, inUse, error));
    rec = h.ScanRecords();
    EXPECT_EQ(slot(rec, 0, 0, 1), 1999u); // mean of 0, 2, ..., 3998
    EXPECT_EQ(slot(rec, 0, 0, 2), 2000u); // mean of 1, 3, ..., 3999
}

TEST(ScanDataHandler, ValueCopyAndInterleave)
{
    ZQScanDataHandler ints(ValueKind::Integer, false), floats(ValueKind::Float, true);
    const std::uint32_t bits = 0x0001ABCD;
    EXPECT_EQ(ints.CopyValue(reinterpret_cast<const std::byte*>(&bits)), 0xABCD);
    for (auto [in, out] : {std::pair{12.9f, 12}, {-3.0f, 0}, {1e9f, 65535}}) {
        EXPECT_EQ(floats.CopyValue(reinterpret_cast<const std::byte*>(&in)), out);
    }
    EXPECT_EQ(ints.RawFlag(), 1);
    EXPECT_EQ(floats.RawFlag(), 0);

    std::uint32_t a[5][3];
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 3; ++k)
            a[i][k] = static_cast<std::uint32_t>(10 * k + i);
    const std::byte* arrays[5];
    for (int i = 0; i < 5; ++i)
        arrays[i] = reinterpret_cast<const std::byte*>(a[i]);
    std::uint32_t lines[15];
    ZQScanDataHandler::Interleave(arrays, reinterpret_cast<std::byte*>(lines), 3);
    for (int n = 0; n < 15; ++n)
        EXPECT_EQ(lines[n], static_cast<std::uint32_t>(10 * (n / 5) + n % 5));
}

} // namespace
