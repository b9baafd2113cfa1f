// Synthetic four-dye traces for the base caller's tests and benchmarks: Gaussian bands of a known
// sequence, mixed into four detector channels by a known cross-talk matrix, with baseline and
// noise, all from a seed so every platform makes the same trace.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <qkcore/Wvfm.h>

namespace qksynth {

struct SynthParams {
    int scans = 4000; ///< scan lines
    int firstBand = 200; ///< scan line of the first band
    int lastBand = -1; ///< scan line after which no band starts (-1: scans - 100)
    double spacing = 12.0; ///< scan lines between bands
    double sigma = 2.5; ///< band width (standard deviation, scan lines)
    /// Spacing and width reached at lastBand, changing linearly from firstBand (-1: constant), as
    /// bands draw closer and broaden late in a read.
    double spacingEnd = -1.0;
    double sigmaEnd = -1.0;
    /// A broad peak seen in all four channels (the primer), centred at primerAt; 0: none.
    double primerHeight = 0.0;
    int primerAt = 0;
    double primerWidth = 40.0; ///< its width (standard deviation, scan lines)
    double heightMin = 400.0; ///< band heights are drawn uniformly from [min, max]
    double heightMax = 1600.0;
    /// crossTalk[d][c]: share of dye d seen in channel c (dyes and channels in "ACGT" order).
    double crossTalk[4][4] = {{1.00, 0.35, 0.10, 0.02},
                              {0.20, 1.00, 0.30, 0.08},
                              {0.05, 0.25, 1.00, 0.30},
                              {0.02, 0.08, 0.35, 1.00}};
    /// Scan lines by which each dye's bands run late (dyes in "ACGT" order), as unequal mobilities
    /// make them.
    double dyeOffset[4] = {0.0, 0.0, 0.0, 0.0};
    /// Run current; 0: the trace has none. Bands migrate at the speed the current gives, so a sag
    /// (scan lines begin .. begin + length - 1 at depth times the current) draws the bands in it out.
    double current = 0.0;
    struct Sag {
        int begin = 0;
        int length = 0;
        double depth = 1.0;
    };
    std::vector<Sag> sags;
    double baseline = 0.0; ///< constant offset added to every channel
    double baselineDrift = 0.0; ///< offset added per 1000 scan lines
    double noise = 0.0; ///< standard deviation of the Gaussian noise per sample
    std::uint64_t seed = 1;
    std::string sequence; ///< bases to lay down; empty: drawn at random from the seed
    int maxBands = -1; ///< stop after this many bands (-1: no limit)

