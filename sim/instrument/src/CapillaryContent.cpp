// CapillaryContent.cpp -- seeded reads per capillary and the focus model.
#include "siminstrument/CapillaryContent.h"

#include <cstdio>

#include <os/AtomicFile.h>
#include <os/Numbers.h>
#include <qksynth/SynthTrace.h>

namespace siminstrument {

CapillaryContent::CapillaryContent(const ContentConfig& config)
    : m_config(config), m_sequences(kCapillaries), m_heights(kCapillaries)
{
    qksynth::SynthRandom spread(0x5eed0000ull + config.seed);
    for (int cap = 0; cap < kCapillaries; ++cap) {
        m_best[cap] = config.bestFocus + config.arrayOffset[cap / kCapsPerBank] +
                      config.focusSpread * (2.0 * spread.uniform() - 1.0);
        qksynth::SynthParams p;
        p.scans = std::max(config.lines, 1);
        p.firstBand = kFirstBandLine;
        p.lastBand = std::max(kFirstBandLine, p.scans - 40);
        p.noise = 2.0;
        p.seed = static_cast<std::uint64_t>(config.seed) * 1000003ull + static_cast<std::uint64_t>(cap);
        const qksynth::SynthTrace trace = qksynth::makeTrace(p);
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
        fasta += std::string(">") + name + "\n";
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
