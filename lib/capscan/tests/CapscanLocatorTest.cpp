// CapscanLocatorTest.cpp -- the single-stroke locator on generated strokes of the calibration geometry.
#include "capscan/ZQCapscan.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <testkit/TempRoot.h>

#include "PacketFixture.h"

namespace {
// 4950 pixels give banks of about 665 pixels and 650 pixels per missing bank, as the locator expects.
siminstrument::StrokeConfig calibrationConfig()
{
    siminstrument::StrokeConfig c = cleanConfig();
    c.pixels = 4950;
    c.maxJitter = 0;
    // Capillary bores with steep walls: the bank's signal edges are the outer capillaries' edges.
    c.profilePower = 4;
    c.capillaryWidth = 0.35;
    return c;
}
} // namespace

TEST(CapscanLocator, OneStrokeGivesTheCentresInForwardOrder)
{
    struct Case {
        const char* name;
        std::array<int, 6> installed;
        bool found;
    } cases[] = {{"all", {1, 1, 1, 1, 1, 1}, true},
                 {"first missing", {0, 1, 1, 1, 1, 1}, true},
                 {"last two missing", {1, 1, 1, 1, 0, 0}, true},
                 // The split into banks spreads them evenly between the outer edges: a slot left
                 // out in the middle makes the search fail (and must not run past the banks).
                 {"third missing", {1, 1, 0, 1, 1, 1}, false}};
    for (const Case& cs : cases) {
        siminstrument::StrokeConfig c = calibrationConfig();
        c.installed = cs.installed;
        siminstrument::StrokeGenerator g(c);
        for (char dir : {'F', 'R'}) {
            SCOPED_TRACE(testing::Message() << cs.name << " " << dir);
            const auto pkt = toPacket(g.make(dir, 0, 0));
            ZQCapLoc loc;
            const int r = ZQCapscan::CalCapLoc(pkt.get(), cs.installed.data(), &loc);
            EXPECT_EQ(r != 0, cs.found);
            if (!cs.found)
                continue;
            for (int i = 0; i < 96; ++i) {
                if (!cs.installed[i / 16]) {
                    EXPECT_EQ(loc.loc[i], 0);
                    continue;
                }
                EXPECT_NEAR(loc.loc[i] / 2, g.centre(i, dir), 1.5) << i;
                EXPECT_EQ(loc.loc[96 + i], loc.loc[i] + 1);
            }
        }
    }
}

TEST(CapscanLocator, LineReportListsEveryCentre)
{
    testkit::TempRoot root;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(root.path());
    siminstrument::StrokeGenerator g(calibrationConfig());
    const auto pkt = toPacket(g.make('F', 0, 0));
    ZQStroke stroke(*pkt, 6, 16, false);
    stroke.baselineSubtractn(50, 96);
    stroke.setBankWidth(665);
    ASSERT_NE(stroke.setupCapLocatns(50, 50), 0);
    ASSERT_EQ(stroke.numLines(), 2);
    ZQScanLine line;
    std::vector<std::uint16_t> px(100, 0);
    line.init(100, 1, 16, px.data());
    EXPECT_TRUE(line.report());
    const std::string text = testkit::readFile(root / "capLocatn.txt");
    std::filesystem::current_path(previous);
    std::string expected = "\n"; // one bank whose centres were never set
    for (int c = 0; c < 16; ++c)
        expected += "0\n";
    EXPECT_EQ(text, expected);
    // Each channel line alone also finds the centres.
    for (int i : {0, 40, 95})
        EXPECT_NEAR(stroke.getCapLocatn(1, i / 16, i % 16), g.centre(i, 'F'), 1.5) << i;
}

TEST(CapscanLocator, BadPacketsLeaveTheOutputAlone)
{
    siminstrument::StrokeGenerator g(calibrationConfig());
    const int all[6] = {1, 1, 1, 1, 1, 1};
    auto pkt = toPacket(g.make('F', 0, 0));
    ZQCapLoc loc;
    loc.loc[0] = 1234;
    pkt->bytes[74] = 'X';
    EXPECT_EQ(ZQCapscan::CalCapLoc(pkt.get(), all, &loc), 0);
    pkt->bytes[74] = 'F';
    capscan::put16(pkt->bytes + 30, 0);
    EXPECT_EQ(ZQCapscan::CalCapLoc(pkt.get(), all, &loc), 0);
    EXPECT_EQ(loc.loc[0], 1234);
}

TEST(CapscanLocator, DipsOnAStraightLineStayAndStrayOnesAreReplaced)
{
    // Pixels with dips every 40 pixels, one of them (dip 6) displaced by a deeper dark spot.
    std::vector<std::uint16_t> px(640, 1000);
    for (int k = 1; k < 16; ++k)
        px[40 * k] = 100;
    ZQCapBank bank;
    bank.init(16);
    bank.setBorders(0, 640);
    bank.setupDips(px.data(), static_cast<int>(px.size()));
    EXPECT_EQ(bank.regulateDips(), 0);
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(bank.getDipLocatn(k), 40 * (k + 1)) << k;
    px[280] = 1000;
    px[283] = 50;
    bank.setupDips(px.data(), static_cast<int>(px.size()));
    EXPECT_EQ(bank.getDipLocatn(6), 283);
    EXPECT_EQ(bank.regulateDips(), 0); // three pixels off a 40-pixel pitch is within a tenth
    px[283] = 1000;
    px[286] = 50;
    bank.setupDips(px.data(), static_cast<int>(px.size()));
    ASSERT_EQ(bank.getDipLocatn(6), 286);
    EXPECT_EQ(bank.regulateDips(), 1);
    EXPECT_NEAR(bank.getDipLocatn(6), 280, 1);
}

TEST(CapscanLocator, UndefinedNoiseSchemeIsRefusedNotTheProcessEnded)
{
    std::vector<std::uint16_t> px(2000, 100);
    for (std::size_t i = 0; i < px.size(); i += 7)
        px[i] = 300; // local maxima for the noise histogram
    ZQScanLine line;
    line.init(static_cast<int>(px.size()), 1, 16, px.data());
    line.setBankWidth(665);
    ASSERT_NE(line.setBackgroundNoiseLevel(1, 50), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(line.setBackgroundNoiseLevel(2, 50), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZQScanLine::setBackgroundNoiseLevel: scheme not defined\n");
}
