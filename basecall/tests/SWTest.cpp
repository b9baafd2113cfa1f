// Tests of the alignment with free end gaps: scores, aligned texts and consensus, the end-cell and
// tie rules, printouts, failures, and scores against Biopython's aligner on random pairs.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <qkcore/ClassicRand.h>
#include <qkcore/SW.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

// Huge texts must leave an alignment without matrices, not end the test: let the sanitizer's
// allocator report a failed allocation as a null pointer, as the C library's does.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}

using namespace qkcore;

namespace {

// Takes one draw per base, so the text depends on the generator's state and on all draws made
// before it. An n of 0 gives an empty string and takes no draw.
std::string randomBases(ClassicRand& rng, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k)
        s += "ACGT"[rng.rand() % 4];
    return s;
}

// A copy of s with about one change in eight: substitutions, insertions and deletions.
std::string mutated(ClassicRand& rng, const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (rng.rand() % 24) {
        case 0:
            // The new base is drawn from all four, so one substitution in four puts the same base
            // back and changes nothing.
            out += "ACGT"[rng.rand() % 4];
            break;
        case 1:
            out += c;
            out += "ACGT"[rng.rand() % 4];
            break;
        case 2:
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

TEST(SW, AlignmentsOfSmallTexts)
{
    // The start positions vpos0 and hpos0 count from 0, while vcoord and hcoord count from 1 and
    // name the last aligned character. In the second case hpos0 is 4 and hcoord is 12, so 12 - 4 =
    // 8 characters of h are aligned.
    struct Case {
        const char *name, *v, *h;
        int score, vcoord, hcoord, vpos0, hpos0;
        const char *vout, *hout, *consensus;
    };
    // The scores follow from +1 for a match, -1 for a mismatch and -3 for an inner gap, with end
    // gaps free. The deletion case has 20 matches and one gap: 20 - 3 = 17. In the
    // free-leading-gap case an inner gap would give 14 - 3 = 11, but skipping the first A of v
    // gives 13 matches and one mismatch, 12, which wins. The last case scores -1, not 0, because
    // at least one column is aligned even when nothing matches.
    const Case cases[] = {
        {"identical", "ACGT", "ACGT", 4, 4, 4, 0, 0, "ACGT", "ACGT", "ACGT"},
        {"read holds the reference", "ACGTACGT", "TTTTACGTACGTGGG", 8, 8, 12, 0, 4, "ACGTACGT", "ACGTACGT",
         "ACGTACGT"},
        {"mismatch column", "ACGT", "AGGT", 2, 4, 4, 0, 0, "ACGT", "AGGT", "A*GT"},
        {"deletion in the read", "ACGTACGTACGTTGCATTGCA", "ACGTACGTACTTGCATTGCA", 17, 21, 20, 0, 0,
         "ACGTACGTACGTTGCATTGCA", "ACGTACGTAC*TTGCATTGCA", "ACGTACGTAC*TTGCATTGCA"},
        {"free leading gap beats an inner one", "AAAAACCCCCGGGGG", "AAAAACCCCGGGGG", 12, 15, 14, 1, 0,
         "AAAACCCCCGGGGG", "AAAAACCCCGGGGG", "AAAA*CCCCGGGGG"},
        {"leftmost of equal end cells", "A", "AA", 1, 1, 1, 0, 0, "A", "A", "A"},
        {"case counts", "a", "A", -1, 1, 1, 0, 0, "a", "A", "*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SW sw(c.v, c.h);
        EXPECT_EQ(sw.score(), c.score);
        EXPECT_EQ(sw.vcoord(), c.vcoord);
        EXPECT_EQ(sw.hcoord(), c.hcoord);
        EXPECT_EQ(sw.vpos0(), c.vpos0);
        EXPECT_EQ(sw.hpos0(), c.hpos0);
        ASSERT_TRUE(sw.vout() && sw.hout() && sw.concensus());
        EXPECT_STREQ(sw.vout(), c.vout);
        EXPECT_STREQ(sw.hout(), c.hout);
        EXPECT_STREQ(sw.concensus(), c.consensus);
        // The length includes the terminator: four aligned characters give 5.
        EXPECT_EQ(sw.alignedLength(), static_cast<int>(std::strlen(c.vout)) + 1);
        EXPECT_EQ(sw.gapchar(), '*');
    }
}

TEST(SW, CopiesAreDeep)
{
    SW a("ACGTT", "CGT");
    const SW b(a);
    // Replacing a must leave b as it was: CGT found at offset 1 of ACGTT with three matches.
    a = SW("GG", "CC");
    EXPECT_STREQ(b.vout(), "CGT");
    EXPECT_EQ(b.score(), 3);
    EXPECT_EQ(b.vpos0(), 1);
    a = b;
    const SW& self = a; // assignment to itself leaves the object whole
    a = self;
    EXPECT_STREQ(a.hout(), "CGT");
    // This compares the pointers, not the texts: equal texts must lie in separate buffers.
    EXPECT_NE(a.hout(), b.hout());
}

TEST(SW, NoAlignmentForNullEmptyOrUnallocatableTexts)
{
    // 2^23 characters each would need 2^48 bytes of matrices: more than the address space.
    const std::string huge(std::size_t{1} << 23, 'A');
    const SW cases[] = {SW(nullptr, "ACGT"),
                        SW("ACGT", nullptr),
                        SW("", "ACGT"),
                        SW("ACGT", ""),
                        SW(huge.c_str(), huge.c_str()),
                        SW()};
    for (const SW& sw : cases) {
        EXPECT_EQ(sw.vout(), nullptr);
        EXPECT_EQ(sw.hout(), nullptr);
        EXPECT_EQ(sw.concensus(), nullptr);
        // INT_MIN marks the absence of an alignment. Zero or -1 would not do, since a real
        // alignment can score that low.
        EXPECT_EQ(sw.score(), INT_MIN);
        EXPECT_EQ(sw.alignedLength(), 0);
        EXPECT_EQ(sw.showAlignment(stdout, "none"), 0);
    }
}

TEST(SW, ShowAlignmentPrintsBlocksOfFifty)
{
    ClassicRand rng(120);
    const std::string v = randomBases(rng, 120);
    std::string h = v;
    // The replacement differs from the base it replaces, so there is exactly one mismatch.
    // Aligning through it scores 119 - 1 = 118, more than either side of it alone, so the
    // alignment still spans all 120 bases.
    h[55] = h[55] == 'A' ? 'C' : 'A';
    const SW sw(v.c_str(), h.c_str());
    ASSERT_EQ(sw.alignedLength(), 121);

    auto block = [](const std::string& s, std::size_t from, std::size_t n) {
        std::string out;
        for (std::size_t k = 0; k < n; ++k) {
            out += s[from + k];
            // The space follows every tenth character, the last one too, so a full block of 50
            // ends in a space that the expected text must contain.
            if ((k + 1) % 10 == 0)
                out += ' ';
        }
        return out;
    };
    std::string cn = v;
    cn[55] = '*';
    std::string expected = "Known sequence\nAlignment begins at 0 in S1 and 0 in S2\n";
    for (const auto& [from, n] : {std::pair<std::size_t, std::size_t>{0, 50}, {50, 50}, {100, 20}})
        expected += "S1: " + block(v, from, n) + "\nS2: " + block(h, from, n) +
                    "\nCN: " + block(cn, from, n) + "\n\n";

    testing::internal::CaptureStdout();
    // With a null stream the printout goes to standard output, which is where the capture finds
    // it.
    EXPECT_EQ(sw.showAlignment(nullptr, "Known sequence"), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(SW, DebugPrintsEveryField)
{
    const SW sw("AC", "A");
    testing::internal::CaptureStdout();
    sw.debug();
    const std::string out = testing::internal::GetCapturedStdout();
    // The score matrix has a border row and column of zeros, which make leading gaps free; the
    // path matrix has no border. Cell (1,1) is the match, 1. Cell (2,1) takes the better of a
    // mismatch from the border, 0 - 1 = -1, and a gap below the match, 1 - 3 = -2. The best end
    // cell is therefore (1,1), and the C left over in v costs nothing.
    EXPECT_EQ(out.substr(out.find('\n') + 1), "  vsz_ =  2  hsz_= 1 outsz_= 2\n"
                                              "  vseq_ = [AC]\n"
                                              "  hseq_ = [A]\n"
                                              "  vpos0_ =  0  hpos0_ =  0\n"
                                              "  score_= 1\n"
                                              "  vcoord_ =    1  hcoord_ =    1\n"
                                              "  vseqout_ = [A]\n"
                                              "  hseqout_ = [A]\n"
                                              "scores_:\n"
                                              "   0  0 \n"
                                              "   0  1 \n"
                                              "   0 -1 \n"
                                              "path_:\n"
                                              "   0 \n"
                                              "   0 \n");
    // The first line holds the object's address, which changes between runs, so only its beginning
    // is checked. Searching backwards from position 0 can match only at the start.
    EXPECT_EQ(out.rfind("SW @ 0x", 0), 0u);
}

// Scores against Biopython's global aligner with free end gaps. Where Biopython's best is 0 it may
// align nothing at all, which this alignment never does, so only positive scores are compared.
TEST(SW, ScoresMatchBiopythonOnRandomPairs)
{
    // Both the interpreter and the module must be present; otherwise the test is skipped rather
    // than failed.
    if (!testkit::haveTool("/usr/bin/python3") ||
        testkit::runTool("/usr/bin/python3 -c 'from Bio import Align' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "Biopython is not installed";
    testkit::TempRoot root;
    ClassicRand rng(12);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int t = 0; t < 60; ++t) {
        // The added 1 keeps v from being empty, since an empty text has no alignment and would
        // fail the check on vout below.
        const std::string v = randomBases(rng, 1 + rng.rand() % 300);
        switch (t % 3) {
        case 0:
            pairs.emplace_back(v, randomBases(rng, 1 + rng.rand() % 300));
            break;
        case 1:
            pairs.emplace_back(v, mutated(rng, v));
            break;
        default: // a read that holds the reference in its middle
            pairs.emplace_back(v, randomBases(rng, rng.rand() % 100) + mutated(rng, v) +
                                      randomBases(rng, rng.rand() % 100));
        }
    }
    // The read-accuracy checker's largest case: a 900-base reference within a 4096-base read.
    const std::string ref = randomBases(rng, 900);
    pairs.emplace_back(ref, randomBases(rng, 1600) + mutated(rng, ref) + randomBases(rng, 1596));

    std::string text;
    for (const auto& [v, h] : pairs)
        text += v + " " + h + "\n";
    // Each pair takes one line with a space between its texts, which the script splits on; the
    // scores come back one per line in the same order.
    testkit::writeFile(root / "pairs.txt", text);
    // Opening and extending a gap cost the same, so a gap of n costs 3n, as in SW. Setting the end
    // gap score to 0 afterwards frees the gaps at both ends.
    testkit::writeFile(root / "score.py", R"(
import sys
from Bio import Align
a = Align.PairwiseAligner(mode="global", match_score=1, mismatch_score=-1,
                          open_gap_score=-3, extend_gap_score=-3)
a.end_gap_score = 0
for line in open(sys.argv[1]):
    v, h = line.split()
    print(int(a.score(v, h)))
)");
    std::string out;
    ASSERT_EQ(testkit::runTool("/usr/bin/python3 " + (root / "score.py").string() + " " +
                                   (root / "pairs.txt").string(),
                               &out),
              0)
        << out;
    std::istringstream in(out);
    int compared = 0;
    for (const auto& [v, h] : pairs) {
        // The score is read before any pair is passed over, so that the scores stay in step with
        // the pairs.
        int expected = 0;
        ASSERT_TRUE(in >> expected);
        const SW sw(v.c_str(), h.c_str());
        ASSERT_NE(sw.vout(), nullptr);
        EXPECT_EQ(std::strlen(sw.vout()), std::strlen(sw.hout()));
        if (expected <= 0)
            continue;
        SCOPED_TRACE(v + " / " + h);
        EXPECT_EQ(sw.score(), expected);
        ++compared;
    }
    // Guards against a run that passes because hardly any pair was compared. The loop makes 40
    // related pairs, two of every three, and the large pair brings them to 41.
    EXPECT_GT(compared, 40);
}
