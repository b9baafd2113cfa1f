// Base caller: the pattern routes of spectral separation: clustering of peak patterns (profile) and
// the nearest-pattern refinement (panalyze, measDist).
//
// profile classifies each peak by its dominant channel, its second channel and the ratio of the
// two (one of five bins). The common classes become candidate patterns, related candidates are
// clustered into one cluster per dye, and the first peak of each dye gives that dye's ratios.
#include <qkcore/SQSpecSep.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

#include <numkit/Matrix.h>

namespace qkcore {
namespace {

struct Candidate {
    int d = 0, b = 0, s = 0;
    int count = 0;
    int cluster = 0;
    int dye = 0;
};

int ratioBin(float q)
{
    static const float kLimits[5] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (int b = 0; b < 5; ++b)
        if (q <= kLimits[b])
            return b;
    return -1;
}

int relation(const Candidate& a, const Candidate& c)
{
    if (a.d == c.d && a.s == c.s && std::abs(a.b - c.b) < 2)
        return 1;
    if (a.d == c.s && a.s == c.d && a.b == 4 && c.b == 4)
        return 2;
    if (a.d == c.d && ((a.b < 2 && c.b < 2) || a.b == c.b))
        return 3;
    return 4;
}

int dyeOfMask(unsigned m)
{
    switch (m) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 4:
        return 3;
    case 8:
        return 4;
    default:
        return 0;
    }
}

// The indices of the largest and second largest component: the first starts as the largest, the
// second has no index until a later component beats it.
void topTwo(const float v[4], int& first, int& second)
{
    first = 0;
    second = -1;
    float top = v[0], next = 0;
    for (int i = 1; i < 4; ++i) {
        if (v[i] > top) {
            next = top;
            second = first;
            top = v[i];
            first = i;
        } else if (v[i] > next) {
            next = v[i];
            second = i;
        }
    }
}

constexpr int kDyes = 4;
constexpr unsigned kAllDyes = 0xF;
constexpr int kRatioBins = 5;

// A dominant channel, or a second channel under a dominant one, that takes no more than this share
// of the peaks is noise rather than a dye's pattern.
constexpr double kMinPatternShare = 0.05;
// A candidate seen in fewer than this percentage of the peaks is dropped when it is unlikely to be
// a dye's pattern: its ratio bin is above the two lowest, no peak has it, or its dominant channel's
// other candidates together outweigh it more than kMaxOutweighed times.
constexpr int kRarePercent = 5;
constexpr int kLowBins = 2;
constexpr int kMaxOutweighed = 5;
// The final ratios treat a channel this small against the dominant one as empty.
constexpr float kZeroRatio = 0.001f;

/// Peaks by their dominant channel, and by dominant and second channel.
struct PatternCounts {
    int dominant[kDyes] = {};
    int pair[kDyes][kDyes] = {};
};

/// The best candidate of each dominant channel, kept in case the clustering leaves a dye without a
/// pattern.
struct Fallbacks {
    Candidate best[kDyes];
    bool has[kDyes] = {};
};

int ratioBinOf(const XXX& p)
{
    return ratioBin(p.v[p.order[1]] / p.v[p.order[0]]);
}

/// The candidate of a dominant channel, second channel and ratio bin (Candidates may be const).
template <class Candidates>
auto* findCandidate(Candidates& cand, int d, int s, int b)
{
    decltype(&cand.front()) found = nullptr;
    for (auto& c : cand)
        if (c.d == d && c.s == s && c.b == b) {
            found = &c;
            break;
        }
    return found;
}

// A candidate pattern for every ratio bin of every dominant and second channel that are common
// enough among the peaks.
std::vector<Candidate> candidatePatterns(const PatternCounts& counts, int n)
{
    std::vector<Candidate> cand;
    for (int d = 0; d < kDyes; ++d) {
        const double f = static_cast<double>(counts.dominant[d]) / n;
        if (f <= kMinPatternShare)
            continue;
        for (int s = 0; s < kDyes; ++s) {
            if (s == d || static_cast<double>(counts.pair[d][s]) / (n * f) <= kMinPatternShare)
                continue;
            for (int b = 0; b < kRatioBins; ++b)
                cand.push_back({d, b, s, 0, 0, 0});
        }
    }
    return cand;
}

// Counts the peaks of each candidate and picks each dominant channel's most frequent one.
Fallbacks countPeaks(std::vector<Candidate>& cand, const std::vector<XXX>& peaks)
{
    for (const auto& p : peaks)
        if (Candidate* c = findCandidate(cand, p.order[0], p.order[1], ratioBinOf(p)))
            ++c->count;
    Fallbacks fallbacks;
    for (const auto& c : cand)
        if (!fallbacks.has[c.d] || c.count > fallbacks.best[c.d].count) {
            fallbacks.best[c.d] = c;
            fallbacks.best[c.d].dye = c.d + 1;
            fallbacks.has[c.d] = true;
        }
    return fallbacks;
}

// Turns the counts into whole percentages of the peaks and drops the rare candidates.
void keepFrequentPatterns(std::vector<Candidate>& cand, int n)
{
    int pctSum[kDyes] = {};
    for (auto& c : cand) {
        c.count = c.count * 100 / n;
        pctSum[c.d] += c.count;
    }
    std::erase_if(cand, [&pctSum](const Candidate& c) {
        return c.count < kRarePercent &&
               (c.b >= kLowBins || c.count == 0 || pctSum[c.d] / c.count > kMaxOutweighed);
    });
}

// Joins related candidates into clusters, the closest relation first (relation 4 joins nothing), and merges the smallest
// clusters away until one is left per dye. False when there are fewer clusters than dyes.
bool clusterPatterns(std::vector<Candidate>& cand)
{
    int clusters = 0;
    for (int rel = 1; rel <= 3; ++rel)
        for (std::size_t i = 0; i < cand.size(); ++i)
            for (std::size_t j = i + 1; j < cand.size(); ++j) {
                if (cand[i].cluster != 0 || relation(cand[i], cand[j]) != rel)
                    continue;
                cand[i].cluster = ++clusters;
                if (cand[j].cluster == 0)
                    cand[j].cluster = clusters;
            }
    for (auto& c : cand)
        if (c.cluster == 0)
            c.cluster = ++clusters;
    if (clusters < kDyes)
        return false;
    std::vector<int> total(static_cast<std::size_t>(clusters) + 1, 0);
    for (const auto& c : cand)
        total[static_cast<std::size_t>(c.cluster)] += c.count;
    while (clusters > kDyes) {
        int worst = 1;
        for (int k = 2; k <= clusters; ++k)
            if (total[static_cast<std::size_t>(k)] < total[static_cast<std::size_t>(worst)])
                worst = k;
        std::erase_if(cand, [worst](const Candidate& c) { return c.cluster == worst; });
        for (auto& c : cand)
            if (c.cluster > worst)
                --c.cluster;
        total.erase(total.begin() + worst);
        --clusters;
    }
    return true;
}

// Gives each of the four clusters one dye (a channel bit): first the clusters whose dominant
// channel is theirs alone, then those left with one channel no other cluster claims, then the
// rest by their second channels. Each candidate takes its cluster's dye, 0 when that is no single
// channel.
void assignDyes(std::vector<Candidate>& cand)
{
    unsigned dom[kDyes + 1] = {}, sec[kDyes + 1] = {}, bins[kDyes + 1] = {}, assigned[kDyes + 1] = {};
    for (const auto& c : cand) {
        dom[c.cluster] |= 1u << c.d;
        sec[c.cluster] |= 1u << c.s;
        bins[c.cluster] |= 1u << c.b;
    }
    auto taken = [&assigned](unsigned bit) {
        for (int k = 1; k <= kDyes; ++k)
            if (assigned[k] & bit)
                return true;
        return false;
    };
    for (int i = 1; i <= kDyes; ++i) {
        if (std::popcount(dom[i]) != 1)
            continue;
        bool shared = false, lowerBins = false;
        for (int k = 1; k <= kDyes; ++k) {
            if (k == i)
                continue;
            if (dom[k] & dom[i])
                shared = true;
            if (dom[k] == dom[i] && bins[k] <= bins[i])
                lowerBins = true;
        }
        if (!taken(dom[i]) && (!shared || !lowerBins))
            assigned[i] = dom[i];
    }
    for (int i = 1; i <= kDyes; ++i) {
        if (assigned[i])
            continue;
        unsigned rem = dom[i];
        for (int k = 1; k <= kDyes; ++k)
            if (k != i)
                rem &= ~(assigned[k] ? (dom[k] & assigned[k]) : dom[k]);
        if (std::popcount(rem) == 1)
            assigned[i] = rem;
    }
    for (int i = 1; i <= kDyes; ++i) {
        if (assigned[i])
            continue;
        unsigned others = 0;
        for (int k = 1; k <= kDyes; ++k)
            if (k != i)
                others |= assigned[k];
        const unsigned rem = sec[i] & ~others;
        assigned[i] = rem ? rem : dom[i];
    }
    for (auto& c : cand)
        c.dye = dyeOfMask(assigned[c.cluster]);
}

// When the clusters leave a dye without a candidate, the candidates without a dye go and each
// missing dye takes its dominant channel's most frequent candidate. False when a dye is still
// missing.
bool everyDyeHasAPattern(std::vector<Candidate>& cand, const Fallbacks& fallbacks)
{
    unsigned found = 0;
    for (const auto& c : cand)
        if (c.dye)
            found |= 1u << (c.dye - 1);
    if (found == kAllDyes)
        return true;
    std::erase_if(cand, [](const Candidate& c) { return c.dye == 0; });
    for (int d = 0; d < kDyes; ++d)
        if (!(found & (1u << d)) && fallbacks.has[d] && fallbacks.best[d].count > 0) {
            cand.push_back(fallbacks.best[d]);
            found |= 1u << d;
        }
    return found == kAllDyes;
}

/// What the estimation keeps of the peaks it classified.
struct FinalPatterns {
    SSTLUT (&lut)[kDyes];
    int (&ratioFreq)[kDyes];
    int (&angle)[kDyes];
    int& goodRatios;
};

// Every peak whose pattern is a candidate takes that candidate's dye; the first peak of each dye
// gives the dye's final ratios and angle. False when a dye met no peak.
bool takeFinalPatterns(const std::vector<Candidate>& cand, std::vector<XXX>& peaks, const FinalPatterns& out)
{
    out.goodRatios = 0;
    std::fill(out.ratioFreq, out.ratioFreq + kDyes, 0);
    std::fill(out.angle, out.angle + kDyes, 0);
    for (auto& f : out.lut)
        f = SSTLUT{};
    unsigned met = 0;
    for (auto& p : peaks) {
        p.dye = -1;
        const int d = p.order[0];
        const Candidate* c = findCandidate(cand, d, p.order[1], ratioBinOf(p));
        if (!c)
            continue;
        const int dye = c->dye - 1;
        p.dye = static_cast<signed char>(dye);
        ++out.goodRatios;
        ++out.ratioFreq[dye];
        if (!(met & (1u << dye))) {
            met |= 1u << dye;
            out.lut[dye].dye = static_cast<signed char>(dye + 1);
            for (int k = 0; k < kDyes; ++k) {
                const float r = p.v[k] / p.v[d];
                out.lut[dye].ratio[k] = std::fabs(r) <= kZeroRatio ? 0.0f : r;
            }
            out.angle[dye] = static_cast<int>(p.angle + 0.5f);
        }
    }
    return met == kAllDyes;
}

} // namespace

