// Base caller: the pattern routes of spectral separation: clustering of peak patterns (profile) and
// the nearest-pattern refinement (panalyze, measDist).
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
    int countD[4] = {}, countDS[4][4] = {};
    for (auto& p : m_peaks) {
        bsort(p);
        if (p.v[p.order[0]] == 0) {
            m_status = STS_FEWPEAKS;
            return;
        }
        ++countD[p.order[0]];
        ++countDS[p.order[0]][p.order[1]];
    }
    if (n == 0) {
        m_status = STS_MISSING_FLUOR;
        return;
    }

    std::vector<Candidate> cand;
    for (int d = 0; d < 4; ++d) {
        const double f = static_cast<double>(countD[d]) / n;
        if (f <= 0.05)
            continue;
        for (int s = 0; s < 4; ++s) {
            if (s == d || static_cast<double>(countDS[d][s]) / (n * f) <= 0.05)
                continue;
            for (int b = 0; b < 5; ++b)
                cand.push_back({d, b, s, 0, 0, 0});
        }
    }
    auto binOf = [](const XXX& p) { return ratioBin(p.v[p.order[1]] / p.v[p.order[0]]); };
    auto findCandidate = [&cand](int d, int s, int b) -> Candidate* {
        for (auto& c : cand)
            if (c.d == d && c.s == s && c.b == b)
                return &c;
        return nullptr;
    };
    for (const auto& p : m_peaks)
        if (Candidate* c = findCandidate(p.order[0], p.order[1], binOf(p)))
            ++c->count;

    Candidate best[4];
    bool hasBest[4] = {};
    for (const auto& c : cand)
        if (!hasBest[c.d] || c.count > best[c.d].count) {
            best[c.d] = c;
            best[c.d].dye = c.d + 1;
            hasBest[c.d] = true;
        }

    int pctSum[4] = {};
    for (auto& c : cand) {
        c.count = c.count * 100 / n;
        pctSum[c.d] += c.count;
    }
    std::erase_if(cand, [&pctSum](const Candidate& c) {
        return c.count < 5 && (c.b > 1 || c.count == 0 || pctSum[c.d] / c.count > 5);
    });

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
    if (clusters < 4) {
        m_status = STS_MISSING_FLUOR;
        return;
    }
    std::vector<int> total(static_cast<std::size_t>(clusters) + 1, 0);
    for (const auto& c : cand)
        total[static_cast<std::size_t>(c.cluster)] += c.count;
    while (clusters > 4) {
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

    unsigned dom[5] = {}, sec[5] = {}, bins[5] = {}, assigned[5] = {};
    for (const auto& c : cand) {
        dom[c.cluster] |= 1u << c.d;
        sec[c.cluster] |= 1u << c.s;
        bins[c.cluster] |= 1u << c.b;
    }
    auto taken = [&assigned](unsigned bit) {
        for (int k = 1; k <= 4; ++k)
            if (assigned[k] & bit)
                return true;
        return false;
    };
    for (int i = 1; i <= 4; ++i) {
        if (std::popcount(dom[i]) != 1)
            continue;
        bool shared = false, lowerBins = false;
        for (int k = 1; k <= 4; ++k) {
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
    for (int i = 1; i <= 4; ++i) {
        if (assigned[i])
            continue;
        unsigned rem = dom[i];
        for (int k = 1; k <= 4; ++k)
            if (k != i)
                rem &= ~(assigned[k] ? (dom[k] & assigned[k]) : dom[k]);
        if (std::popcount(rem) == 1)
            assigned[i] = rem;
    }
    for (int i = 1; i <= 4; ++i) {
        if (assigned[i])
            continue;
        unsigned others = 0;
        for (int k = 1; k <= 4; ++k)
            if (k != i)
                others |= assigned[k];
        const unsigned rem = sec[i] & ~others;
        assigned[i] = rem ? rem : dom[i];
    }
    unsigned found = 0;
    for (auto& c : cand) {
        c.dye = dyeOfMask(assigned[c.cluster]);
        if (c.dye)
            found |= 1u << (c.dye - 1);
    }
    if (found != 0xF) {
        std::erase_if(cand, [](const Candidate& c) { return c.dye == 0; });
        for (int d = 0; d < 4; ++d)
            if (!(found & (1u << d)) && hasBest[d] && best[d].count > 0) {
                cand.push_back(best[d]);
                found |= 1u << d;
            }
        if (found != 0xF) {
            m_status = STS_MISSING_FLUOR;
            return;
        }
    }

    m_goodRatios = 0;
    std::fill(m_ratioFreq, m_ratioFreq + 4, 0);
    std::fill(m_angle, m_angle + 4, 0);
    for (auto& f : m_final)
        f = SSTLUT{};
    unsigned met = 0;
    for (auto& p : m_peaks) {
        p.dye = -1;
        const int d = p.order[0], s = p.order[1], b = binOf(p);
        const Candidate* c = nullptr;
        for (const auto& k : cand)
            if (k.d == d && k.s == s && k.b == b) {
                c = &k;
                break;
            }
        if (!c)
            continue;
        const int dye = c->dye - 1;
        p.dye = static_cast<signed char>(dye);
        ++m_goodRatios;
        ++m_ratioFreq[dye];
        if (!(met & (1u << dye))) {
            met |= 1u << dye;
            m_final[dye].dye = static_cast<signed char>(dye + 1);
            for (int k = 0; k < 4; ++k) {
                const float r = p.v[k] / p.v[d];
                m_final[dye].ratio[k] = std::fabs(r) <= 0.001f ? 0.0f : r;
            }
            m_angle[dye] = static_cast<int>(p.angle + 0.5f);
        }
    }
    if (met != 0xF)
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