    // Features of real reads; every default leaves a trace exactly as it was without them.
    /// Standard deviation (scan lines) of each band-to-band step around the spacing trend.
    double spacingJitter = 0.0;
    /// Per-dye mobility shift (scan lines late, dyes in "ACGT" order) at the first band, fading
    /// along the read with mobilityFade scan lines as its e-folding length: unequal dye mobilities
    /// matter most for short fragments.
    double mobilityShift[4] = {0.0, 0.0, 0.0, 0.0};
    double mobilityFade = 3000.0;
    /// Heights fall by the factor exp(-heightDecay) from the first band to lastBand.
    double heightDecay = 0.0;
    /// Spread of heights by sequence context: each band's height is scaled by exp(contextScatter x
    /// a fixed value in -1..1 of its preceding base and its own).
    double contextScatter = 0.0;
    /// Observed values are clipped to the 16-bit range of the detector, 0 .. 65535.
    bool clip16 = false;
    /// Dye blobs: broad, bright bumps of one dye early in the read, as unincorporated dye gives.
    /// dyeBlobs of them, each of a dye drawn at random, centred within blobSpan scan lines after
    /// firstBand, blobWidth scan lines wide (standard deviation) and blobHeight high times 0.5 .. 1.5.
    /// Drawn from a generator of their own: the bands stay as they are without blobs.
    int dyeBlobs = 0;
    double blobHeight = 3000.0;
    double blobWidth = 15.0;
    int blobSpan = 1500;
    /// Peak heights set by the neighbours, as dye-terminator reads show them: each band's height is
    /// scaled by exp(-contextDepth x w), w a fixed weight of the base before it, its own and the
    /// base after it (a G after an A lowest, w = 1; an A after a G higher, w < 0).
    double contextDepth = 0.0;
    /// Compressions: where a G or C follows a G or C, the band runs compressionPull of the way
    /// towards the band before it with probability compressionRate (draws of their own).
    double compressionRate = 0.0;
    double compressionPull = 0.6;
    /// Mobility drift: each dye's bands run further late (scan lines, dyes in "ACGT" order) per
    /// 1000 scan lines after firstBand, as the dyes' mobilities part along the read.
    double mobilityDrift[4] = {0.0, 0.0, 0.0, 0.0};
    /// Dye amplitudes: each dye's heights are scaled by dyeGain at firstBand, changing linearly to
    /// dyeGainEnd at lastBand (-1: constant), as unequal dye yields and detector responses make them.
    double dyeGain[4] = {1.0, 1.0, 1.0, 1.0};
    double dyeGainEnd[4] = {-1.0, -1.0, -1.0, -1.0};
    /// Low-frequency wander of each channel (standard deviation in counts): octaves of smoothly
    /// joined random levels 64 .. 2048 scan lines apart, each of the same power, so its spectrum
    /// falls about as 1/f. Drawn from a generator of its own.
    double wander = 0.0;
    /// Spikes: single-line jolts, half of them in every channel, half in one; each spikeHeight high
    /// times 0.5 .. 1.5. Drawn from a generator of their own.
    int spikes = 0;
    double spikeHeight = 3000.0;
};

struct SynthTrace {
    std::string sequence; ///< base of each band
    std::vector<double> positions; ///< band centre on the time axis at the full current (scan lines)
    std::vector<std::array<double, 4>> pure; ///< per scan line (0-based), per dye
    std::vector<std::array<double, 4>> observed; ///< per scan line (0-based), per channel
    std::vector<double> current; ///< per scan line (0-based); empty without a current
    /// The separated channels an ideal preprocessing would give, per scan line and dye: the observed
    /// values less the true baseline, unmixed by the true cross-talk matrix, each dye shifted back
    /// by its offset and mobility shift, clipped at 0. Noise stays in.
    std::vector<std::array<double, 4>> ideal;
};

/// Quality classes of the fixed read sets: noise, drift, mobility shifts, widths and the fall of
/// the heights grow from good to poor; medium and poor reads have dye blobs, heights set by their
/// neighbours and compressions, more of each in poor ones.
enum class ReadClass { good, medium, poor };

/// "good", "medium", "poor"; nullptr for another value.
const char* readClassName(ReadClass c);

/// How much the reads of one class differ from one another. fixed: the class's read set as it
/// always was (every read 800 bases after a lead of 2,600 scan lines, one shape per class). wide:
/// each read draws its shape from the ranges readParams documents, from a seed of its own.
enum class Variety { fixed, wide };

/// "fixed", "wide"; nullptr for another value.
const char* varietyName(Variety v);
/// The variety a name gives; false for an unknown name.
bool parseVariety(const std::string& name, Variety& v);

/// Read i of a class: 800 random bases after an empty lead of 2,600 scan lines (longer than the
/// batch caller's default start at 2.89 Hz) with a clipped primer peak; spacing drifting from 13 to
/// 11 scan lines with jitter, widths growing, heights decaying with context scatter, per-dye
/// mobility shifts largest early, cross-talk, baseline drift, noise, a run current and 16-bit
/// clipping. Seeded by class and i.
///
/// With the wide variety read i of a class takes the class's parameters and draws, per read (k = 0,
/// 1, 2 for good, medium, poor; U(a, b) uniform):
/// - read length: maxBands 450 .. 1000; spacing from U(12.5, 14) to U(10.5, 11.5) scan lines;
/// - lead: firstBand 1400 .. 3400 scan lines; a primer peak U(300, 600) scan lines before it,
///   U(25, 50) wide and 8000 .. 70000 high (log-uniform: often saturating, often not);
/// - dye blobs: 0 .. 1 + 2k of them within U(200, 1200) scan lines of the first band, heights
///   U(800, 3000) x (1 + k/2), widths U(10, 25);
/// - per-dye mobility: shifts U(-3, 3) x (1 + k) fading over U(1500, 6000) scan lines, and a drift
///   of U(-0.25, 0.25) x (1 + k/2) scan lines per 1000;
/// - per-dye amplitude: gains exp(U(-0.35, 0.35)) at the first band, times exp(U(-0.3, 0.3)) by the
///   last; cross-talk off the diagonal times U(0.7, 1.3);
/// - width growth: sigma U(1.7, 2.3) to U(2.6, 3.6) + 0.4k; the signal's fall: heightDecay U(0.3,
///   1.0) + 0.3k;
/// - noise: white U(0.6, 1.8) x the class's, wander U(0, 20 + 30k), spikes 0 .. 2 + 3k of
///   U(500, 5000); baseline U(100, 600) + 100k with a drift of U(-10, 30) + 10k per 1000 lines;
/// - neighbour-set heights U(0, 0.3) + 0.3k and compressions at a rate U(0, 0.03) + 0.05k.
/// Scans end 300 lines after the last band's place. The same class, i and variety give the same read.
SynthParams readParams(ReadClass c, int i, Variety v = Variety::fixed);

/// Deterministic generator (splitmix64) with its own uniform and normal draws.
class SynthRandom {
public:
    explicit SynthRandom(std::uint64_t seed) : m_state(seed) { }
    std::uint64_t next();
    double uniform(); ///< [0, 1)
    double normal(); ///< standard normal (Box-Muller)

private:
    std::uint64_t m_state;
};

SynthTrace makeTrace(const SynthParams& p);

/// The observed channels (and the current, when there is one) as a waveform (lane order "ACGT",
/// data source QVTX), read 1..scans.
qkcore::Wvfm toWvfm(const SynthTrace& t, qkcore::Wvfm::DATASRC ds = qkcore::Wvfm::QVTX);

/// Pearson correlation of two series.
double correlation(const std::vector<double>& a, const std::vector<double>& b);

} // namespace qksynth
