// ReadScore.cpp -- semi-global alignment of calls against the truth, with its error counts.
#include <qksynth/ReadScore.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace qksynth {

namespace {

char up(char c)
{
    // The cast matters where char is signed: toupper is undefined for negative values other than
    // EOF.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool plain(char c)
{
    c = up(c);
    return c == 'A' || c == 'C' || c == 'G' || c == 'T';
}

} // namespace

// Fills the score table row by row, then walks back from the best end in the last column, counting
// errors on the way.
ReadScore scoreCalls(std::string_view truth, std::string_view calls)
{
    ReadScore s;
    const std::size_t n = truth.size(), m = calls.size();
    // Without truth each call is an insertion at -2; without calls every count stays 0.
    if (n == 0 || m == 0) {
        s.insertions = static_cast<long>(m);
        s.score = -2 * static_cast<int>(m);
        return s;
    }
    // S(i, j): best score of calls[0..j) against a stretch of the truth ending at i.
    std::vector<int> S((n + 1) * (m + 1));
    auto at = [&](std::size_t i, std::size_t j) -> int& { return S[i * (m + 1) + j]; };
    auto sub = [&](std::size_t i, std::size_t j) { return up(truth[i - 1]) == up(calls[j - 1]) ? 1 : -1; };
    for (std::size_t j = 0; j <= m; ++j)
        at(0, j) = -2 * static_cast<int>(j);
    for (std::size_t i = 1; i <= n; ++i) {
        // Column 0 costs nothing, so truth before the calls is skipped free.
        at(i, 0) = 0;
        for (std::size_t j = 1; j <= m; ++j)
            at(i, j) = std::max({at(i - 1, j - 1) + sub(i, j), at(i - 1, j) - 2, at(i, j - 1) - 2});
    }
    // The calls may end at any truth row; a tie keeps the earliest.
    std::size_t i = 0;
    for (std::size_t k = 1; k <= n; ++k)
        if (at(k, m) > at(i, m))
            i = k;
    s.score = at(i, m);
    const std::size_t end = i;
    std::size_t j = m;
    while (j > 0 && i > 0) {
        // Testing the diagonal first makes ties prefer a pairing to a gap.
        if (at(i, j) == at(i - 1, j - 1) + sub(i, j)) {
            if (!plain(calls[j - 1]))
                ++s.ambiguous;
            else if (sub(i, j) < 0)
                ++s.mismatches;
            --i, --j;
        } else if (at(i, j) == at(i - 1, j) - 2) {
            ++s.deletions;
            --i;
        } else {
            ++s.insertions;
            --j;
        }
    }
    // Calls left once the truth runs out are insertions.
    s.insertions += static_cast<long>(j);
    s.truth = static_cast<long>(end - i);
    return s;
}

} // namespace qksynth
