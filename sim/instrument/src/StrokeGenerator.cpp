// StrokeGenerator.cpp -- synthetic strokes: Gaussian capillary profiles on a sloped background.
#include "siminstrument/StrokeGenerator.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <mutex>

namespace siminstrument {

namespace {
constexpr double kMargin = 0.042;
constexpr double kBankGap = 0.022;
constexpr double kPitch = (1.0 - 2 * kMargin - 5 * kBankGap) / kCapillaries;
// Beyond this many standard deviations a capillary adds nothing measurable.
constexpr double kReach = 6.0;

/// Calls add(capillary, weight) for every capillary whose profile reaches forward position x,
/// in increasing capillary order.
template <typename Add>
void visitProfiles(double x, int pixels, const std::vector<double>& centres, double sigma, double power,
                   Add add)
{
    const int first = std::max(0, static_cast<int>((x / pixels - kMargin) / kPitch) - 16);
    // (the estimate ignores the bank gaps, which hold back at most 14 pitches)
    for (int i = first; i < kCapillaries; ++i) {
        const double c = centres[static_cast<std::size_t>(i)];
        if (std::isnan(c))
            continue;
        const double d = (x - c) / sigma;
        if (d < -kReach)
            break;
        if (d > kReach)
            continue;
        add(i, std::exp(-0.5 * std::pow(std::fabs(d), power)));
    }
}
} // namespace

/// The profile weights of every pixel and channel of both directions: they depend on the geometry
/// alone, and computing them (a power and an exponential per capillary and sample) was most of the
/// time of a stroke.
struct ProfileTable {
    int pixels = 0;
    std::array<int, kBankSlots> installed{};
    double width = 0;
    double power = 0;
    std::vector<std::uint32_t> begin; // entries of (direction, pixel, channel), and one past the last
    std::vector<std::uint8_t> capillary;
    std::vector<double> weight;

