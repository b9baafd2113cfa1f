// BenchCanvas.cpp -- bench_canvas [--rounds N]: full repaints of a 1280 x 1024 canvas picture of a
// 4000 x 5000 two-channel 16-bit gel at zoom 1/4, 1/1 and 4/1, beside numpy painting the same
// picture of the same samples, and the slowest zoom fraction search (9999999).
//
// Each repaint is timed warm (the display strips cached, as when a window is uncovered) and fresh
// (every display strip converted again from the raw cache, as after a zoom or a colour change);
// the fresh one is numpy's work too, and the ratio is set on it.
// Clock: CPU time of the work alone on both sides (ours: this process's CPU clock; numpy's:
// time.process_time in its own process, the samples and tables read before any timing).
// Statistic: the median of N rounds (default 5) after one untimed warm round each, ours and numpy's
// taking turns. Peer: canvas_peer.py, one 65536-entry table per channel that folds range, curve and
// palette into one look-up (np.take of the shown samples, every DEN-th one below 1/1), the second
// channel ORed in place, and at 4/1 one enlargement by broadcasting.
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerProcess.h>
#include <display/CanvasRender.h>
#include <display/ZoomRules.h>

#include <imag/DiscardImage.h>
#include <imag/Img.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kW = 4000;
constexpr int kH = 5000;
constexpr int kViewW = 1280;
constexpr int kViewH = 1024;

struct Shown : blotara::ChannelShownSource {
    int ChannelCount() const override { return 2; }
    bool IsChannelShown(int) const override { return true; }
};

} // namespace

int main(int argc, char** argv)
{
    int rounds = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));

    const std::uint16_t bits = 16;
    std::mt19937 rng(1);
    std::unique_ptr<MemImg> images[2];
    ImageTransport transports[2];
    std::unique_ptr<DiscardImage> raw[2];
    std::unique_ptr<DiscardImage> display[2];
    DiscardImage* caches[2] = {};
    blotara::CurveTable curve{};
    blotara::ZQColorMapper::BuildCurveTable(curve.data(), -20, 0, 0);
    // The peer's input: both channels' samples, then a table per channel.
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench_canvas_" + std::to_string(::getpid()) + ".raw");
    std::ofstream peerInput(work, std::ios::binary);
    const std::uint32_t dims[2] = {kW, kH};
    peerInput.write(reinterpret_cast<const char*>(dims), sizeof dims);
    for (int c = 0; c < 2; ++c) {
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(kW) * kH);
        for (auto& s : samples)
            s = static_cast<std::uint16_t>(rng() % 50000);
        peerInput.write(reinterpret_cast<const char*>(samples.data()),
                        static_cast<std::streamsize>(samples.size() * 2));
        images[c] = std::make_unique<MemImg>(kW, kH, &bits, 1, 1);
        images[c]->setData(_irect{0, 0, kW, kH}, samples.data());
        transports[c].Init(images[c].get());
        CRect all{0, 0, kW, kH};
        raw[c] = std::make_unique<DiscardImage>(all, 2, &transports[c], 200000, 0, 0);
        CRect d = raw[c]->GetDataRect();
        display[c] = std::make_unique<DiscardImage>();
        display[c]->vSetPrivilegeLevel(1);
        display[c]->Create(d, 1, raw[c].get(), 200000, 1, 0);
        display[c]->vSetHighLowValue(40000, 500);
        display[c]->SetLookupTable(curve.data());
        display[c]->SetSigmoidal(1);
        caches[c] = display[c].get();
    }
    for (int c = 0; c < 2; ++c) {
        std::vector<std::uint32_t> table(65536);
        for (auto& t : table)
            t = static_cast<std::uint32_t>(rng() & 0xFFFFFFu);
        peerInput.write(reinterpret_cast<const char*>(table.data()),
                        static_cast<std::streamsize>(table.size() * 4));
    }
    peerInput.close();
    benchpeer::PeerProcess peer("/usr/bin/python3", {CORVEX_BENCH_PEER, work.string()});
    blotara::ZQColorMapper mapper(2);
    Shown shown;

    std::printf("bench_canvas: %d x %d picture of a %d x %d two-channel 16-bit gel; CPU time of the work "
                "alone, median of %d rounds after a warm one, ours and numpy's taking turns\n",
                kViewW, kViewH, kW, kH, rounds);
    const blotara::ZoomFraction zooms[] = {{1, 4}, {1, 1}, {4, 1}};
    for (const blotara::ZoomFraction z : zooms) {
        blotara::CanvasSource src;
        src.displayImages = caches;
        src.mapper = &mapper;
        src.shown = &shown;
        src.imageWidth = kW;
        src.imageHeight = kH;
        src.zoom = z;
        const int cw = static_cast<int>(static_cast<long long>(kW) * z.numerator / z.denominator);
        const int ch = static_cast<int>(static_cast<long long>(kH) * z.numerator / z.denominator);
        const CRect view(0, 0, std::min(kViewW, cw), std::min(kViewH, ch));
        blotara::CanvasPicture pic;
        pic.Resize(view.TopLeft(), view.Width(), view.Height());
        blotara::RenderCanvas(src, view, pic); // fills the caches once
        const std::string request =
            "round " + std::to_string(z.numerator) + " " + std::to_string(z.denominator);
        bool peerRan = peer.askMs(request) >= 0;
        std::vector<double> warm, fresh, numpy;
        for (int r = 0; r < rounds; ++r) {
            double t = benchpeer::processCpuMs();
            blotara::RenderCanvas(src, view, pic);
            warm.push_back(benchpeer::processCpuMs() - t);
            for (DiscardImage* d : caches)
                d->vReload();
            t = benchpeer::processCpuMs();
            blotara::RenderCanvas(src, view, pic);
            fresh.push_back(benchpeer::processCpuMs() - t);
            const double ms = peer.askMs(request);
            peerRan = peerRan && ms >= 0;
            numpy.push_back(ms);
        }
        std::printf("zoom %d/%d (%d x %d): warm %.2f ms, fresh %.2f ms", z.numerator, z.denominator,
                    view.Width(), view.Height(), benchpeer::median(warm), benchpeer::median(fresh));
        if (peerRan)
            std::printf("; numpy %.2f ms, ratio fresh/numpy %.2f\n", benchpeer::median(numpy),
                        benchpeer::median(fresh) / benchpeer::median(numpy));
        else
            std::printf("; numpy not run\n");
    }
    std::filesystem::remove(work);
    std::vector<double> search;
    for (int r = 0; r < rounds; ++r) {
        const double t = benchpeer::processCpuMs();
        const auto f = blotara::ZoomToFraction(blotara::kMaxZoom, blotara::kZoomTolerance);
        search.push_back(benchpeer::processCpuMs() - t);
        if (!f)
            return 1;
    }
    std::printf("ZoomToFraction(9999999): %.2f ms (no peer)\n", benchpeer::median(search));
    return 0;
}
