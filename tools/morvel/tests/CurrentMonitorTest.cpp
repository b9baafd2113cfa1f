// CurrentMonitorTest.cpp -- current readouts from scan packets made here, the threshold and the
// SCL dialog's check through the landed parser.
#include <morvel/CurrentMonitor.h>

#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <vector>

using namespace morvel;

namespace {

// Checks the current readouts, the graph threshold and the SCL line check without any instrument.
// The helper makes a zeroed packet with little-endian words for the response code, the packet
// number and one count shared by all capillaries, and the tests alter single words where they need
// a difference.
std::vector<std::byte> packet(std::uint16_t code, std::uint16_t number, std::uint16_t counts)
{
    std::vector<std::byte> r(29024);
    os::storeLE16(r, 24, code);
    os::storeLE16(r, 60, number);
    for (int k = 0; k < kCapillaries; ++k)
        os::storeLE16(r, 89 + 2 * k, counts);
    return r;
}

} // namespace

TEST(CurrentMonitor, CountsBecomeMicroampsAndTheirTotal)
{
    auto r = ReadCurrents(packet(14, 417, 255));
    ASSERT_TRUE(r);
    for (const std::string& text : r->currents)
        EXPECT_EQ(text, "33.4");
    EXPECT_EQ(r->totalText, "3206.4"); // 96 times 33.4
    EXPECT_NEAR(r->total, 96 * 33.4, 0.01);
    EXPECT_EQ(r->packetText, "417");

    auto mixed = packet(14, 1, 0);
    os::storeLE16(mixed, 89 + 2 * 95, 10); // the last capillary
    // 10 counts at 33.4 per 255 make 1.31, shown with one decimal and padded to four characters.
    EXPECT_EQ(ReadCurrents(mixed)->currents[95], " 1.3");
    EXPECT_EQ(ReadCurrents(mixed)->currents[0], " 0.0");

    EXPECT_FALSE(ReadCurrents(packet(10, 1, 255))) << "not a scan data packet";
    // The last count fills bytes 279 and 280, so a packet of 280 bytes ends one byte too early.
    EXPECT_FALSE(ReadCurrents(std::vector<std::byte>(280))) << "too short for the counts";
}

TEST(CurrentMonitor, ThresholdAndOutputCurrent)
{
    EXPECT_EQ(ThresholdMaximum(70000), 65535) << "past the samples clips nothing, never wraps";
    EXPECT_EQ(ThresholdMaximum(65535), 65535);
    EXPECT_EQ(ThresholdMaximum(4095), 4095);
    EXPECT_EQ(CheckThreshold(-1), "Invalid Graphing Threshold -1");
    EXPECT_EQ(CheckThreshold(0), std::nullopt);
    EXPECT_EQ(OutputCurrentText(100), "100.0");
}

TEST(CurrentMonitor, SclLinesAreCheckedByTheParser)
{
    EXPECT_EQ(CheckSclLine("node scan"), std::nullopt);
    EXPECT_EQ(CheckSclLine("FOCUS HOME"), std::nullopt);
    const auto refused = CheckSclLine("frobnicate 12");
    ASSERT_TRUE(refused);
    // The refusal must hold more than the separator and the echoed line, which together are its
    // last 16 characters.
    EXPECT_GT(refused->size(), std::string(":  frobnicate 12").size());
    EXPECT_EQ(refused->substr(refused->size() - 16), ":  frobnicate 12");
}