void measDist(const float v[4], const SSTLUT ref[4], SSTLUT acc[4], int& dye)
{
    float top = 0;
    for (int i = 0; i < 4; ++i)
        top = std::max(top, v[i]);
    float n[4];
    for (int i = 0; i < 4; ++i)
        n[i] = (v[i] <= 0 || top <= 0) ? 0.0f : v[i] / top;
    double best = 1000000.0;
    int pick = 0;
    for (int r = 0; r < 4; ++r) {
        double d = 0;
        for (int i = 0; i < 4; ++i)
            d += std::fabs(static_cast<double>(n[i]) - ref[r].ratio[i]);
        if (d < best) {
            best = d;
            pick = r;
        }
    }
    dye = ref[pick].dye;
    int a1, a2, n1, n2;
    topTwo(acc[pick].ratio, a1, a2);
    topTwo(n, n1, n2);
    if (a1 == n1 && a2 == n2) {
        for (int i = 0; i < 4; ++i)
            acc[pick].ratio[i] = (3.0f * acc[pick].ratio[i] + n[i]) / 4.0f;
    } else {
        dye = -1;
    }
}

void SQSpecSep::profile()
{
    const int n = peakCount();
    PatternCounts counts;
    for (auto& p : m_peaks) {
        bsort(p);
        // A peak whose largest intensity is zero has no pattern to classify.
        if (p.v[p.order[0]] == 0) {
            m_status = STS_FEWPEAKS;
            return;
        }
        ++counts.dominant[p.order[0]];
        ++counts.pair[p.order[0]][p.order[1]];
    }
    if (n == 0) {
        m_status = STS_MISSING_FLUOR;
        return;
    }

    std::vector<Candidate> cand = candidatePatterns(counts, n);
    const Fallbacks fallbacks = countPeaks(cand, m_peaks);
    keepFrequentPatterns(cand, n);
    if (!clusterPatterns(cand)) {
        m_status = STS_MISSING_FLUOR;
        return;
    }
    assignDyes(cand);
    if (!everyDyeHasAPattern(cand, fallbacks)) {
        m_status = STS_MISSING_FLUOR;
        return;
    }
    if (!takeFinalPatterns(cand, m_peaks, {m_final, m_ratioFreq, m_angle, m_goodRatios}))
        m_status = STS_MISSING_FLUOR;
}

