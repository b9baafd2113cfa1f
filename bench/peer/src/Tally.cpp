// Tally.cpp -- scoring and printing the callers' accuracy in the benchmarks' common layout.
#include <benchpeer/Tally.h>

#include <cstdio>

namespace benchpeer {

namespace {

// Scores called bases against the known truth and keeps running sums over many reads.
// Tally::read() scores one read and adds its counts here, and report() prints the sums through
// perThousand(). Rates come from the summed counts, so a long read weighs more than a short one.
void add(const qksynth::ReadScore& s, qksynth::ReadScore& into)
{
    into.truth += s.truth;
    into.mismatches += s.mismatches;
    into.insertions += s.insertions;
    into.deletions += s.deletions;
    into.ambiguous += s.ambiguous;
}

} // namespace

void Tally::read(const std::string& truth, const std::string& calls)
{
    ++reads;
    called += static_cast<long>(calls.size());
    add(qksynth::scoreCalls(truth, calls), all);
}

std::string perThousand(const qksynth::ReadScore& s)
{
    if (s.truth == 0)
        return "no truth base covered";
    char buf[200];
    // Scales a count to 1000 truth bases: 12 errors over 800 bases give 15.0.
    auto k = [&](long v) { return 1000.0 * static_cast<double>(v) / static_cast<double>(s.truth); };
    std::snprintf(buf, sizeof buf,
                  "%6.1f err/1000 (mism %.1f, ins %.1f, del %.1f; IUPAC %.1f) over %ld truth bases",
                  k(s.errors()), k(s.mismatches), k(s.insertions), k(s.deletions), k(s.ambiguous), s.truth);
    return buf;
}

void report(const char* who, const char* cls, const Tally& t)
{
    // The mean is a whole-number division, so 1599 bases over 2 reads print as 799; no reads print
    // 0.
    std::printf("%-8s %-6s whole read: %s; mean length %ld bases\n", who, cls, perThousand(t.all).c_str(),
                t.reads ? t.called / t.reads : 0);
}

} // namespace benchpeer
