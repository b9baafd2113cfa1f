// ReadScore.h -- how far a base caller's calls are from the true sequence of a synthetic read.
#pragma once

#include <string_view>

namespace qksynth {

/// The outcome of aligning calls to the truth: the calls whole, the truth's ends free (bases of
/// the truth that the read never reaches are uncovered, not errors).
struct ReadScore {
    long truth = 0; ///< truth bases the alignment covers
    long mismatches = 0; ///< calls of A, C, G or T against another truth base
    long insertions = 0; ///< calls with no truth base
    long deletions = 0; ///< truth bases with no call, inside the covered stretch
    long ambiguous = 0; ///< calls of any other letter (IUPAC codes, N) against a truth base
    int score = 0; ///< the alignment's score
    long errors() const { return mismatches + insertions + deletions; }
};

/// Semi-global alignment, match +1, mismatch -1, gap -2 (letters compared without regard to case).
ReadScore scoreCalls(std::string_view truth, std::string_view calls);

} // namespace qksynth