int SQSpecSep::panalyze(const SSTLUT ref[4])
{
    const int n = peakCount();
    numkit::FMatrix x, t;
    if (!x.tryResize(std::max(n, 1), 4) || !t.tryResize(std::max(n, 1), 4)) {
        m_status = STS_NOMEM;
        return 1;
    }
    SSTLUT reference[4], acc[4];
    std::copy(ref, ref + 4, reference);
    std::copy(ref, ref + 4, acc);
    bool again = true;
    for (int pass = 1; pass <= 2 && again; ++pass) {
        again = false;
        for (auto& p : m_peaks) {
            int dye = -1;
            measDist(p.v, reference, acc, dye);
            p.dye = static_cast<signed char>(dye);
        }
        std::copy(acc, acc + 4, reference);
        m_goodRatios = 0;
        std::fill(m_ratioFreq, m_ratioFreq + 4, 0);
        unsigned seen = 0;
        int rows = 0;
        for (const auto& p : m_peaks) {
            if (p.dye < 1 || p.dye > 4)
                continue;
            ++rows;
            for (int k = 1; k <= 4; ++k) {
                x[rows][k] = p.v[k - 1];
                t[rows][k] = k == p.dye ? p.v[k - 1] : 0.0f;
            }
            ++m_goodRatios;
            ++m_ratioFreq[p.dye - 1];
            seen |= 1u << (p.dye - 1);
        }
        if (seen != 0xF) {
            if (pass == 1)
                again = true;
            else
                m_status = STS_MISSING_FLUOR;
            continue;
        }
        std::copy(reference, reference + 4, m_final);
        for (int i = 0; i < 4; ++i) {
            XXX r;
            std::copy(m_final[i].ratio, m_final[i].ratio + 4, r.v);
            angleInDegrees(r);
            m_angle[i] = static_cast<int>(r.angle);
        }
        if (domath(x, t, rows) == 0) {
            m_depth = 4;
            if (checkSst(m_sst, 0.6f) != 0) {
                if (pass == 1)
                    again = true;
                else
                    m_status = STS_BOGUS_SST_ELEM;
            }
        } else {
            m_status = STS_BOGUS_SST_ELEM;
            again = true;
        }
    }
    if (m_status == STS_BOGUS_SST_ELEM) {
        bool ones = true;
        for (int c = 0; c < 4; ++c)
            ones = ones && reference[c].ratio[c] == 1.0f;
        if (ones && invertSstlut(reference, 0.6f) == 0) {
            m_status = STS_SUCCESS;
            m_depth = 5;
        }
    }
    return 0;
}

} // namespace qkcore
