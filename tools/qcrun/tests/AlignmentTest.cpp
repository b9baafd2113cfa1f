// AlignmentTest.cpp -- the tries of the alignment, and where it lies in both texts checked against
// EMBOSS water with the same scores.
#include <qcrun/Alignment.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qcrun;

namespace {

std::string randomBases(std::size_t n, unsigned seed)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += "ACGT"[(seed >> 16) & 3];
    }
    return s;
}

} // namespace

TEST(Alignment, ALongReadOverAShortStretchIsCutThreeTimesThenGivenUp)
{
    // The 80-base reference lies inside the read: every try aligns over 80 positions.
    const std::string read = randomBases(1000, 11);
    const AlignedRead failed = alignWithRetries(read.substr(100, 80), read);
    EXPECT_EQ(failed.sw, nullptr);
    EXPECT_EQ(failed.lengthsTried, (std::vector<int>{1000, 750, 500}));

    // Shorter than 800 bases, a short alignment is taken at once.
    const AlignedRead shortRead = alignWithRetries(read.substr(100, 80), read.substr(0, 799));
    ASSERT_NE(shortRead.sw, nullptr);
    EXPECT_EQ(shortRead.lengthsTried, std::vector<int>{799});
    EXPECT_EQ(shortRead.sw->hpos0(), 100);

    // A long read whose alignment spans more than 100 positions is taken as it is.
    const AlignedRead good = alignWithRetries(read.substr(0, 600), read.substr(0, 900));
    ASSERT_NE(good.sw, nullptr);
    EXPECT_EQ(good.lengthsTried, std::vector<int>{900});
}

TEST(Alignment, RegionAgreesWithWater)
{
    if (!testkit::haveTool("water"))
        GTEST_SKIP() << "EMBOSS water is not installed";
    testkit::TempRoot root;
    std::ofstream(root / "M") << "#\n   A  C  G  T  N\nA  1 -1 -1 -1 -1\nC -1  1 -1 -1 -1\n"
                                 "G -1 -1  1 -1 -1\nT -1 -1 -1  1 -1\nN -1 -1 -1 -1 -1\n";
    const std::string ref = randomBases(400, 5);
    struct Case {
        const char* what;
        std::string called;
    };
    // Reads from inside the reference with one interior edit, so both ends align.
    const Case cases[] = {
        {"substitution", ref.substr(40, 150) + (ref[190] == 'A' ? "C" : "A") + ref.substr(191, 120)},
        {"insertion", ref.substr(100, 100) + "GATTACA" + ref.substr(200, 150)},
        {"deletion", ref.substr(10, 120) + ref.substr(135, 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(root / "v.fa") << ">v\n" << ref << "\n";
        std::ofstream(root / "h.fa") << ">h\n" << c.called << "\n";
        const std::string dir = root.path().string();
        ASSERT_EQ(testkit::runTool("water -asequence " + dir + "/v.fa -bsequence " + dir +
                                       "/h.fa -gapopen 3 -gapextend 3 -datafile " + dir +
                                       "/M -aformat3 pair -outfile " + dir + "/out.txt -auto 2>/dev/null",
                                   nullptr),
                  0);
        // The first and last numbers of each text's lines are its first and last aligned positions.
        int vFirst = 0, vLast = 0, hFirst = 0, hLast = 0;
        std::ifstream out(root / "out.txt");
        std::string line;
        while (std::getline(out, line)) {
            std::istringstream words(line);
            std::string name, text;
            int first = 0, last = 0;
            if (!(words >> name >> first >> text >> last) || (name != "v" && name != "h"))
                continue;
            int& f = name == "v" ? vFirst : hFirst;
            (name == "v" ? vLast : hLast) = last;
            if (f == 0)
                f = first;
        }
        const AlignedRead got = alignWithRetries(ref, c.called);
        ASSERT_NE(got.sw, nullptr);
        EXPECT_EQ(got.sw->vpos0() + 1, vFirst);
        EXPECT_EQ(got.sw->hpos0() + 1, hFirst);
        EXPECT_EQ(got.sw->vcoord(), vLast);
        EXPECT_EQ(got.sw->hcoord(), hLast);
    }
}
