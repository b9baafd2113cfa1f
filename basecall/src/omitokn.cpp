// Base caller: the omission check: real band, ambiguous band or noise, from the band's spacing,
// height and cross-band ratio.
#include <qkcore/CFuzzySet.h>
#include <qkcore/FuzzyChecks.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace qkcore {

namespace {

// A gap in step with the spacing gives 0 or 1, half a spacing off gives 0.5; gaps shorter than half
// a spacing count as half off, gaps longer than a spacing as in step (the older builds take their
// remainder).
double gapRatio(double gap, double expected, bool longGapInStep)
{
    if (gap < expected / 2)
        return 0.5;
    if (gap > expected && longGapInStep)
        return 1.0;
    return std::fmod(gap, expected) / expected;
}

} // namespace

int omitokn(const numkit::IVector& expGap, const numkit::DVector& peakHt, const numkit::DVector& troughHt,
            const numkit::IVector& lgap, const numkit::IVector& rgap, const numkit::DVector& xband, int n,
            numkit::FMatrix& M)
{
    const RefineRules& rules = refineRules();
    // Peaks at or below the mean trough level are noise; qkcore caps the level so that a noisy
    // baseline cannot declare real bands noise.
    double m = 0.0;
    for (int i = 1; i <= n; ++i)
        m += troughHt[i];
    if (n > 0)
        m /= n;
    if (rules.capTroughLevel)
        m = std::min(m, static_cast<double>(0.05f));

    const double okSpX[] = {0.2, 0.5, 0.8}, okSpY[] = {1, 0, 1};
    const double tiXbX[] = {1.0, 1.4, 1.8}, tiXbY[] = {1, 0.5, 0};
    const double okXbX[] = {1.2, 1.4}, okXbY[] = {0, 1};
    const double pkX[] = {m, m * rules.peakBreakpoint}, lowY[] = {1, 0}, highY[] = {0, 1};
    const FuzzySetPtr regular = makeFuzzySet(3, okSpX, okSpY);
    const FuzzySetPtr similar = makeFuzzySet(3, tiXbX, tiXbY);
    const FuzzySetPtr dominant = makeFuzzySet(2, okXbX, okXbY);
    const FuzzySetPtr low = makeFuzzySet(2, pkX, lowY);
    const FuzzySetPtr high = makeFuzzySet(2, pkX, highY, 1);
    if (!regular || !similar || !dominant || !low || !high)
        return 0;

    const double concl_x[] = {0.4596, 3.554}, concl_y[] = {0, 0};
    const double ok_x[] = {0.4596, 1.3797, 1.6864}, ok_y[] = {1, 1, 0};
    const double n_x[] = {1.3797, 1.6864, 2.2998, 2.6065}, n_y[] = {0, 1, 1, 0};
    const double omit_x[] = {2.2998, 2.6065, 3.554}, omit_y[] = {0, 1, 1};
    struct Seen {
        double w[3];
        double c, h;
    };
    constexpr std::size_t kSeen = 16;
    std::vector<Seen> seen;
    seen.reserve(kSeen);
    for (int i = 1; i <= n; ++i) {
        const double g = expGap[i];
        if (g == 0)
            return 0;
        const double a = std::max(regular->membership(gapRatio(lgap[i], g, rules.longGapInStep)),
                                  regular->membership(gapRatio(rgap[i], g, rules.longGapInStep)));
        const double hi = high->membership(peakHt[i]);
        const double lo = low->membership(peakHt[i]);
        const double w1 = std::min({dominant->membership(xband[i]), hi, a});
        const double w2 = std::min(similar->membership(xband[i]), hi);
        const double w3 = lo;

        // The conclusion depends on the three rule weights alone, which most bands share (clean
        // bands fire one rule fully): each weight triple is worked out once per call.
        auto known = std::find_if(seen.begin(), seen.end(), [&](const Seen& e) {
            return e.w[0] == w1 && e.w[1] == w2 && e.w[2] == w3;
        });
        if (known == seen.end()) {
            const FuzzySetPtr concl = makeFuzzySet(2, concl_x, concl_y);
            const FuzzySetPtr real = makeFuzzySet(3, ok_x, ok_y);
            const FuzzySetPtr ambiguous = makeFuzzySet(4, n_x, n_y);
            const FuzzySetPtr noise = makeFuzzySet(3, omit_x, omit_y);
            if (!concl || !real || !ambiguous || !noise)
                return 0;
            real->scale(w1);
            ambiguous->scale(w2);
            noise->scale(w3);
            concl->cj(*real, 0);
            concl->cj(*ambiguous, 0);
            concl->cj(*noise, 0);
            Seen e{{w1, w2, w3}, 0.0, 0.0};
            concl->fcentroid(e.c);
            e.h = concl->compatIndex();
            if (seen.size() == kSeen)
                seen.erase(seen.begin());
            seen.push_back(e);
            known = seen.end() - 1;
        }
        const double c = known->c, h = known->h;
        if (c == 0.0 && h == 0.0 && rules.noRuleRow) {
            M[i][1] = 1.0f;
            M[i][2] = 0.5f;
        } else {
            M[i][1] = static_cast<float>(c);
            M[i][2] = static_cast<float>(h);
        }
    }
    return 1;
}

} // namespace qkcore
