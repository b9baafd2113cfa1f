// StrokeGenerator.h -- seeded synthetic scan strokes of a row of capillaries in banks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace siminstrument {

constexpr int kBankSlots = 6;
constexpr int kCapsPerBank = 16;
constexpr int kCapillaries = kBankSlots * kCapsPerBank;
constexpr int kChannels = 2;

/// A dip in the current of every capillary: the signal of records first..last (inclusive) is
/// multiplied by 1 - depth.
struct CurrentSag {
    int firstRecord = 0;
    int lastRecord = 0;
    double depth = 0.0;
};

/// Everything the generator draws from. Positions are in pixels along a forward stroke.
struct StrokeConfig {
    std::uint32_t seed = 1;
    /// Pixels per channel of one stroke (two interleaved samples per pixel).
    int pixels = 3600;
    /// Bank slots with capillaries (non-zero) and without.
    std::array<int, kBankSlots> installed{1, 1, 1, 1, 1, 1};
    /// Background at the first and at the last pixel of a forward stroke, linear in between.
    double backgroundStart = 200.0;
    double backgroundEnd = 200.0;
    /// Shape of the rise from start to end: the fraction x of the stroke raised to this power
    /// (1 is a straight ramp; large powers keep the rise near the end of the stroke).
    double backgroundPower = 1.0;
    /// Standard deviation of the Gaussian noise added to every sample.
    double noiseSigma = 4.0;
    /// Each stroke is shifted by a whole number of pixels drawn evenly from -maxJitter..maxJitter.
    int maxJitter = 2;
    /// true: capillaries are bright peaks on the background; false: dark dips in it.
    bool peaks = true;
    /// Standard deviation of a capillary's Gaussian profile, in capillary pitches.
    double capillaryWidth = 0.3;
    /// Exponent of the profile exp(-|d / width|^power / 2): 2 is a Gaussian; 4 and above give the
    /// flat top and steep walls of a capillary bore.
    double profilePower = 2.0;
    /// Peak height of each capillary in each channel, forward capillary order.
    std::array<std::array<double, kCapillaries>, kChannels> intensity{};
    /// Delay value T of the scan rate: the reverse reading of forward capillary i is taken
    /// delayOf(i) records after the forward reading of the same record.
    double delayValue = 0.225;
    /// Relative change of every capillary's signal per record (a slow trend that delays show).
    double driftPerRecord = 0.0;
    std::vector<CurrentSag> sags;

    /// Every capillary at the same height in both channels.
    void setUniformIntensity(double channel0, double channel1);
};

/// One stroke as the scanner delivers it.
struct Stroke {
    char direction = 'F'; ///< 'F' forward, 'R' reverse
    int record = 0; ///< stroke pair number (a forward and the following reverse stroke)
    int jitter = 0; ///< pixels the stroke was shifted by
    std::vector<std::uint16_t> samples; ///< pixel p: channel 0 at 2p, channel 1 at 2p + 1
};

/// Fraction of the stroke at which capillary j (counted from the start of a stroke) has its
/// centre: margins of 0.042, gaps of 0.022 between banks, 96 equal pitches.
double strokeFraction(int j);
/// The capillary delay D(T, j) = T + 2 (0.5 - T) f(j) of stroke position j.
double capillaryDelay(double T, int j);

/// Generates strokes F, R, F, R, ... (record 0, 0, 1, 1, ...) from a StrokeConfig.
struct ProfileTable;

class StrokeGenerator {
public:
    explicit StrokeGenerator(StrokeConfig config);

    /// The next stroke of the sequence, with a jitter drawn from the seeded generator.
    Stroke next();
    /// A stroke of the given direction and record with a chosen jitter (noise still drawn).
    Stroke make(char direction, int record, int jitter);

    /// Centre of forward capillary i in the pixel coordinates of a stroke of the given
    /// direction, without jitter (channel 0).
    double centre(int capillary, char direction) const;
    /// Pixel pitch of capillaries.
    double pitch() const;
    /// Delay of forward capillary i in records: D(T, 95 - i).
    double delayOf(int capillary) const;
    /// Signal height of forward capillary i in a channel at a time in records (drift and sags).
    double heightAt(int capillary, int channel, double time) const;
    /// The noiseless sample value of a stroke at a pixel and channel (no jitter).
    double expectedSample(char direction, int record, int pixel, int channel) const;

    const StrokeConfig& config() const { return m_config; }

private:
    double gaussian();
    double backgroundAt(double forwardPosition) const;
    double forwardPosition(char direction, int pixel, int channel, int jitter) const;
    const ProfileTable& profiles() const;

    StrokeConfig m_config;
    std::mt19937 m_rng;
    std::uint64_t m_strokes = 0;
    std::vector<double> m_centres; // forward pixel position of each installed capillary, NaN if absent
    mutable std::shared_ptr<const ProfileTable> m_profiles; // shared by generators of one geometry
};

} // namespace siminstrument
