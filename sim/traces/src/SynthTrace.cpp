// Synthetic four-dye trace generator.
#include <qksynth/SynthTrace.h>

#include <algorithm>
#include <cmath>

namespace qksynth {

std::uint64_t SynthRandom::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SynthRandom::uniform()
{
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SynthRandom::normal()
{
    double u1 = uniform();
    while (u1 <= 0.0)
        u1 = uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

SynthTrace makeTrace(const SynthParams& p)
{
    SynthRandom rnd(p.seed);
    SynthTrace t;
    const int last = p.lastBand < 0 ? p.scans - 100 : p.lastBand;
    static const char kBases[] = "ACGT";
    std::vector<double> heights;
    const double along = std::max(1, last - p.firstBand);
    auto ramp = [&](double from, double to, double pos) {
        return to < 0 ? from : from + (to - from) * (pos - p.firstBand) / along;
    };
    std::vector<double> sigmas;
    for (double pos = p.firstBand; pos <= last; pos += ramp(p.spacing, p.spacingEnd, pos)) {
        if (p.maxBands >= 0 && static_cast<int>(t.positions.size()) >= p.maxBands)
            break;
        const std::size_t k = t.positions.size();
        char base;
        if (!p.sequence.empty()) {
            if (k >= p.sequence.size())
                break;
            base = p.sequence[k];
        } else {
            base = kBases[rnd.next() % 4];
        }
        t.sequence += base;
        t.positions.push_back(pos);
        sigmas.push_back(ramp(p.sigma, p.sigmaEnd, pos));
        heights.push_back(p.heightMin + (p.heightMax - p.heightMin) * rnd.uniform());
    }
    t.pure.assign(static_cast<std::size_t>(p.scans), {0, 0, 0, 0});
    t.observed.assign(static_cast<std::size_t>(p.scans), {0, 0, 0, 0});
    // Where each scan line lies on the time axis at the full current: during a sag the bands move
    // slower, so that axis advances by the current's fraction per scan line.
    std::vector<double> axis;
    if (p.current > 0) {
        t.current.assign(static_cast<std::size_t>(p.scans), p.current);
        for (const SynthParams::Sag& sag : p.sags)
            for (int i = std::max(0, sag.begin - 1); i < std::min(p.scans, sag.begin - 1 + sag.length); ++i)
                t.current[static_cast<std::size_t>(i)] = p.current * sag.depth;
        if (!p.sags.empty()) {
            double u = 0;
            for (int i = 0; i < p.scans; ++i) {
                u += t.current[static_cast<std::size_t>(i)] / p.current;
                axis.push_back(u);
            }
        }
    }
    for (std::size_t k = 0; k < t.positions.size(); ++k) {
        const double sigma = sigmas[k];
        const int reach = static_cast<int>(std::ceil(8 * sigma));
        int dye = 0;
        while (dye < 4 && kBases[dye] != t.sequence[k])
            ++dye;
        if (dye == 4)
            continue;
        const double at = t.positions[k] + p.dyeOffset[dye];
        int from = 0, to = 0;
        if (axis.empty()) {
            const int c = static_cast<int>(std::lround(at));
            from = std::max(0, c - reach);
            to = std::min(p.scans - 1, c + reach);
        } else {
            from = static_cast<int>(std::lower_bound(axis.begin(), axis.end(), at - reach) - axis.begin());
            to = std::min(
                p.scans - 1,
                static_cast<int>(std::upper_bound(axis.begin(), axis.end(), at + reach) - axis.begin()));
        }
        for (int i = from; i <= to; ++i) {
            // scan lines are 1-based
            const double d = (axis.empty() ? i + 1 : axis[static_cast<std::size_t>(i)]) - at;
            t.pure[static_cast<std::size_t>(i)][static_cast<std::size_t>(dye)] +=
                heights[k] * std::exp(-d * d / (2 * sigma * sigma));
        }
    }
    for (int i = 0; i < p.scans; ++i) {
        const double base = p.baseline + p.baselineDrift * i / 1000.0;
        for (int c = 0; c < 4; ++c) {
            double v = base;
            if (p.primerHeight > 0) {
                const double d = (i + 1 - p.primerAt) / 40.0;
                v += p.primerHeight * std::exp(-d * d / 2);
            }
            for (int d = 0; d < 4; ++d)
                v += t.pure[static_cast<std::size_t>(i)][d] * p.crossTalk[d][c];
            if (p.noise > 0)
                v += p.noise * rnd.normal();
            t.observed[static_cast<std::size_t>(i)][c] = v;
        }
    }
    return t;
}

qkcore::Wvfm toWvfm(const SynthTrace& t, qkcore::Wvfm::DATASRC ds)
{
    const int n = static_cast<int>(t.observed.size());
    qkcore::Wvfm w(n, 4, "ACGT", ds, qkcore::Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 4; ++c)
            w.sc_la_set(i, c, t.observed[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)]);
    for (int i = 1; i <= n && i <= static_cast<int>(t.current.size()); ++i)
        w.setCurr(i, static_cast<float>(t.current[static_cast<std::size_t>(i - 1)]));
    return w;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (n < 2)
        return 0;
    double ma = 0, mb = 0;
    for (std::size_t i = 0; i < n; ++i)
        ma += a[i], mb += b[i];
    ma /= n;
    mb /= n;
    double sab = 0, saa = 0, sbb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sab += (a[i] - ma) * (b[i] - mb);
        saa += (a[i] - ma) * (a[i] - ma);
        sbb += (b[i] - mb) * (b[i] - mb);
    }
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

} // namespace qksynth
