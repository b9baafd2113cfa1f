// Base caller: the gap check: does a long gap in front of a band hide bands, or is it a compression
// the GC content of the bands before it explains?
#include <qkcore/CFuzzySet.h>
#include <qkcore/FuzzyChecks.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qkcore {

namespace {

// Bands before the one checked whose calls count towards its GC window.
constexpr int kWindow = 5;

} // namespace

double weight(int N, int a, int b)
{
    if (N == 0)
        return 0.0;
    const double da = N - a, db = N - b;
    return 1.0 - std::sqrt((da * da + db * db) / (2.0 * N * N));
}

double gcness(int N, int g, int c, int g0, int c0)
{
    const int gRef = g0 != 0 ? g0 : (N + 1) / 2;
    const int cRef = c0 != 0 ? c0 : N - (N + 1) / 2;
    const double w = weight(N, g, c);
    const double wRef = weight(N, gRef, cRef);
    // A reference with no balance at all makes any balanced window fully GC-rich.
    const double r = wRef > 0.0 ? std::min(1.0, w / wRef) : (w > 0.0 ? 1.0 : 0.0);
    return r * r;
}

int gapcheck(const numkit::IVector& expGap, const numkit::IVector& expWid, const numkit::IVector& gap,
             const numkit::IVector& wid, const numkit::Vector<char>& calls, int n, numkit::FMatrix& M)
{
    const RefineRules& rules = refineRules();
    numkit::DVector weights;
    numkit::IVector nG, nC;
    if (!weights.tryResize(1, std::max(n, 0)) || !nG.tryResize(1, std::max(n, 0)) ||
        !nC.tryResize(1, std::max(n, 0))) {
        std::fprintf(stderr, "out of memory in fgapcheck, line %d\n", rules.outOfMemoryLine);
        return 0;
    }

    const double bigwidX[] = {0.0, rules.wideBandEnd}, bigwidY[] = {0, 1};
    const double biggapX[] = {0.3, 0.7}, biggapY[] = {0, 1};
    const double nrgpX[] = {-0.5, 0.0, 0.5}, nrgpY[] = {0, 1, 0};
    const double smgpX[] = {-0.5, 0.0}, smgpY[] = {1, 0};
    const FuzzySetPtr wideBand = makeFuzzySet(2, bigwidX, bigwidY, 3);
    const FuzzySetPtr longGap = makeFuzzySet(2, biggapX, biggapY, 2);
    const FuzzySetPtr normalGap = makeFuzzySet(3, nrgpX, nrgpY, 1);
    const FuzzySetPtr shortGap = makeFuzzySet(2, smgpX, smgpY, 3);
    if (!wideBand || !longGap || !normalGap || !shortGap)
        return 0;

    // A long gap after GC-rich bands is more likely a compression than a missing band.
    for (int i = 1; i <= n; ++i) {
        const int j0 = std::max(1, i - kWindow);
        double sum = 0.0;
        for (int j = j0; j < i; ++j) {
            sum += gap[j];
            nG[i] += calls[j] == 'G';
            nC[i] += calls[j] == 'C';
        }
        const double expected = static_cast<double>(expWid[i]) * (i - j0);
        const double ratio = (expected == 0.0 || sum < expected) ? 1.0 : expected / sum;
        weights[i] = gcness(kWindow, nG[i], nC[i], 2, 2) * ratio;
    }

    const double concl_x[] = {0.5079, 2.5063}, concl_y[] = {0, 0};
    const double norm_x[] = {0.5079, 1.5002, 1.5069}, norm_y[] = {1, 1, 0};
    const double split_x[] = {1.5002, 1.5069, 2.5063}, split_y[] = {0, 1, 1};
    struct Seen {
        double r1, u, centre, compat;
    };
    constexpr std::size_t kSeen = 16;
    std::vector<Seen> seen;
    seen.reserve(kSeen);
    for (int i = 1; i <= n; ++i) {
        if (expGap[i] == 0 || expWid[i] == 0)
            return 0;
        const double eg = expGap[i], ew = expWid[i];
        const double ge = gap[i] / eg - 1;
        const double we = wid[i] / ew - 1;
        const double pge = i == 1 ? 0.0 : gap[i - 1] / eg - 1;
        const double pwe = i == 1 ? 0.0 : wid[i - 1] / ew - 1;

        const double b = longGap->membership(ge);
        const double c = normalGap->membership(ge);
        const double e = shortGap->membership(ge);
        const double e0 = shortGap->membership(pge);
        const double a1 = wideBand->membership(we);
        const double a0 = wideBand->membership(pwe);
        const double w = weights[i];

        const double r1 = std::max({std::min(b, w), std::min({e0, b, 1 - a1, 1 - a0}), c, e});
        double u = std::max(std::min(b, std::max(a0, a1)), std::min({b, 1 - w, 1 - e0}));
        if (rules.wideBandTerms)
            u = std::max(u, std::min(b, 1 - a1));
        // A wide band after a gap just short of long may hold the missing band itself: judge the gap
        // with a quarter of the next one added.
        if (rules.wideBandTerms && a1 >= 0.95f && r1 < 0.4f && u < 0.4f && i < n) {
            const double ge2 = (gap[i] + (gap[i] + gap[i + 1]) / 4) / eg - 1;
            u = std::max(u, std::min(longGap->membership(ge2), a1));
        }

        // The conclusion depends on the two rule weights alone, which most bands share: each pair
        // is worked out once per call.
        auto known =
            std::find_if(seen.begin(), seen.end(), [&](const Seen& k) { return k.r1 == r1 && k.u == u; });
        if (known == seen.end()) {
            const FuzzySetPtr concl = makeFuzzySet(2, concl_x, concl_y);
            const FuzzySetPtr normal = makeFuzzySet(3, norm_x, norm_y);
            const FuzzySetPtr split = makeFuzzySet(3, split_x, split_y);
            if (!concl || !normal || !split)
                return 0;
            normal->scale(r1);
            split->scale(u);
            concl->cj(*normal, 0);
            concl->cj(*split, 0);
            Seen k{r1, u, 0.0, 0.0};
            concl->fcentroid(k.centre);
            k.compat = concl->compatIndex();
            if (seen.size() == kSeen)
                seen.erase(seen.begin());
            seen.push_back(k);
            known = seen.end() - 1;
        }
        M[i][1] = static_cast<float>(known->centre);
        M[i][2] = static_cast<float>(known->compat);
    }
    return 1;
}

} // namespace qkcore
