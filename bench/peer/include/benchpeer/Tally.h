// Tally.h -- the one scorer and the one table layout of the base-caller benchmarks, so that their
// tables can be laid side by side.
#pragma once

#include <qksynth/ReadScore.h>

#include <string>

namespace benchpeer {

/// Errors of one caller on one read class: over the whole read and over the caller's own good
/// region, both scored by qksynth::scoreCalls (semi-global: truth bases the read never reaches are
/// uncovered, not errors; IUPAC calls counted apart).
struct Tally {
    qksynth::ReadScore all, good;
    long goodLength = 0;
    int reads = 0;

    /// One read's calls; first..last (0-based, inclusive) is the good region, none when last < first.
    void read(const std::string& truth, const std::string& calls, int first, int last);
};

/// "err/1000 (mism, ins, del; IUPAC) over N truth bases" of a score.
std::string perThousand(const qksynth::ReadScore& s);

/// The two lines of a caller and class: the whole read, and the good region named regionName with
/// its mean length.
void report(const char* who, const char* cls, const Tally& t, const char* regionName);

/// The ratio line every benchmark ends with: its figure, what it measures, and the goal, met or not.
void reportRatio(const char* what, double ratio, double goal);

} // namespace benchpeer
