// Base caller: per-base quality values by fuzzy inference over each band's measurements.
#include <qkcore/CFuzzySet.h>
#include <qkcore/bandqual.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

namespace qkcore {

namespace {

template <std::size_t N>
FuzzySetPtr makeSet(const double (&x)[N], const double (&y)[N])
{
    return makeFuzzySet(static_cast<int>(N), x, y);
}

// E[k]: the grade of "exactly k of the four signs are good", the best over every choice of k signs
// of the smallest of their grades and of the other signs' negations.
std::array<double, 5> exactlyGood(const std::array<double, 4>& sign)
{
    // The four signs give 16 subsets, and each mask bit decides whether a sign counts as good or
    // as its negation. With grades 1, 1, 1 and 0.3, the subset of the first three gives min(1, 1,
    // 1, 0.7), so e[3] is 0.7, while e[4] is 0.3 and the lower entries are 0.
    std::array<double, 5> e{};
    for (unsigned chosen = 0; chosen < 16; ++chosen) {
        double term = 1.0;
        int k = 0;
        for (int s = 0; s < 4; ++s) {
            if (chosen & (1u << s)) {
                term = std::min(term, sign[static_cast<std::size_t>(s)]);
                ++k;
            } else {
                term = std::min(term, 1.0 - sign[static_cast<std::size_t>(s)]);
            }
        }
        e[static_cast<std::size_t>(k)] = std::max(e[static_cast<std::size_t>(k)], term);
    }
    return e;
}

} // namespace

// Grades each band's height, cross-band ratio, gaps, shape, width and buzz, turns the grades into
// nine rule strengths, and takes the centroid of the output triangles scaled by those strengths as
// the quality. It writes the results back into bands and returns 0 only when an input set cannot
// be made, before any quality has been changed.
int bandqual(BandStatArray& bands)
{
    // Neighbouring height sets overlap, so a height between two classes belongs partly to both and
    // the quality does not jump at a class limit. A height of 0.022, for instance, lies on the
    // falling edge of tinyh and the rising edge of smalh. Moving one breakpoint means checking its
    // neighbour too.
    const double tinyh_x[] = {0, 0.02, 0.03}, tinyh_y[] = {1, 1, 0};
    const double smalh_x[] = {0.015, 0.025, 0.04, 0.05}, smalh_y[] = {0, 1, 1, 0};
    const double modrh_x[] = {0.035, 0.045, 0.14, 0.16}, modrh_y[] = {0, 1, 1, 0};
    const double normh_x[] = {0.135, 0.145, 0.48, 0.55}, normh_y[] = {0, 1, 1, 0};
    const double tallh_x[] = {0.475, 0.485, 1.0}, tallh_y[] = {0, 1, 1};
    // presx has dropped to 0 at 1.35, just where neglx starts to rise. Around that ratio neither
    // set holds, which is why some rules below test 1 - px or 1 - nx instead of the opposite set.
    const double presx_x[] = {1.0, 1.35}, presx_y[] = {1, 0};
    const double neglx_x[] = {1.35, 1.5}, neglx_y[] = {0, 1};
    const double normw_x[] = {-1.0, -0.4, 0.4, 1.0}, normw_y[] = {0, 1, 1, 0};
    const double goods_x[] = {0.4, 0.5, 1.0}, goods_y[] = {0, 1, 1};
    // A gap measure is worst at 0.5 and fully good at 0.3 or 0.7, so this set is a valley and not
    // a ramp.
    const double goodg_x[] = {0.3, 0.5, 0.7}, goodg_y[] = {1, 0, 1};
    const double okbuz_x[] = {0, 0.2, 0.4}, okbuz_y[] = {1, 1, 0};
    const FuzzySetPtr tinyh = makeSet(tinyh_x, tinyh_y), smalh = makeSet(smalh_x, smalh_y),
                      modrh = makeSet(modrh_x, modrh_y), normh = makeSet(normh_x, normh_y),
                      tallh = makeSet(tallh_x, tallh_y), presx = makeSet(presx_x, presx_y),
                      neglx = makeSet(neglx_x, neglx_y), normw = makeSet(normw_x, normw_y),
                      goods = makeSet(goods_x, goods_y), goodg = makeSet(goodg_x, goodg_y),
                      okbuz = makeSet(okbuz_x, okbuz_y);
    for (const FuzzySetPtr* s :
         {&tinyh, &smalh, &modrh, &normh, &tallh, &presx, &neglx, &normw, &goods, &goodg, &okbuz})
        if (!*s)
            return 0;

    // Output grades: triangles over the quality axis, each centred on its breakpoint in the middle.
    const double concn[] = {0, 1, 0};
    // Each inner triangle starts and ends at its neighbours' centres. The outer two reach past 0
    // and 1 so that their centroids stay close to their peaks: the last gives (0.875 + 0.99 +
    // 1.105) / 3 = 0.99.
    const double conc_x[9][3] = {{-0.1, 0.01, 0.125},  {0.01, 0.125, 0.25}, {0.125, 0.25, 0.375},
                                 {0.25, 0.375, 0.5},   {0.375, 0.5, 0.625}, {0.5, 0.625, 0.75},
                                 {0.625, 0.75, 0.875}, {0.75, 0.875, 0.99}, {0.875, 0.99, 1.105}};
    const double conc_x0[] = {0, 1}, conc_y0[] = {0, 0};
    struct Seen {
        double strength[9];
        double q;
    };
    constexpr std::size_t kSeen = 16;
    std::vector<Seen> seen;
    seen.reserve(kSeen);

    for (int i = 0; i < bands.len(); ++i) {
        const BandStat& b = bands.band(i);
        const double th = tinyh->membership(b.hght()), sh = smalh->membership(b.hght());
        const double mh = modrh->membership(b.hght());
        const double hm = std::max({mh, normh->membership(b.hght()), tallh->membership(b.hght())});
        const double px = presx->membership(b.xbnd()), nx = neglx->membership(b.xbnd());
        // Both gaps have to be good, so the worse one sets the grade.
        const double G = std::min(goodg->membership(b.sgap()), goodg->membership(b.lgap()));
        const double S = goods->membership(b.shap());
        const double W = normw->membership(b.widt());
        const double B = okbuz->membership(b.buzz());
        const std::array<double, 5> E = exactlyGood({G, S, W, B});

        // The order must match the rows of conc_x, from lowest quality to highest. A band of
        // height 0.3 and ratio 1.5 with four perfect signs has hm = 1, nx = 1 and E[0] to E[3] all
        // 0, so only the last rule fires, at strength 1.
        const double strength[9] = {
            std::min(th, 1 - G),
            std::min({sh, px, 1 - G}),
            std::min(th, G),
            std::min(std::max(sh, mh), std::max({px, E[1], E[0]})),
            std::min(std::max(sh, mh), std::max({1 - nx, E[2], E[1]})),
            std::min(hm, std::max({1 - nx, 1 - B, E[2]})),
            std::max({std::min({E[2], nx, B, hm}), std::min({G, W, B, 1 - S, nx, hm}),
                      std::min({G, S, W, B, 1 - px, sh})}),
            std::min({E[3], nx, B, hm}),
            std::min({G, S, W, B, nx, hm}),
        };

        // The quality depends on the nine rule strengths alone, which clean bands share: each set
        // of strengths is worked out once per call.
        auto known = std::find_if(seen.begin(), seen.end(), [&](const Seen& e) {
            // Exact comparison works as a key because grades on the flat parts of the sets repeat
            // exactly; a tiny difference merely costs another computation.
            return std::equal(std::begin(strength), std::end(strength), e.strength);
        });
        if (known == seen.end()) {
            const FuzzySetPtr conc = makeSet(conc_x0, conc_y0);
            // A set that cannot be made skips this band alone: its stored quality stays as it was
            // and the call still returns 1.
            if (!conc)
                continue;
            bool built = true;
            for (int k = 0; k < 9 && built; ++k) {
                const FuzzySetPtr grade = makeFuzzySet(3, conc_x[k], concn);
                built = grade != nullptr;
                if (built) {
                    // The triangle must be scaled before it is joined to conc, since the strength
                    // is its weight in the centroid.
                    grade->scale(strength[k]);
                    conc->cj(*grade, 0);
                }
            }
            if (!built)
                continue;
            Seen e{};
            std::copy(std::begin(strength), std::end(strength), e.strength);
            conc->fcentroid(e.q);
            // Dropping the oldest entry keeps the linear search short and the vector within its
            // reserved size.
            if (seen.size() == kSeen)
                seen.erase(seen.begin());
            seen.push_back(e);
            // The search left known at the old end, which erase and push_back invalidate, so it is
            // taken again.
            known = seen.end() - 1;
        }
        const double q = known->q;
        // A gap or an undecided call gets a neutral 0.5 whatever its measurements say.
        const char call = b.call();
        bands.qual(i, call == '-' || call == 'N' ? 0.5f : static_cast<float>(q));
    }
    return 1;
}

} // namespace qkcore
