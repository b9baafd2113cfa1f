// Tally.h -- the one scorer and the one table layout of the base-caller benchmarks, so that their
// tables can be laid side by side.
#pragma once

#include <qksynth/ReadScore.h>

#include <string>

namespace benchpeer {

/// Errors of one caller on one read class over the whole read, scored by qksynth::scoreCalls
/// (semi-global: truth bases the read never reaches are uncovered, not errors; IUPAC calls counted
/// apart). Each caller trims its reads by a rule of its own (a clip, a good region, a run of
/// quality), and no two of those rules agree on what a good base is, so the table scores whole reads
/// only: one rule for every caller.
struct Tally {
    qksynth::ReadScore all;
    long called = 0; ///< bases called, over all reads
    int reads = 0;

    void read(const std::string& truth, const std::string& calls);
};

/// "err/1000 (mism, ins, del; IUPAC) over N truth bases" of a score.
std::string perThousand(const qksynth::ReadScore& s);

/// The line of a caller and class: its errors over the whole read and its mean read length.
void report(const char* who, const char* cls, const Tally& t);

} // namespace benchpeer
