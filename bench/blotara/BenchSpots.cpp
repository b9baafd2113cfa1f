// BenchSpots.cpp -- bench_spots [--size N] [--gel W H | --no-wand]: the spot finder over an N x N
// 16-bit rectangle (default 4000; 5 x 5 smoothing, one pass) by threshold and by edge operator,
// beside scipy.ndimage on the same pixels; then one magic-wand click with a 100 x 100 window on a
// W x H gel (default 10000 x 20000). Prints Mpixel/s of both and their ratio, the regions each
// found, and the click's time.
// Clock: CPU time of the work alone on both sides (ours: this process's CPU clock; the peer's:
// time.process_time in its own process, the image read before any timing). Statistic: the median
// of 5 rounds after one untimed warm round each, ours and the peer's taking turns (the click: one
// click, no peer). Peer: spots_peer.py, separable box sums in the faster of two forms it times at
// start (two scipy.ndimage.correlate1d passes, or np.cumsum running sums differenced: the same
// integer sums as the square kernel), the threshold and scipy.ndimage.label. The ratio is ours
// over the peer's rate: above 1, ours is ahead (goal: ahead).
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerProcess.h>
#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/QntCoordinator.h>
#include <quant/QntWorker.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// Gaussian spots of sigma 8 on noise around 500, one every 64 pixels in both directions.
void fill(std::uint16_t* p, int width, int height, std::uint32_t seed)
{
    std::mt19937 rng(seed);
    std::normal_distribution<float> noise(0, 20);
    std::uniform_real_distribution<float> jitter(-8, 8);
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        p[i] = static_cast<std::uint16_t>(std::lround(500 + noise(rng)));
    for (int cy = 32; cy < height - 32; cy += 64)
        for (int cx = 32; cx < width - 32; cx += 64) {
            const float x0 = cx + jitter(rng), y0 = cy + jitter(rng);
            for (int y = cy - 28; y <= cy + 28; ++y)
                for (int x = cx - 28; x <= cx + 28; ++x) {
                    const float d2 = (x - x0) * (x - x0) + (y - y0) * (y - y0);
                    const float v = p[static_cast<std::size_t>(y) * width + x] + 3000 * std::exp(-d2 / 128);
                    p[static_cast<std::size_t>(y) * width + x] =
                        static_cast<std::uint16_t>(std::min(v, 65535.f));
                }
        }
}

class Keeper : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int) override
    {
        m_objects.push_back(std::move(object));
        return 1;
    }
};
} // namespace

int main(int argc, char** argv)
{
    int size = 4000, gelW = 10000, gelH = 20000;
    bool wand = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--gel") && i + 2 < argc) {
            gelW = std::atoi(argv[++i]);
            gelH = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--no-wand"))
            wand = false;
        else {
            std::puts("usage: bench_spots [--size N] [--gel W H | --no-wand]   (defaults 4000; 10000 20000)");
            return std::strcmp(argv[i], "--help") ? 2 : 0;
        }
    }
    if (size < 100 || gelW < 200 || gelH < 200) {
        std::fputs("bench_spots: size at least 100, gel at least 200 x 200\n", stderr);
        return 2;
    }
    const std::uint16_t bits = 16;
    auto image = std::make_unique<MemImg>(size, size, &bits, 1, 1);
    if (image->getError() != 0 || !image->MemData()) {
        std::fputs("bench_spots: no memory for the image\n", stderr);
        return 1;
    }
    auto* pixels = static_cast<std::uint16_t*>(image->MemData());
    fill(pixels, size, size, 20261213);

    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench_spots_" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    {
        std::ofstream raw(work / "image.raw", std::ios::binary);
        const std::uint32_t dims[2] = {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size)};
        raw.write(reinterpret_cast<const char*>(dims), sizeof dims);
        raw.write(reinterpret_cast<const char*>(pixels), static_cast<std::streamsize>(size) * size * 2);
    }
    benchpeer::PeerProcess peer("/usr/bin/python3", {CORVEX_BENCH_PEER, (work / "image.raw").string()});

    /// One finder pass; its CPU ms.
    const auto find = [&](int algorithm, std::size_t& regions) {
        CVQParameters p;
        p.left = p.top = 0;
        p.right = p.bottom = size - 1;
        p.algorithm = algorithm;
        p.threshold = 1500;
        p.smoothTimes = algorithm ? 0 : 1;
        QntWorker worker;
        const double start = benchpeer::processCpuMs();
        std::unique_ptr<VBlobList> list = worker.findSpots(image.get(), CBgCorrectionSettings{}, p);
        const double ms = benchpeer::processCpuMs() - start;
        regions = list ? list->size() : 0;
        return ms;
    };
    std::printf("spot finder on %d x %d, 16 bits; %s, ours and the peer's rounds taking turns after a warm "
                "round each\n",
                size, size, benchpeer::kClockWords);
    std::printf("  peer: box sums by %s, the threshold and scipy.ndimage.label\n", peer.ask("form").c_str());
    const double mpixels = static_cast<double>(size) * size / 1e6;
    for (const auto& [algorithm, key, name] :
         {std::tuple{0, "threshold", "threshold, 5x5 smooth"}, std::tuple{1, "edge", "edge operator 13/7"}}) {
        std::size_t regions = 0;
        find(algorithm, regions);
        bool peerRan = peer.askMs(std::string("round ") + key) >= 0;
        std::vector<double> ours, theirs;
        for (int round = 0; round < benchpeer::kRuns; ++round) {
            ours.push_back(find(algorithm, regions));
            const double ms = peer.askMs(std::string("round ") + key);
            peerRan = peerRan && ms >= 0;
            theirs.push_back(ms);
        }
        const double oursRate = mpixels / benchpeer::median(ours) * 1e3;
        std::printf("  %-22s %9.2f Mpixel/s  %6zu spots", name, oursRate, regions);
        if (peerRan) {
            const double theirRate = mpixels / benchpeer::median(theirs) * 1e3;
            const double ratio = oursRate / theirRate;
            std::printf(" | peer %9.2f Mpixel/s  %6s regions  ratio ours/peer %.2f, goal > 1: %s", theirRate,
                        peer.ask(std::string("regions ") + key).c_str(), ratio,
                        ratio > 1 ? "met" : "NOT met");
        } else {
            std::printf(" | peer not run");
        }
        std::printf("\n");
    }
    std::filesystem::remove_all(work);
    std::printf(
        "  (scipy counts every region above 200 pixels; the spot finder leaves out holes and regions\n"
        "   open at the last labelled row)\n");

    if (wand) {
        image.reset();
        auto gel = std::make_unique<MemImg>(gelW, gelH, &bits, 1, 1);
        if (gel->getError() != 0 || !gel->MemData()) {
            std::fputs("bench_spots: no memory for the gel\n", stderr);
            return 1;
        }
        fill(static_cast<std::uint16_t*>(gel->MemData()), gelW, gelH, 7);
        Keeper manager;
        QntCoordinator coordinator;
        coordinator.setImage("gel", gel.get(), &manager);
        coordinator.applyAutoTracerSettings(100, 100, 1000, 0);
        const CPoint at(gelW / 2 / 64 * 64 + 32, gelH / 2 / 64 * 64 + 32);
        DOMagicWand marker(at, FALSE);
        const auto start = Clock::now();
        coordinator.doAction(0, &marker);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::printf("magic wand: one click, 100 x 100 window, %d x %d gel: %.3f ms (%zu region)\n", gelW,
                    gelH, ms, manager.getObjectList().size());
    }
    return 0;
}
