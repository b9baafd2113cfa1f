// CapDetectnTest.cpp -- centres from generated strokes, reverse ordering and the state file round trip.
#include "capscan/ZQCapDetectn.h"

#include <gtest/gtest.h>

#include <testkit/TempRoot.h>

#include "PacketFixture.h"

using siminstrument::StrokeGenerator;

namespace {

// Locates with fresh strokes; leaves the generator positioned after the succeeding reverse stroke.
void locate(ZQCapDetectn& det, StrokeGenerator& g)
{
    // Strokes alternate, starting with forward, so even k is a forward packet. A generator already
    // advanced by an odd number of strokes would break the check below.
    for (int k = 0; k < 40; ++k) {
        const auto pkt = toPacket(g.next());
        const int r = det.InitiateLoc(*pkt, kAll, 1);
        if (k % 2 == 0) {
            EXPECT_EQ(r, 0); // forward packets never succeed
        }
        if (r)
            return;
    }
    // FAIL returns only from this helper, which must therefore stay void; the calling test runs on
    // after the failure is recorded.
    FAIL() << "never located";
}

std::string stateOf(ZQCapDetectn& det, const testkit::TempRoot& root, const std::string& tag)
{
    const std::string s = (root / (tag + ".txt")).string(), f = (root / (tag + "F.gel")).string(),
                      r = (root / (tag + "R.gel")).string();
    // EXPECT rather than ASSERT, because the ASSERT macros cannot be used in a function that
    // returns a string.
    EXPECT_EQ(det.SaveCurrentState(s.c_str(), f.c_str(), r.c_str()), 1);
    return testkit::readFile(s) + "|" + testkit::readFile(f) + "|" + testkit::readFile(r);
}

} // namespace

TEST(CapDetectn, CentresOfBothDirectionsInForwardOrder)
{
    siminstrument::StrokeConfig c = cleanConfig();
    c.maxJitter = 0;
    StrokeGenerator g(c);
    ZQCapDetectn det;
    locate(det, g);
    for (char dir : {'F', 'R'}) {
        const auto pkt = toPacket(g.make(dir, 30, 0));
        ZQCapLoc loc;
        ASSERT_EQ(det.UpdateLoc(*pkt, &loc), 1);
        // Locations are indices into interleaved samples, two per pixel: a centre at pixel 1000
        // gives 2000 for the first channel and 2001 for the second, hence the halving and the even
        // check. Index i means the same capillary in both directions.
        for (int i = 0; i < 96; ++i) {
            SCOPED_TRACE(testing::Message() << dir << " " << i);
            EXPECT_NEAR(loc.loc[i] / 2, g.centre(i, dir), 1.0);
            EXPECT_EQ(loc.loc[96 + i], loc.loc[i] + 1);
            EXPECT_EQ(loc.loc[i] % 2, 0);
        }
    }
    int* none[2] = {nullptr, nullptr};
    EXPECT_EQ(det.ResetCapLoc(95, none), 0);
}

TEST(CapDetectn, StateFilesRoundTripAndMissingLocationFileKeepsStateCentres)
{
    testkit::TempRoot root;
    StrokeGenerator g(cleanConfig());
    ZQCapDetectn det;
    locate(det, g);
    const std::string saved = stateOf(det, root, "a");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(saved.rfind("Cap Locations of the forward stroke:\n", 0), 0u);
    EXPECT_NE(saved.find("6 = Max Number of banks\n16 = Capillaries per bank\n2 = Channels each direction\n"),
              std::string::npos);

    ZQCapDetectn back;
    const std::string s = (root / "a.txt").string(), f = (root / "aF.gel").string(),
                      r = (root / "aR.gel").string();
    ASSERT_EQ(back.LoadHistory(s.c_str(), f.c_str(), r.c_str()), 1);
    EXPECT_TRUE(back.isLocated(0) && back.isLocated(1));
    // Tag b goes to separate files, which leaves a.txt untouched for the load further down.
    EXPECT_EQ(stateOf(back, root, "b"), saved);
    // Both detectors get the same further stroke, to show that the reloaded one also carries on
    // like the first, beyond saving equal files.
    const auto pkt = toPacket(g.next());
    ZQCapLoc l1, l2;
    det.UpdateLoc(*pkt, &l1);
    back.UpdateLoc(*pkt, &l2);
    EXPECT_EQ(std::vector<int>(l1.loc, l1.loc + 192), std::vector<int>(l2.loc, l2.loc + 192));

    // Without location files the state file's own centres are used.
    ZQCapDetectn noGel;
    const std::string missing = (root / "none.gel").string();
    ASSERT_EQ(noGel.LoadHistory(s.c_str(), missing.c_str(), missing.c_str()), 1);
    // The comparison covers all three files, so the location files must come out the same although
    // none was read.
    EXPECT_EQ(stateOf(noGel, root, "c"), saved);
}

TEST(CapDetectn, DamagedStateFilesAreRefused)
{
    testkit::TempRoot root;
    StrokeGenerator g(cleanConfig());
    ZQCapDetectn det;
    locate(det, g);
    stateOf(det, root, "a");
    const std::string text = testkit::readFile(root / "a.txt");
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"half", text.substr(0, text.size() / 2)},
        {"no stacks", text.substr(0, text.find("Data profile"))},
        {"five banks",
         [&] {
             // If the wording of the state file changes, find returns npos and replace throws
             // out_of_range, so the case cannot quietly turn into a test of undamaged text.
             std::string t = text;
             t.replace(t.find("6 = Max"), 1, "5");
             return t;
         }()},
        {"kept 7",
         [&] {
             std::string t = text;
             t.replace(t.find("8 = Number of scan kept"), 1, "7");
             return t;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::writeFile(root / "bad.txt", c.text);
        ZQCapDetectn back;
        const std::string p = (root / "bad.txt").string();
        EXPECT_EQ(back.LoadHistory(p.c_str(), nullptr, nullptr), 0);
    }
    ZQCapDetectn back;
    EXPECT_EQ(back.LoadHistory((root / "absent.txt").string().c_str(), nullptr, nullptr), 0);
}
