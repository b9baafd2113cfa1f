// ReadScoreTest.cpp -- the scorer of calls against the truth, checked against EMBOSS needle with the
// same scores (match +1, mismatch -1, gaps 2 per base, the truth's end gaps free).
#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(ReadScore, CountsEachKindOfError)
{
    struct Case {
        const char* truth;
        const char* calls;
        long covered, mismatches, insertions, deletions, ambiguous;
    };
    // Truth bases the calls never reach are uncovered, not errors.
    const Case cases[] = {
        {"AAAACCCCGGGG", "CCCCGG", 6, 0, 0, 0, 0},        {"AAAACCCCGGGG", "CCNCGG", 6, 0, 0, 0, 1},
        {"AAAACCCCGGGG", "CCCCGGT", 7, 1, 0, 0, 0},       {"ACGTTGCA", "ACGTGCA", 8, 0, 0, 1, 0},
        {"AAAACCCCGGGG", "CCCCAAAAAGGGG", 8, 0, 5, 0, 0},
    };
    // In the third case the final T can stand against a G for -1 or be inserted for -2. The
    // mismatch wins, so 7 truth bases are covered with 1 mismatch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.calls);
        const qksynth::ReadScore s = qksynth::scoreCalls(c.truth, c.calls);
        EXPECT_EQ(s.truth, c.covered);
        EXPECT_EQ(s.mismatches, c.mismatches);
        EXPECT_EQ(s.insertions, c.insertions);
        EXPECT_EQ(s.deletions, c.deletions);
        EXPECT_EQ(s.ambiguous, c.ambiguous);
    }
    // Empty input takes the early return: no calls mean no errors, while calls without truth are
    // all insertions.
    EXPECT_EQ(qksynth::scoreCalls("ACGT", "").insertions, 0);
    EXPECT_EQ(qksynth::scoreCalls("", "AC").insertions, 2);
}

// Interior edits of a random truth: the score and the errors agree with needle's alignment.
TEST(ReadScore, AgreesWithNeedle)
{
    if (!testkit::haveTool("needle"))
        GTEST_SKIP() << "EMBOSS needle is not installed";
    testkit::TempRoot root;
    const auto dir = root / "needle";
    std::filesystem::create_directories(dir);
    // R and N score -1 against everything, themselves included, just as scoreCalls rates them
    // against a truth made of A, C, G and T.
    std::ofstream(dir / "M") << "#\n   A  C  G  T  R  N\nA  1 -1 -1 -1 -1 -1\nC -1  1 -1 -1 -1 -1\n"
                                "G -1 -1  1 -1 -1 -1\nT -1 -1 -1  1 -1 -1\nR -1 -1 -1 -1 -1 -1\n"
                                "N -1 -1 -1 -1 -1 -1\n";
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        qksynth::SynthRandom rnd(seed);
        std::string truth;
        for (int i = 0; i < 400; ++i)
            truth += "ACGT"[rnd.next() % 4];
        // Calls cover the middle of the truth, with edits kept away from their own ends.
        std::string calls = truth.substr(30, 340);
        for (int e = 0; e < 25; ++e) {
            // Stays at least 10 letters from either end. The size is read again for each edit
            // because insertions and deletions change it; 340 letters give positions 10 to 329.
            const std::size_t at = 10 + rnd.next() % (calls.size() - 20);
            switch (rnd.next() % 4) {
            case 0:
                // Moving on by 1 to 3 places always picks a different base. For an R or N left by
                // an earlier edit, find gives npos, which wraps to 0 after the + 1, so the letter
                // becomes A, C or G.
                calls[at] = "ACGT"[(std::string("ACGT").find(calls[at]) + 1 + rnd.next() % 3) % 4];
                break;
            case 1:
                calls.insert(at, 1, "ACGT"[rnd.next() % 4]);
                break;
            case 2:
                calls.erase(at, 1);
                break;
            default:
                calls[at] = rnd.next() % 2 ? 'R' : 'N';
            }
        }
        std::ofstream(dir / "t.fa") << ">t\n" << truth << "\n";
        std::ofstream(dir / "c.fa") << ">c\n" << calls << "\n";
        // Opening and extending a gap both cost 2, which makes a gap cost 2 per base as in
        // scoreCalls.
        const std::string cmd = "cd " + dir.string() +
                                " && needle -asequence t.fa -bsequence c.fa -gapopen 2 -gapextend 2 "
                                "-datafile M -auto -outfile stdout";
        // Needle runs twice on the same input: the default report carries the score, the fasta
        // form the gapped rows.
        std::string text, aligned;
        ASSERT_EQ(testkit::runTool(cmd + " 2>/dev/null", &text), 0);
        ASSERT_EQ(testkit::runTool(cmd + " -aformat3 fasta 2>/dev/null", &aligned), 0);
        // Skips the 8 characters of the label; stod passes over the blanks after it.
        const double needleScore = std::stod(text.substr(text.find("# Score:") + 8));

        // The two gapped rows; errors between the calls' first and last aligned letters.
        std::istringstream in(aligned);
        std::string line, rows[2];
        // Starts before the first header, so any text ahead of it is ignored; the wrapped lines of
        // each row are joined.
        int r = -1;
        while (std::getline(in, line))
            if (!line.empty() && line[0] == '>')
                ++r;
            else if (r >= 0 && r < 2)
                rows[r] += line;
        // The rows are compared column by column, so they must be equally long.
        ASSERT_EQ(rows[0].size(), rows[1].size());
        // Truth outside the calls' first and last letters is uncovered and must not count as
        // deletions.
        const std::size_t first = rows[1].find_first_not_of('-'), last = rows[1].find_last_not_of('-');
        long mismatches = 0, insertions = 0, deletions = 0, ambiguous = 0, covered = 0;
        // Gaps are tested before ambiguity, so an inserted R or N is an insertion, and ambiguity
        // before mismatch. scoreCalls sorts its errors the same way.
        for (std::size_t k = first; k <= last; ++k) {
            const char t = rows[0][k], c = rows[1][k];
            covered += t != '-';
            if (t == '-')
                ++insertions;
            else if (c == '-')
                ++deletions;
            else if (c == 'R' || c == 'N')
                ++ambiguous;
            else
                mismatches += t != c;
        }
        const qksynth::ReadScore s = qksynth::scoreCalls(truth, calls);
        EXPECT_EQ(s.score, static_cast<int>(needleScore));
        // Compares the sum, not each kind, since equally good alignments may divide their errors
        // differently.
        EXPECT_EQ(s.errors(), mismatches + insertions + deletions);
        EXPECT_EQ(s.ambiguous, ambiguous);
        EXPECT_EQ(s.truth, covered);
    }
}

} // namespace
