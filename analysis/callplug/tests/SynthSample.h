// SynthSample.h -- a seeded synthetic four-dye run as the host hands it over: four channel arrays the
// caller owns, with the cross-talk it was mixed by.
#pragma once

#include <qksynth/SynthTrace.h>

#include <array>
#include <vector>

namespace callplug::test {

struct SynthSample {
    static constexpr double kRate = 5.0; ///< scans per second

    /// 20 minutes of bands with a drifting baseline and noise.
    explicit SynthSample(int scans = 6000, std::uint64_t seed = 7, double spacing = 12.0, double sigma = 2.5)
    {
        params.scans = scans;
        params.firstBand = 300;
        params.spacing = spacing;
        params.sigma = sigma;
        params.baseline = 150.0;
        params.baselineDrift = 40.0;
        params.noise = 4.0;
        params.seed = seed;
        trace = qksynth::makeTrace(params);
        for (int c = 0; c < 4; ++c) {
            data[c].resize(static_cast<std::size_t>(scans));
            for (int i = 0; i < scans; ++i)
                data[c][i] = trace.observed[static_cast<std::size_t>(i)][c];
            rows[c] = data[c].data();
        }
    }

    /// The mixing matrix: channel c of the observed data holds mixing(c, d) times dye d.
    double mixing(int c, int d) const { return params.crossTalk[d][c]; }

    qksynth::SynthParams params;
    qksynth::SynthTrace trace;
    std::array<std::vector<double>, 4> data;
    double* rows[4];
};

} // namespace callplug::test