    static std::size_t index(char direction, int pixel, int channel, int pixels)
    {
        return (static_cast<std::size_t>(direction == 'R' ? pixels : 0) + static_cast<std::size_t>(pixel)) *
                   kChannels +
               static_cast<std::size_t>(channel);
    }
};

namespace {
std::shared_ptr<const ProfileTable> sharedProfiles(const StrokeConfig& config,
                                                   const std::vector<double>& centres, double sigma)
{
    // Scan packets make a generator per stroke; a few geometries are in use at a time. Never
    // destroyed: an instrument that lives to the process's end (the fuzz target's) may still be
    // making a stroke on its own thread while the exit handlers run.
    static std::mutex& mutex = *new std::mutex;
    static auto& kept = *new std::deque<std::shared_ptr<const ProfileTable>>;
    std::lock_guard lock(mutex);
    for (const auto& t : kept) {
        if (t->pixels == config.pixels && t->installed == config.installed &&
            t->width == config.capillaryWidth && t->power == config.profilePower)
            return t;
    }
    auto t = std::make_shared<ProfileTable>();
    t->pixels = config.pixels;
    t->installed = config.installed;
    t->width = config.capillaryWidth;
    t->power = config.profilePower;
    const int n = std::max(0, config.pixels);
    t->begin.reserve(2 * static_cast<std::size_t>(n) * kChannels + 1);
    for (char direction : {'F', 'R'}) {
        for (int p = 0; p < n; ++p) {
            for (int c = 0; c < kChannels; ++c) {
                t->begin.push_back(static_cast<std::uint32_t>(t->weight.size()));
                const double q = p + 0.5 * c;
                const double x = direction == 'R' ? n - 1 - q : q;
                visitProfiles(x, n, centres, sigma, config.profilePower, [&](int i, double w) {
                    t->capillary.push_back(static_cast<std::uint8_t>(i));
                    t->weight.push_back(w);
                });
            }
        }
    }
    t->begin.push_back(static_cast<std::uint32_t>(t->weight.size()));
    if (kept.size() >= 8)
        kept.pop_front();
    kept.push_back(t);
    return t;
}
} // namespace

double strokeFraction(int j)
{
    return kMargin + kBankGap * (j / kCapsPerBank) + kPitch * (j + 0.5);
}

double capillaryDelay(double T, int j)
{
    return T + 2.0 * (0.5 - T) * strokeFraction(j);
}

void StrokeConfig::setUniformIntensity(double channel0, double channel1)
{
    intensity[0].fill(channel0);
    intensity[1].fill(channel1);
}

StrokeGenerator::StrokeGenerator(StrokeConfig config)
    : m_config(std::move(config)), m_rng(m_config.seed), m_centres(kCapillaries)
{
    for (int i = 0; i < kCapillaries; ++i) {
        m_centres[i] = m_config.installed[i / kCapsPerBank] ? strokeFraction(i) * m_config.pixels
                                                            : std::numeric_limits<double>::quiet_NaN();
    }
}

double StrokeGenerator::pitch() const
{
    return kPitch * m_config.pixels;
}

double StrokeGenerator::centre(int capillary, char direction) const
{
    const double x = strokeFraction(capillary) * m_config.pixels;
    return direction == 'R' ? m_config.pixels - 1 - x : x;
}

double StrokeGenerator::delayOf(int capillary) const
{
    return capillaryDelay(m_config.delayValue, kCapillaries - 1 - capillary);
}

double StrokeGenerator::heightAt(int capillary, int channel, double time) const
{
    double h = m_config.intensity[channel][capillary] * (1.0 + m_config.driftPerRecord * time);
    const int record = static_cast<int>(std::floor(time));
    for (const CurrentSag& sag : m_config.sags) {
        if (record >= sag.firstRecord && record <= sag.lastRecord)
            h *= 1.0 - sag.depth;
    }
    return h;
}

// Position along the forward stroke that a stroke's pixel sees. Channel 1 is read half a pixel
// later than channel 0 in the direction of travel.
double StrokeGenerator::forwardPosition(char direction, int pixel, int channel, int jitter) const
{
    const double p = pixel + 0.5 * channel - jitter;
    return direction == 'R' ? m_config.pixels - 1 - p : p;
}

double StrokeGenerator::backgroundAt(double x) const
{
    // A flat background needs no power per sample (0 times the power is exactly 0).
    if (m_config.backgroundEnd == m_config.backgroundStart)
        return m_config.backgroundStart;
    const double f = std::clamp(x / std::max(1, m_config.pixels - 1), 0.0, 1.0);
    return m_config.backgroundStart +
           (m_config.backgroundEnd - m_config.backgroundStart) * std::pow(f, m_config.backgroundPower);
}

const ProfileTable& StrokeGenerator::profiles() const
{
    if (!m_profiles)
        m_profiles = sharedProfiles(m_config, m_centres, m_config.capillaryWidth * pitch());
    return *m_profiles;
}

double StrokeGenerator::expectedSample(char direction, int record, int pixel, int channel) const
{
    const double x = forwardPosition(direction, pixel, channel, 0);
    const double background = backgroundAt(x);
    double signal = 0.0;
    auto add = [&](int i, double weight) {
        const double time = record + (direction == 'R' ? delayOf(i) : 0.0);
        signal += heightAt(i, channel, time) * weight;
    };
    if (pixel >= 0 && pixel < m_config.pixels && channel >= 0 && channel < kChannels) {
        const ProfileTable& t = profiles();
        const std::size_t at = ProfileTable::index(direction, pixel, channel, m_config.pixels);
        for (std::uint32_t k = t.begin[at]; k < t.begin[at + 1]; ++k)
            add(t.capillary[k], t.weight[k]);
    } else {
        visitProfiles(x, m_config.pixels, m_centres, m_config.capillaryWidth * pitch(), m_config.profilePower,
                      add);
    }
    return m_config.peaks ? background + signal : std::max(0.0, background - signal);
}

double StrokeGenerator::gaussian()
{
    // Box-Muller on the engine's own bits, so a seed gives the same strokes on every platform.
    const double u1 = (static_cast<double>(m_rng()) + 1.0) / 4294967296.0;
    const double u2 = static_cast<double>(m_rng()) / 4294967296.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
}

Stroke StrokeGenerator::make(char direction, int record, int jitter)
{
    Stroke s;
    s.direction = direction;
    s.record = record;
    s.jitter = jitter;
    s.samples.resize(static_cast<std::size_t>(m_config.pixels) * kChannels);
    // Each capillary's height in the stroke, once (expectedSample's terms, in its order).
    std::array<std::array<double, kCapillaries>, kChannels> height{};
    for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < kCapillaries; ++i)
            height[c][i] = heightAt(i, c, record + (direction == 'R' ? delayOf(i) : 0.0));
    const ProfileTable& t = profiles();
    for (int p = 0; p < m_config.pixels; ++p) {
        for (int c = 0; c < kChannels; ++c) {
            const int source = p - jitter;
            double v;
            if (source >= 0 && source < m_config.pixels) {
                const std::size_t at = ProfileTable::index(direction, source, c, m_config.pixels);
                double signal = 0.0;
                for (std::uint32_t k = t.begin[at]; k < t.begin[at + 1]; ++k)
                    signal += height[c][t.capillary[k]] * t.weight[k];
                const double background = backgroundAt(forwardPosition(direction, source, c, 0));
                v = m_config.peaks ? background + signal : std::max(0.0, background - signal);
            } else {
                // Outside the scanned span the background continues.
                v = backgroundAt(forwardPosition(direction, p, c, jitter));
            }
            if (m_config.noiseSigma > 0)
                v += m_config.noiseSigma * gaussian();
            s.samples[2 * static_cast<std::size_t>(p) + c] =
                static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L));
        }
    }
    return s;
}

Stroke StrokeGenerator::next()
{
    const char direction = (m_strokes % 2 == 0) ? 'F' : 'R';
    const int record = static_cast<int>(m_strokes / 2);
    ++m_strokes;
    int jitter = 0;
    if (m_config.maxJitter > 0) {
        const auto span = static_cast<std::uint32_t>(2 * m_config.maxJitter + 1);
        jitter = static_cast<int>(m_rng() % span) - m_config.maxJitter;
    }
    return make(direction, record, jitter);
}

} // namespace siminstrument
