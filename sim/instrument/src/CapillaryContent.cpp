// CapillaryContent.cpp -- seeded reads per capillary and the focus model.
#include "siminstrument/CapillaryContent.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include <os/AtomicFile.h>
#include <os/Numbers.h>
#include <qksynth/SynthTrace.h>

namespace siminstrument {

namespace {

// The mix of a run's reads, as a plate of real samples gives them: most good, some medium, a few
// poor, and blocked capillaries that show almost no signal.
constexpr int kMedium = 16, kPoor = 6, kBlocked = 2;

// The read of a capillary of a class: the class's shapes from the shared read generator, laid over
// the instrument's own lines from its first band on; no primer peak, no current, no clipping (the
// instrument adds its own). The noise is the instrument's, the same for every class: the truth
// holds it, and noise of a class's size would drown what the run's files are checked against (the
// reverse strokes read between two lines). A blocked capillary is a poor read at one per cent of the
// height.
qksynth::SynthParams capillaryParams(const ContentConfig& config, const std::string& cls, int cap)
{
    const qksynth::ReadClass c = cls == "good"     ? qksynth::ReadClass::good
                                 : cls == "medium" ? qksynth::ReadClass::medium
                                                   : qksynth::ReadClass::poor;
    qksynth::SynthParams p = qksynth::readParams(c, cap);
    p.scans = std::max(config.lines, 1);
    p.firstBand = CapillaryContent::kFirstBandLine;
    p.lastBand = std::max(CapillaryContent::kFirstBandLine, p.scans - 40);
    p.maxBands = -1;
    p.primerHeight = 0;
    p.current = 0;
    p.clip16 = false;
    p.noise = 2.0;
    // The host's files hold about 16 times the heights in 16 bits: bands and blobs are scaled so
    // that even a blob under a band stays below the top (a saturated channel is no longer the
    // truth's), on the capillary's own light as baseline.
    p.heightMin *= 0.6;
    p.heightMax *= 0.6;
    p.blobHeight = p.heightMax;
    p.baseline = 0;
    if (cls == "blocked") {
        p.heightMin *= 0.01;
        p.heightMax *= 0.01;
        p.dyeBlobs = 0;
    }
    p.seed = static_cast<std::uint64_t>(config.seed) * 1000003ull + static_cast<std::uint64_t>(cap);
    return p;
}

} // namespace

CapillaryContent::CapillaryContent(const ContentConfig& config)
    : m_config(config), m_sequences(kCapillaries), m_classes(kCapillaries, "good"), m_heights(kCapillaries)
{
    qksynth::SynthRandom spread(0x5eed0000ull + config.seed);
    for (int cap = 0; cap < kCapillaries; ++cap)
        m_best[cap] = config.bestFocus + config.arrayOffset[cap / kCapsPerBank] +
                      config.focusSpread * (2.0 * spread.uniform() - 1.0);
    // Which capillaries are not good: a seeded shuffle of the capillaries, the first ones blocked,
    // then the poor, then the medium.
    std::vector<int> order(kCapillaries);
    for (int cap = 0; cap < kCapillaries; ++cap)
        order[static_cast<std::size_t>(cap)] = cap;
    qksynth::SynthRandom mix(0xC1A55000ull + config.seed);
    for (std::size_t i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[static_cast<std::size_t>(mix.next() % (i + 1))]);
    for (int i = 0; i < kBlocked + kPoor + kMedium; ++i)
        m_classes[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = i < kBlocked ? "blocked"
                                                                                  : i < kBlocked + kPoor
                                                                                      ? "poor"
                                                                                      : "medium";
    for (int cap = 0; cap < kCapillaries; ++cap) {
        const qksynth::SynthTrace trace =
            qksynth::makeTrace(capillaryParams(config, m_classes[static_cast<std::size_t>(cap)], cap));
        m_sequences[cap] = trace.sequence;
        auto& h = m_heights[cap];
        h.resize(trace.observed.size());
        for (std::size_t line = 0; line < h.size(); ++line) {
            for (int c = 0; c < 4; ++c)
                h[line][c] = static_cast<float>(kBrightness + std::max(0.0, trace.observed[line][c]));
        }
    }
}

double CapillaryContent::height(int cap, int channel, int line) const
{
    const auto& h = m_heights[cap];
    if (line < 0 || static_cast<std::size_t>(line) >= h.size())
        return kBrightness;
    return h[static_cast<std::size_t>(line)][channel];
}

double CapillaryContent::focusFactor(int cap, double position) const
{
    const double d = (position - m_best[cap]) / kFocusWidth;
    return 1.0 / (1.0 + d * d);
}

bool CapillaryContent::writeTruth(const std::filesystem::path& folder, std::string* error) const
{
    std::error_code ec;
    std::filesystem::create_directories(folder / "heights", ec);
    if (ec) {
        if (error)
            *error = folder.string() + ": " + ec.message();
        return false;
    }
    std::string fasta;
    char name[32];
    for (int cap = 0; cap < kCapillaries; ++cap) {
        os::snprintf(name, sizeof name, "cap%02d", cap + 1);
        fasta += std::string(">") + name + " " + m_classes[static_cast<std::size_t>(cap)] + "\n";
        const std::string& s = m_sequences[cap];
        for (std::size_t i = 0; i < s.size(); i += 70)
            fasta += s.substr(i, 70) + "\n";
        std::string table;
        char row[96];
        for (std::size_t line = 0; line < m_heights[cap].size(); ++line) {
            const auto& h = m_heights[cap][line];
            os::snprintf(row, sizeof row, "%zu\t%.1f\t%.1f\t%.1f\t%.1f\n", line, h[0], h[1], h[2], h[3]);
            table += row;
        }
        if (!os::replaceFile(folder / "heights" / (std::string(name) + ".txt"), table, error))
            return false;
    }
    return os::replaceFile(folder / "sequences.fasta", fasta, error);
}

} // namespace siminstrument
