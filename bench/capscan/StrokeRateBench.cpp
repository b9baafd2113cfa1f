// StrokeRateBench.cpp -- strokes per second for stacking and for intensity reading of 96 capillaries.
//
// The figure to beat is the instrument's own stroke rate: the fastest scan rate the SCANRATE
// command accepts is 3 Hz, taken here as three round trips (six strokes) a second.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "capscan/ZQCapDetectn.h"
#include "capscan/ZQCapReader.h"
#include "siminstrument/ScanPacket.h"

namespace {

using Clock = std::chrono::steady_clock;

std::unique_ptr<IRSP_TYPE> toPacket(const siminstrument::Stroke& s)
{
    auto p = std::make_unique<IRSP_TYPE>();
    const auto b = siminstrument::makeScanPacket(s);
    std::memcpy(p->bytes, b.data(), sizeof p->bytes);
    return p;
}

void report(const char* what, int strokes, double seconds)
{
    const double ours = strokes / seconds;
    const double instrument = 6.0;
    std::printf("%-36s %6d strokes  ours %10.1f strokes/s  instrument %4.1f strokes/s  ratio %8.1f\n", what,
                strokes, ours, instrument, ours / instrument);
}

} // namespace

int main()
{
    siminstrument::StrokeConfig config;
    config.setUniformIntensity(1500, 1200);
    siminstrument::StrokeGenerator g(config);
    constexpr int kStrokes = 200;
    std::vector<std::unique_ptr<IRSP_TYPE>> packets;
    for (int k = 0; k < kStrokes; ++k)
        packets.push_back(toPacket(g.next()));
    const int installed[6] = {1, 1, 1, 1, 1, 1};
    std::printf("input: %d generated strokes of %d pixels, 6 banks of 16 capillaries\n", kStrokes,
                config.pixels);

    // Stacking with the centres searched on every stroke (the locator's steady state).
    ZQCapDetectn det;
    auto t0 = Clock::now();
    for (const auto& p : packets)
        det.InitiateLoc(*p, installed, 1);
    report("stacking and locating (per stroke)", kStrokes,
           std::chrono::duration<double>(Clock::now() - t0).count());

    // Intensity reading once located.
    ZQCapReader reader;
    int used = 0;
    while (used < kStrokes && !reader.Initiate(*packets[used], installed, 1))
        ++used;
    if (used == kStrokes) {
        std::printf("the reader never located the capillaries\n");
        return 1;
    }
    std::uint32_t out0[96], out1[96];
    t0 = Clock::now();
    for (const auto& p : packets)
        reader.GetIntensity(*p, out0, out1);
    report("intensity reading of 96 capillaries", kStrokes,
           std::chrono::duration<double>(Clock::now() - t0).count());
    return 0;
}
