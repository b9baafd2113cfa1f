// Accuracy.cpp -- the accuracy lengths, difference counts and windows of one alignment.
#include <qcrun/Accuracy.h>

#include <algorithm>

namespace qcrun {

std::vector<std::uint8_t> matchFlags(std::string_view refAligned, std::string_view calledAligned)
{
    const std::size_t n = std::min(refAligned.size(), calledAligned.size());
    std::vector<std::uint8_t> flags(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        flags[i] = calledAligned[i] != '-' && calledAligned[i] == refAligned[i] ? 1 : 0;
    return flags;
}

namespace {

// Both ends are inclusive: first 3 and last 7 make 5 matches. matchRuns lists runs in order, with
// at least one mismatch between neighbours.
struct Run {
    int first = 0;
    int last = 0;
    int length() const { return last - first + 1; }
};

std::vector<Run> matchRuns(std::span<const std::uint8_t> matches)
{
    std::vector<Run> runs;
    const int n = static_cast<int>(matches.size());
    for (int i = 0; i < n;) {
        if (!matches[static_cast<std::size_t>(i)]) {
            ++i;
            continue;
        }
        Run run{i, i};
        while (run.last + 1 < n && matches[static_cast<std::size_t>(run.last + 1)])
            ++run.last;
        runs.push_back(run);
        i = run.last + 1;
    }
    return runs;
}

// How a merge is judged: matches squared over span favours regions both long and dense.
double density(int count, int span)
{
    // 90 matches over 92 positions score 88.0 and beat 95 over 105, which score 86.0. The cast
    // comes before the product, so the square is not an int that could overflow.
    return static_cast<double>(count) * count / span;
}

} // namespace

AccuracyLengths accuracyThresholds(std::span<const std::uint8_t> matches)
{
    AccuracyLengths out;
    if (matches.size() <= 50)
        return out;
    const std::vector<Run> runs = matchRuns(matches);
    if (runs.empty())
        return out;

    std::size_t lo = 0;
    // The strict comparison keeps the leftmost of equally long runs.
    for (std::size_t i = 1; i < runs.size(); ++i)
        if (runs[i].length() > runs[lo].length())
            lo = i;
    std::size_t hi = lo;
    int count = runs[lo].length();
    out.l100 = out.l995 = out.l985 = out.l98 = count;

    // The full-accuracy bar is the single-precision 99.99, as the figures were always compared.
    const double full = static_cast<double>(99.99f);
    // The region is runs[lo] to runs[hi], and `count` holds its matches. Each turn tries the
    // region widened by one run on either side and takes the denser, the left one on a tie. The
    // span of 1 for an absent side is only a filler.
    while (lo > 0 || hi + 1 < runs.size()) {
        const bool hasLeft = lo > 0, hasRight = hi + 1 < runs.size();
        const int cL = hasLeft ? count + runs[lo - 1].length() : 0;
        const int bL = hasLeft ? runs[hi].last - runs[lo - 1].first + 1 : 1;
        const int cR = hasRight ? count + runs[hi + 1].length() : 0;
        const int bR = hasRight ? runs[hi + 1].last - runs[lo].first + 1 : 1;
        const bool left = hasLeft && (!hasRight || density(cL, bL) >= density(cR, bR));
        const int c = left ? cL : cR;
        const int b = left ? bL : bR;
        const double accuracy = 100.0 * c / b;
        // Runs of 60 and 39 around one mismatch give 99 of 100: l985 and l98 become 100 while l995
        // stays 60. The break leaves lo, hi and `count` as they were before the rejected merge.
        if (accuracy >= full)
            out.l100 = out.l995 = out.l985 = out.l98 = b;
        else if (accuracy >= 99.5)
            out.l995 = out.l985 = out.l98 = b;
        else if (accuracy >= 98.5)
            out.l985 = out.l98 = b;
        else if (accuracy >= 98.0)
            out.l98 = b;
        else
            break;
        if (left)
            --lo;
        else
            ++hi;
        count = c;
    }

    const int span = runs[hi].last - runs[lo].first + 1;
    // Credits a shorter length that the matches alone can fill. Runs of 100 and 49 around one
    // mismatch span 150 with 149 matches, 99.33 per cent, so the loop leaves l995 at 100; here 150
    // * 0.995 rounds to 149, and l995 becomes 149.
    const auto widen = [&](double factor, int& length) {
        const int r = static_cast<int>(0.5 + span * factor);
        if (r <= count && r > length)
            length = r;
    };
    widen(0.995, out.l995);
    widen(0.985, out.l985);
    widen(0.98, out.l98);
    out.start = runs[lo].first;
    return out;
}

CallCounts countCalls(std::string_view refAligned, std::string_view calledAligned,
                      std::span<const std::uint8_t> matches, int bgn)
{
    CallCounts c;
    const int n = static_cast<int>(std::min({refAligned.size(), calledAligned.size(), matches.size()}));
    c.bgn = bgn;
    c.cnt = n - bgn;
    for (int i = std::max(bgn, 0); i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The order of the tests decides the kind: a called "N" that equals the reference counts
        // as same, and one opposite a reference gap as an insertion. For `bgn` within 0 to n the
        // five kinds add up to cnt.
        if (matches[k])
            ++c.same;
        else if (calledAligned[k] == kGapChar)
            ++c.del;
        else if (refAligned[k] == kGapChar)
            ++c.ins;
        else if (calledAligned[k] == '-' || calledAligned[k] == 'N')
            ++c.amb;
        else
            ++c.mis;
    }
    return c;
}

std::array<Window, kWindowCount> windowCounts(std::string_view refAligned,
                                              std::span<const std::uint8_t> matches, int refStart)
{
    std::array<Window, kWindowCount> windows{};
    const std::size_t n = std::min(refAligned.size(), matches.size());
    // The reference position of the aligned position: it advances on every reference character, so
    // a gap in the reference keeps the position of the character before it.
    long position = refStart;
    // Keeps the first reference character on refStart itself. With refStart 8, "AC*GT" falls on
    // positions 8, 9, 9, 10 and 11, so window 0 counts three and window 1 two.
    bool seenReference = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (refAligned[i] != kGapChar) {
            if (seenReference)
                ++position;
            seenReference = true;
        }
        const long w = position / kWindowWidth;
        // The sign is tested on `position` because division rounds toward zero: -5 / 10 is 0 and
        // would pass for the first window.
        if (position < 0 || w >= kWindowCount)
            continue;
        Window& window = windows[static_cast<std::size_t>(w)];
        ++window.counted;
        window.matches += matches[i];
    }
    return windows;
}

} // namespace qcrun
