// CapillaryContent.h -- what each capillary of the simulated instrument shows: four dye channels
// of a seeded synthetic read per scan line, dimmed by how far the focus stage is from the
// capillary's best focus. The reads are a seeded mix of the shared read generator's classes.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "siminstrument/StrokeGenerator.h"

namespace siminstrument {

struct ContentConfig {
    std::uint32_t seed = 1;
    /// Scan lines of each capillary's read; later lines show the capillary's bare brightness.
    int lines = 12000;
    /// The focus position every capillary's best focus starts from, in stage steps.
    double bestFocus = 1350.0;
    /// Each array's best focus lies this many steps off bestFocus.
    std::array<double, kBankSlots> arrayOffset{};
    /// Each capillary's best focus is spread evenly over +-focusSpread steps (seeded).
    double focusSpread = 20.0;
};

class CapillaryContent {
public:
    static constexpr double kFocusWidth = 150.0; ///< steps from best focus at which the signal halves
    static constexpr double kBrightness = 300.0; ///< a capillary's own light under the dyes
    static constexpr int kFirstBandLine = 20;

    explicit CapillaryContent(const ContentConfig& config);

    /// Height of capillary `cap` (forward order, 0 to 95) in dye channel `channel` (0 to 3) at
    /// scan line `line` (0-based), before focus.
    double height(int cap, int channel, int line) const;
    /// The fraction of its signal capillary `cap` gives with the stage at `position`:
    /// 1 / (1 + ((position - best) / 150)^2).
    double focusFactor(int cap, double position) const;
    double bestFocusOf(int cap) const { return m_best[cap]; }
    /// The called sequence of capillary `cap`'s read.
    const std::string& sequence(int cap) const { return m_sequences[cap]; }
    /// The class of capillary `cap`'s read: "good", "medium" or "poor" (the shared read
    /// generator's classes), or "blocked" (almost no signal).
    const std::string& readClass(int cap) const { return m_classes[static_cast<std::size_t>(cap)]; }

    /// Writes the truth into `folder`: "sequences.fasta" (one record per capillary, named cap01
    /// to cap96 in forward order, its read class as the description) and "heights/capNN.txt" (per line: the line number from 0 and
    /// the four channel heights, tab-separated). False with a reason on failure.
    bool writeTruth(const std::filesystem::path& folder, std::string* error) const;

private:
    ContentConfig m_config;
    std::array<double, kCapillaries> m_best{};
    std::vector<std::string> m_sequences;
    std::vector<std::string> m_classes;
    std::vector<std::vector<std::array<float, 4>>> m_heights; // [cap][line]
};

} // namespace siminstrument
