// Synthetic four-dye trace generator.
#include <qksynth/SynthTrace.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

namespace qksynth {

// Adds a constant to the state and scrambles a copy of it (SplitMix64). Each call moves m_state
// on, so the number and order of draws decide every later value.
std::uint64_t SynthRandom::next()
{
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SynthRandom::uniform()
{
    // Keeps the top 53 bits, which a double holds exactly, and scales them by 2^-53, giving values
    // from 0 up to but not including 1.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

// Box-Muller transform of two uniform draws. A zero u1 is drawn again because its logarithm is
// infinite, and the second normal value the pair could give is dropped.
double SynthRandom::normal()
{
    double u1 = uniform();
    while (u1 <= 0.0)
        u1 = uniform();
    const double u2 = uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

namespace {

const char kBases[] = "ACGT";

// Scan lines by which dye d's band meant for position pos runs late.
double dyeShift(const SynthParams& p, int d, double pos)
{
    double s = p.dyeOffset[d];
    // The shift is full at firstBand and fades from there: 3 scan lines with a fade of 3000 leave
    // 3/e, about 1.1, after 3000 lines. A dye without a shift never divides by mobilityFade.
    if (p.mobilityShift[d] != 0)
        s += p.mobilityShift[d] * std::exp(-(pos - p.firstBand) / p.mobilityFade);
    // The drift is 0 at firstBand and grows by mobilityDrift for every 1000 scan lines after it.
    if (p.mobilityDrift[d] != 0)
        s += p.mobilityDrift[d] * (pos - p.firstBand) / 1000.0;
    return s;
}

// The inverse of the mixing (channel c = sum over dyes d of crossTalk[d][c] x dye d) by
// Gauss-Jordan elimination with partial pivoting; the identity when the matrix is singular.
std::array<std::array<double, 4>, 4> unmixing(const SynthParams& p)
{
    double a[4][8];
    for (int c = 0; c < 4; ++c)
        for (int d = 0; d < 4; ++d) {
            // The indices swap here, as crossTalk is stored by dye and the system to solve has one
            // row per channel. The right half starts as the identity and turns into the inverse.
            a[c][d] = p.crossTalk[d][c];
            a[c][4 + d] = c == d ? 1.0 : 0.0;
        }
    std::array<std::array<double, 4>, 4> inv{};
    for (int col = 0; col < 4; ++col) {
        int piv = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::abs(a[r][col]) > std::abs(a[piv][col]))
                piv = r;
        // No usable pivot is left in this column. inv is still all zero at this point, so setting
        // its diagonal gives the identity.
        if (std::abs(a[piv][col]) < 1e-12) {
            for (int i = 0; i < 4; ++i)
                inv[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 1.0;
            return inv;
        }
        for (int j = 0; j < 8; ++j)
            std::swap(a[col][j], a[piv][j]);
        // Copied first, because the loop overwrites a[col][col] with 1 when j reaches col; g below
        // is copied for the same reason.
        const double f = a[col][col];
        for (int j = 0; j < 8; ++j)
            a[col][j] /= f;
        // Clears the column above the pivot as well as below it, so no back substitution is
        // needed.
        for (int r = 0; r < 4; ++r)
            if (r != col) {
                const double g = a[r][col];
                for (int j = 0; j < 8; ++j)
                    a[r][j] -= g * a[col][j];
            }
    }
    for (int r = 0; r < 4; ++r)
        for (int j = 0; j < 4; ++j)
            inv[static_cast<std::size_t>(r)][static_cast<std::size_t>(j)] = a[r][4 + j];
    return inv;
}

// Undoes makeTrace's steps in reverse: takes off the baseline, unmixes the channels, then moves
// each dye back by its own shift. The shifts differ by dye, so they can only be undone once the
// dyes are apart. Primer, noise, wander and spikes are not taken out.
std::vector<std::array<double, 4>> idealChannels(const SynthParams& p,
                                                 const std::vector<std::array<double, 4>>& observed)
{
    const auto inv = unmixing(p);
    const std::size_t n = observed.size();
    std::vector<std::array<double, 4>> unmixed(n, {0, 0, 0, 0}), out(n, {0, 0, 0, 0});
    for (std::size_t i = 0; i < n; ++i) {
        const double base = p.baseline + p.baselineDrift * static_cast<double>(i) / 1000.0;
        for (std::size_t d = 0; d < 4; ++d) {
            double v = 0;
            for (std::size_t c = 0; c < 4; ++c)
                v += inv[d][c] * (observed[i][c] - base);
            unmixed[i][d] = v;
        }
    }
    for (std::size_t i = 0; i < n; ++i)
        for (int d = 0; d < 4; ++d) {
            // Scan line i + 1 shows dye d's band of position i + 1 - shift: read it where it ran.
            const double from = static_cast<double>(i) + dyeShift(p, d, static_cast<double>(i + 1));
            const double f = std::floor(from);
            const long j = static_cast<long>(f);
            const double w = from - f;
            auto at = [&](long k) {
                return k >= 0 && k < static_cast<long>(n) ? unmixed[static_cast<std::size_t>(k)][d] : 0.0;
            };
            // Lines beyond either end read as 0, and negative results, such as noise below the
            // baseline, are cut to 0.
            out[i][static_cast<std::size_t>(d)] = std::max(0.0, (1 - w) * at(j) + w * at(j + 1));
        }
    return out;
}

// The weight of band k's height by its neighbours (rows the base before, columns its own; then
// its own against the one after), "ACGT" order: a G after an A weakest, an A after a G strong.
double neighbourWeight(const std::string& seq, std::size_t k)
{
    static const double kBefore[4][4] = {
        {0.3, 0.2, 1.0, 0.0}, {0.0, 0.4, 0.5, 0.1}, {-0.4, 0.0, 0.4, 0.6}, {0.1, -0.2, 0.3, 0.4}};
    static const double kAfter[4][4] = {
        {0.0, -0.2, 0.2, 0.0}, {0.1, 0.0, 0.2, -0.1}, {0.0, 0.1, 0.0, 0.2}, {-0.1, 0.0, 0.2, 0.0}};
    auto dye = [](char b) {
        // strchr also finds the terminating zero, so a zero character is ruled out separately.
        const char* at = std::strchr(kBases, b);
        return at && b ? static_cast<int>(at - kBases) : -1;
    };
    // A letter outside ACGT weighs 0, which leaves the height unchanged in makeTrace.
    const int self = dye(seq[k]);
    if (self < 0)
        return 0;
    // Adds one term per known neighbour. The G in AGT gets 1.0 for the A before it and 0.2 for the
    // T after it, so a contextDepth of 1 multiplies its height by exp(-1.2), about 0.30.
    double w = 0;
    if (k > 0 && dye(seq[k - 1]) >= 0)
        w += kBefore[dye(seq[k - 1])][self];
    if (k + 1 < seq.size() && dye(seq[k + 1]) >= 0)
        w += kAfter[self][dye(seq[k + 1])];
    return w;
}

// Dye blobs into the pure dye channels, from draws of their own.
void addBlobs(const SynthParams& p, std::vector<std::array<double, 4>>& pure)
{
    // A generator of its own keeps makeTrace's main draws in step, so adding blobs changes neither
    // the sequence nor the positions.
    SynthRandom draws(p.seed ^ 0xB10BB10BB10BB10Bull);
    const long n = static_cast<long>(pure.size());
    for (int b = 0; b < p.dyeBlobs; ++b) {
        const auto dye = static_cast<std::size_t>(draws.next() % 4);
        const double at = p.firstBand + p.blobSpan * draws.uniform();
        // Heights run from half to one and a half times blobHeight.
        const double height = p.blobHeight * (0.5 + draws.uniform());
        // The floor of one scan line keeps the Gaussian from dividing by zero.
        const double w = std::max(p.blobWidth, 1.0);
        // Six widths out the bump is down to exp(-18) of its height, so the cut leaves no visible
        // edge. Both ends are clamped to the trace.
        const long from = std::max(0L, static_cast<long>(at - 6 * w));
        const long to = std::min(n - 1, static_cast<long>(at + 6 * w));
        for (long i = from; i <= to; ++i) {
            const double d = static_cast<double>(i + 1) - at;
            pure[static_cast<std::size_t>(i)][dye] += height * std::exp(-d * d / (2 * w * w));
        }
    }
}

// Wander and spikes of every channel, per scan line, from draws of their own.
std::vector<std::array<double, 4>> wanderAndSpikes(const SynthParams& p)
{
    const auto n = static_cast<std::size_t>(std::max(0, p.scans));
    std::vector<std::array<double, 4>> out(n, {0, 0, 0, 0});
    if (p.wander > 0) {
        constexpr int kOctaves = 6;
        SynthRandom draws(p.seed ^ 0x3A7D3A7D3A7D3A7Dull);
        // Six independent levels with a sixth of the variance each add up to a deviation of wander
        // where their knots coincide.
        const double amp = p.wander / std::sqrt(static_cast<double>(kOctaves));
        for (std::size_t c = 0; c < 4; ++c)
            for (int o = 0; o < kOctaves; ++o) {
                // The knots lie 64 scan lines apart at the first level and 2048 at the last,
                // mixing quick and slow wander.
                const std::size_t gap = std::size_t{64} << o;
                // The last scan line reads knots j and j + 1 with j at most n / gap, hence the two
                // extra entries.
                std::vector<double> knots(n / gap + 2);
                for (double& k : knots)
                    k = amp * draws.normal();
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t j = i / gap;
                    // Cosine steps between the levels keep the wander free of corners.
                    const double w =
                        0.5 - 0.5 * std::cos(3.14159265358979323846 * static_cast<double>(i % gap) / gap);
                    out[i][c] += (1 - w) * knots[j] + w * knots[j + 1];
                }
            }
    }
    // An empty trace must be skipped, since the position is drawn modulo n.
    if (p.spikes > 0 && n > 0) {
        SynthRandom draws(p.seed ^ 0x5B1CE5B1CE5B1CEull);
        for (int s = 0; s < p.spikes; ++s) {
            const std::size_t at = static_cast<std::size_t>(draws.next() % n);
            const double height = p.spikeHeight * (0.5 + draws.uniform());
            const bool every = draws.uniform() < 0.5;
            // Drawn even when all channels are hit, so each spike uses four draws and later spikes
            // do not depend on that choice.
            const std::size_t one = static_cast<std::size_t>(draws.next() % 4);
            for (std::size_t c = 0; c < 4; ++c)
                if (every || c == one)
                    out[at][c] += height;
        }
    }
    return out;
}

// A uniform draw in [a, b).
double between(SynthRandom& r, double a, double b)
{
    return a + (b - a) * r.uniform();
}

// A class's read drawn from the wide ranges readParams documents.
void widen(SynthParams& p, int k, int i)
{
    // Depends only on class and index, so a read can be repeated. The statements below share this
    // generator: adding, removing or reordering a draw changes all values after it.
    SynthRandom r(0x5EEDD1CE00000000ull + 1000u * static_cast<std::uint64_t>(k) +
                  static_cast<std::uint64_t>(i));
    // Gives 450 to 1000 bands.
    const int bands = 450 + static_cast<int>(r.next() % 551);
    p.maxBands = bands;
    p.spacing = between(r, 12.5, 14.0);
    p.spacingEnd = between(r, 10.5, 11.5);
    p.firstBand = 1400 + static_cast<int>(r.next() % 2001);
    // Room for all bands at the mean of the two spacings, plus 150 lines for jitter. 800 bands at
    // 13 and 11 take 9600 lines, so lastBand is firstBand + 9750 and maxBands normally ends the
    // read first.
    p.lastBand = p.firstBand + static_cast<int>(std::ceil(bands * (p.spacing + p.spacingEnd) / 2)) + 150;
    p.scans = p.lastBand + 300;
    p.primerAt = p.firstBand - static_cast<int>(between(r, 300, 600));
    p.primerWidth = between(r, 25, 50);
    // Uniform in the logarithm, so low and high primers are equally likely by ratio: a draw of 0.5
    // gives about 23700, not 39000.
    p.primerHeight = 8000.0 * std::exp(std::log(70000.0 / 8000.0) * r.uniform());
    // The modulus makes the most 1 + 2k blobs: 1 for k = 0, 5 for k = 2.
    p.dyeBlobs = static_cast<int>(r.next() % static_cast<std::uint64_t>(2 + 2 * k));
    p.blobSpan = static_cast<int>(between(r, 200, 1200));
    p.blobHeight = between(r, 800, 3000) * (1 + 0.5 * k);
    p.blobWidth = between(r, 10, 25);
    p.mobilityFade = between(r, 1500, 6000);
    for (int d = 0; d < 4; ++d) {
        p.mobilityShift[d] = between(r, -3.0, 3.0) * (1 + k);
        p.mobilityDrift[d] = between(r, -0.25, 0.25) * (1 + 0.5 * k);
        // Exponentials of symmetric ranges make a gain as likely as its reciprocal, here about
        // 0.70 to 1.42. The end gain builds on the first and stays positive, as a negative one
        // would switch the ramp off.
        p.dyeGain[d] = std::exp(between(r, -0.35, 0.35));
        p.dyeGainEnd[d] = p.dyeGain[d] * std::exp(between(r, -0.3, 0.3));
        // Scales the values already in p, as noise does below, so calling this twice on the same p
        // would compound them. The diagonal keeps its value.
        for (int c = 0; c < 4; ++c)
            if (c != d)
                p.crossTalk[d][c] *= between(r, 0.7, 1.3);
    }
    p.sigma = between(r, 1.7, 2.3);
    p.sigmaEnd = between(r, 2.6, 3.6) + 0.4 * k;
    p.heightDecay = between(r, 0.3, 1.0) + 0.3 * k;
    p.noise *= between(r, 0.6, 1.8);
    p.wander = between(r, 0, 20 + 30 * k);
    p.spikes = static_cast<int>(r.next() % static_cast<std::uint64_t>(3 + 3 * k));
    p.spikeHeight = between(r, 500, 5000);
    p.baseline = between(r, 100, 600) + 100 * k;
    p.baselineDrift = between(r, -10, 30) + 10 * k;
    p.contextDepth = between(r, 0, 0.3) + 0.3 * k;
    p.compressionRate = between(r, 0, 0.03) + 0.05 * k;
}

} // namespace

const char* varietyName(Variety v)
{
    switch (v) {
    case Variety::fixed:
        return "fixed";
    case Variety::wide:
        return "wide";
    }
    // Reached only by a value outside the enumerators; callers get a null pointer.
    return nullptr;
}

bool parseVariety(const std::string& name, Variety& v)
{
    // Compares exact, case-sensitive names; v is left untouched when none matches.
    for (Variety x : {Variety::fixed, Variety::wide})
        if (name == varietyName(x)) {
            v = x;
            return true;
        }
    return false;
}

const char* readClassName(ReadClass c)
{
    switch (c) {
    case ReadClass::good:
        return "good";
    case ReadClass::medium:
        return "medium";
    case ReadClass::poor:
        return "poor";
    }
    return nullptr;
}

// Sets the class's fixed values first, most of them worse as k rises, and lets the wide variety
// replace or scale them afterwards.
SynthParams readParams(ReadClass cls, int i, Variety v)
{
    const int k = static_cast<int>(cls);
    SynthParams p;
    p.maxBands = 800;
    p.firstBand = 2600;
    p.scans = 12800;
    p.lastBand = 12500;
    p.spacing = 13.0;
    p.spacingEnd = 11.0;
    p.spacingJitter = 0.3 + 0.25 * k;
    p.sigma = 2.0;
    p.sigmaEnd = 3.0 + 0.4 * k;
    p.heightMin = 700;
    p.heightMax = 1500;
    p.heightDecay = 0.6 + 0.3 * k;
    p.contextScatter = 0.2 + 0.1 * k;
    // The first dye has no shift in any class and so serves as the reference; the others grow with
    // 1 + k, so the last goes from 3 to 9 scan lines at k = 2.
    const double shifts[4] = {0.0, 2.0, -1.5, 3.0};
    for (int d = 0; d < 4; ++d)
        p.mobilityShift[d] = shifts[d] * (1 + k);
    p.mobilityFade = 3000.0;
    p.primerHeight = 70000; // saturates the detector
    p.primerAt = 2350;
    p.baseline = 300 + 100 * k;
    p.baselineDrift = 5.0 + 10.0 * k;
    p.noise = 6 + 12 * k;
    p.current = 20.0;
    p.clip16 = true;
    // Seeds of different classes stay apart as long as i is below 1000.
    p.seed = 0x5EED0000u + 1000u * static_cast<std::uint64_t>(k) + static_cast<std::uint64_t>(i);
    // The lowest class keeps the defaults for blobs, neighbour effects and compressions.
    if (k > 0) {
        p.dyeBlobs = 2 * k;
        p.blobHeight = 1500.0 + 1000.0 * k;
        p.blobWidth = 18.0;
        p.contextDepth = 0.3 + 0.3 * k;
        p.compressionRate = 0.05 * k;
        p.compressionPull = 0.4 + 0.1 * k;
    }
    // Must come last, since widen multiplies noise and overwrites many of the values above. It
    // leaves the seed alone.
    if (v == Variety::wide)
        widen(p, k, i);
    return p;
}

// Lays down the bands, adjusts heights and then positions, draws the bands into pure, mixes them
// into observed, and derives ideal from that. Optional effects with generators of their own leave
// the main draws of rnd, and so the sequence, unchanged.
SynthTrace makeTrace(const SynthParams& p)
{
    SynthRandom rnd(p.seed);
    SynthTrace t;
    // A negative lastBand means up to 100 scan lines before the end.
    const int last = p.lastBand < 0 ? p.scans - 100 : p.lastBand;
    std::vector<double> heights;
    // At least 1, because ramp and the height decay divide by it.
    const double along = std::max(1, last - p.firstBand);
    // Linear from the first band to the last; a negative end value means no change. Spacing from
    // 13 to 11 is 12 halfway.
    auto ramp = [&](double from, double to, double pos) {
        return to < 0 ? from : from + (to - from) * (pos - p.firstBand) / along;
    };
    std::vector<double> sigmas;
    // Sequence context: how a band's height depends on the base before it and its own (rows the
    // preceding base, columns this one, "ACGT" order).
    static const double kContext[4][4] = {
        {0.2, -0.6, 0.5, -0.1}, {0.7, -0.3, -0.8, 0.4}, {-0.5, 0.9, 0.1, -0.7}, {0.3, -0.2, 0.6, -0.9}};
    auto dyeOf = [](char b) {
        int d = 0;
        while (d < 4 && kBases[d] != b)
            ++d;
        return d;
    };
    auto step = [&](double pos) {
        const double trend = ramp(p.spacing, p.spacingEnd, pos);
        // Never less than half the trend, so a large negative draw cannot turn bands back or stall
        // the loop while the trend is positive.
        return p.spacingJitter > 0 ? std::max(0.5 * trend, trend + p.spacingJitter * rnd.normal()) : trend;
    };
    // Each band draws its base, then its height, then the jitter to the next one. Both breaks come
    // before any draw of the band they stop.
    for (double pos = p.firstBand; pos <= last; pos += step(pos)) {
        if (p.maxBands >= 0 && static_cast<int>(t.positions.size()) >= p.maxBands)
            break;
        const std::size_t k = t.positions.size();
        char base;
        if (!p.sequence.empty()) {
            if (k >= p.sequence.size())
                break;
            base = p.sequence[k];
        } else {
            // A given sequence skips this draw, so the same seed then yields other heights and
            // jitter than a random one.
            base = kBases[rnd.next() % 4];
        }
        t.sequence += base;
        t.positions.push_back(pos);
        sigmas.push_back(ramp(p.sigma, p.sigmaEnd, pos));
        double h = p.heightMin + (p.heightMax - p.heightMin) * rnd.uniform();
        // Falls to exp(-heightDecay) at the last position: 0.6 leaves about 55 percent.
        if (p.heightDecay != 0)
            h *= std::exp(-p.heightDecay * (pos - p.firstBand) / along);
        if (p.contextScatter != 0 && k > 0) {
            const int a = dyeOf(t.sequence[k - 1]), b = dyeOf(base);
            if (a < 4 && b < 4)
                h *= std::exp(p.contextScatter * kContext[a][b]);
        }
        heights.push_back(h);
    }
    // Effects of whole neighbourhoods, once every band is laid down.
    if (p.contextDepth != 0)
        for (std::size_t k = 0; k < heights.size(); ++k)
            heights[k] *= std::exp(-p.contextDepth * neighbourWeight(t.sequence, k));
    for (std::size_t k = 0; k < heights.size(); ++k) {
        // An unknown letter gives npos, which fails the test d < 4 and leaves the height alone.
        const std::size_t d = std::string_view(kBases).find(t.sequence[k]);
        if (d < 4 && (p.dyeGain[d] != 1.0 || p.dyeGainEnd[d] >= 0))
            heights[k] *= ramp(p.dyeGain[d], p.dyeGainEnd[d], t.positions[k]);
    }
    if (p.compressionRate > 0) {
        SynthRandom draws(p.seed ^ 0xC0C0C0C0C0C0C0C0ull);
        auto gc = [](char b) { return b == 'G' || b == 'C'; };
        // Runs forward, so each pull measures from a neighbour that may have moved already. Bands
        // at 0, 12 and 24, all compressed with a pull of 0.5, end at 0, 6 and 15. The random draw
        // happens only for pairs of G or C.
        for (std::size_t k = 1; k < t.positions.size(); ++k)
            if (gc(t.sequence[k - 1]) && gc(t.sequence[k]) && draws.uniform() < p.compressionRate)
                t.positions[k] -= p.compressionPull * (t.positions[k] - t.positions[k - 1]);
    }
    t.pure.assign(static_cast<std::size_t>(p.scans), {0, 0, 0, 0});
    t.observed.assign(static_cast<std::size_t>(p.scans), {0, 0, 0, 0});
    // Where each scan line lies on the time axis at the full current: during a sag the bands move
    // slower, so that axis advances by the current's fraction per scan line.
    std::vector<double> axis;
    // Without a current, t.current stays empty and the sags have no effect.
    if (p.current > 0) {
        t.current.assign(static_cast<std::size_t>(p.scans), p.current);
        // Sags start at a 1-based scan line and are clamped to the trace. Where two overlap, the
        // later one in the list replaces the earlier.
        for (const SynthParams::Sag& sag : p.sags)
            for (int i = std::max(0, sag.begin - 1); i < std::min(p.scans, sag.begin - 1 + sag.length); ++i)
                t.current[static_cast<std::size_t>(i)] = p.current * sag.depth;
        if (!p.sags.empty()) {
            double u = 0;
            for (int i = 0; i < p.scans; ++i) {
                // At half the current, ten scan lines advance the axis by five, so a band there
                // covers twice as many lines.
                u += t.current[static_cast<std::size_t>(i)] / p.current;
                axis.push_back(u);
            }
        }
    }
    for (std::size_t k = 0; k < t.positions.size(); ++k) {
        const double sigma = sigmas[k];
        // Eight sigmas out a band is down to exp(-32) of its height, too little for the cut to
        // show.
        const int reach = static_cast<int>(std::ceil(8 * sigma));
        int dye = 0;
        while (dye < 4 && kBases[dye] != t.sequence[k])
            ++dye;
        if (dye == 4)
            continue;
        // The shift moves only the drawn band; t.positions keeps the place it was meant for, which
        // ideal restores.
        const double at = t.positions[k] + dyeShift(p, dye, t.positions[k]);
        int from = 0, to = 0;
        if (axis.empty()) {
            const int c = static_cast<int>(std::lround(at));
            from = std::max(0, c - reach);
            to = std::min(p.scans - 1, c + reach);
        } else {
            // Both searches need an axis that never falls, which holds for sag depths of zero or
            // more. A band wholly past the end gets from = scans, and the loop below does not run.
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
    // Added before the mixing, so blobs bleed into other channels through crossTalk just as bands
    // do.
    addBlobs(p, t.pure);
    const bool jolts = p.wander > 0 || p.spikes > 0;
    const std::vector<std::array<double, 4>> extra = jolts ? wanderAndSpikes(p) : decltype(extra){};
    for (int i = 0; i < p.scans; ++i) {
        const double base = p.baseline + p.baselineDrift * i / 1000.0;
        for (int c = 0; c < 4; ++c) {
            double v = base;
            // The primer goes into all four channels at the same height, without passing through
            // pure or crossTalk.
            if (p.primerHeight > 0) {
                const double d = (i + 1 - p.primerAt) / p.primerWidth;
                v += p.primerHeight * std::exp(-d * d / 2);
            }
            for (int d = 0; d < 4; ++d)
                v += t.pure[static_cast<std::size_t>(i)][d] * p.crossTalk[d][c];
            // These draws follow all band draws, so changing the noise leaves sequence, positions
            // and heights as they were.
            if (p.noise > 0)
                v += p.noise * rnd.normal();
            if (jolts)
                v += extra[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)];
            // Comes after every contribution, so that the sum is limited to the 16-bit range
            // rather than its parts.
            if (p.clip16)
                v = std::clamp(v, 0.0, 65535.0);
            t.observed[static_cast<std::size_t>(i)][c] = v;
        }
    }
    // Works from the finished observed channels, so noise and clipping carry over into ideal.
    t.ideal = idealChannels(p, t.observed);
    return t;
}

// Wvfm counts scan lines and channels from 1, the vectors from 0, hence the - 1 in each index.
qkcore::Wvfm toWvfm(const SynthTrace& t, qkcore::Wvfm::DATASRC ds)
{
    const int n = static_cast<int>(t.observed.size());
    qkcore::Wvfm w(n, 4, "ACGT", ds, qkcore::Wvfm::MAX_INTEGRAL);
    for (int i = 1; i <= n; ++i)
        for (int c = 1; c <= 4; ++c)
            w.sc_la_set(i, c, t.observed[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)]);
    // The second bound covers a trace made without a current, whose vector is empty.
    for (int i = 1; i <= n && i <= static_cast<int>(t.current.size()); ++i)
        w.setCurr(i, static_cast<float>(t.current[static_cast<std::size_t>(i - 1)]));
    return w;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    // Series of unequal length are compared over their common start; fewer than two points give 0.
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
    // A constant series has no variance, so the result is 0 instead of a division by zero.
    return saa > 0 && sbb > 0 ? sab / std::sqrt(saa * sbb) : 0;
}

} // namespace qksynth
