// Benchmark: the alignment with free end gaps on the read-accuracy checker's largest case, a
// 900-base reference against a 4096-base read, beside Biopython's aligner (same scores, global
// mode with free end gaps) on the same pair in the same run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/resource.h>

#include <qkcore/ClassicRand.h>
#include <qkcore/SW.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

namespace {

// Each letter takes one draw from the caller's generator, so the text depends on the seed and on
// how many draws came before it. An n of zero gives an empty string and leaves the generator
// untouched.
std::string bases(qkcore::ClassicRand& rng, int n)
{
    std::string s;
    for (int k = 0; k < n; ++k)
        s += "ACGT"[rng.rand() % 4];
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // atoi turns text that is not a number into 0, which the maximum lifts to 1, so best and score
    // come from at least one run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    qkcore::ClassicRand rng(900);
    const std::string ref = bases(rng, 900);
    // 1600 + 900 + 1596 makes the 4096 bases, with the reference at positions 1600 to 2499.
    std::string read = bases(rng, 1600) + ref + bases(rng, 1596);
    // The step hits 1600, 1637 and so on to 2488, which is 25 positions. A becomes C and any other
    // letter becomes A, so every hit is a real mismatch. Laid without gaps at 1600, the reference
    // has 875 matches and 25 mismatches, or 850 at the peer's +1 and -1.
    for (std::size_t k = 1600; k < 2500; k += 37)
        read[k] = read[k] == 'A' ? 'C' : 'A';

    double best = 1e30;
    int score = 0;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        // Only the construction lies between the two clock readings; score() and the destructor
        // fall outside them.
        const qkcore::SW sw(ref.c_str(), read.c_str());
        const auto stop = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(stop - start).count());
        score = sw.score();
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    std::printf("input: a 900-base reference inside a 4096-base read (every 37th base changed)\n");
    std::printf("ours: SW, best of %d: %.2f ms, score %d, peak memory %ld KiB\n", runs, best, score,
                ru.ru_maxrss);

    testkit::TempRoot root;
    // The script splits this on white space, so the reference must come first and the read second.
    testkit::writeFile(root / "pair.txt", ref + " " + read + "\n");
    testkit::writeFile(root / "peer.py",
                       "import sys, time\n"
                       "from Bio import Align\n"
                       "v, h = open(sys.argv[1]).read().split()\n"
                       "a = Align.PairwiseAligner(mode='global', match_score=1, mismatch_score=-1,\n"
                       "                          open_gap_score=-3, extend_gap_score=-3)\n"
                       "a.end_gap_score = 0\n"
                       "best = 1e30\n"
                       "for _ in range(int(sys.argv[2])):\n"
                       "    t = time.perf_counter(); s = a.score(v, h)\n"
                       "    best = min(best, (time.perf_counter() - t) * 1000)\n"
                       "print(best, int(s))\n");
    std::string out;
    double peer = 0;
    int peerScore = 0;
    // The exit status is tested before the output is parsed, and both numbers must be there, so a
    // missing interpreter or module ends in the n/a line.
    if (testkit::runTool("/usr/bin/python3 " + (root / "peer.py").string() + " " +
                             (root / "pair.txt").string() + " " + std::to_string(runs) + " 2>/dev/null",
                         &out) == 0 &&
        std::sscanf(out.c_str(), "%lf %d", &peer, &peerScore) == 2) {
        std::printf("peer: Biopython PairwiseAligner score only, best of %d: %.2f ms, score %d\n", runs, peer,
                    peerScore);
        // Both figures are best times in milliseconds, so a ratio below 1 means ours took less
        // time.
        std::printf("ratio (ours / peer): %.2f\n", best / peer);
    } else {
        std::printf("peer: Biopython not available; ratio: n/a\n");
    }
    return 0;
}
