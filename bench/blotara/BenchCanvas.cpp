// BenchCanvas.cpp -- bench_canvas [--rounds N]: full repaints of a 1280 x 1024 canvas picture of a
// 4000 x 5000 two-channel 16-bit gel at zoom 1/4, 1/1 and 4/1, beside numpy's lut[a] over the image
// samples the same picture shows, and the slowest zoom fraction search (9999999).
//
// Each repaint is timed warm (the display strips cached, as when a window is uncovered) and fresh
// (every display strip converted again from the raw cache, as after a zoom or a colour change).
// numpy gets one 65536-entry table per channel that folds range, curve and palette into one look-up
// and ORs the two channels; at 1/4 it reads every fourth sample, at 4/1 it enlarges with np.repeat.
// Each figure is the median of N rounds (default 5).
#include <display/CanvasRender.h>
#include <display/ZoomRules.h>

#include <imag/DiscardImage.h>
#include <imag/Img.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kW = 4000;
constexpr int kH = 5000;
constexpr int kViewW = 1280;
constexpr int kViewH = 1024;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Shown : blotara::ChannelShownSource {
    int ChannelCount() const override { return 2; }
    bool IsChannelShown(int) const override { return true; }
};

std::string numpyFigure(int num, int den, int rounds)
{
    const std::string script =
        "import numpy as np, time\n"
        "rng = np.random.default_rng(1)\n"
        "a = [rng.integers(0, 50000, size=(" +
        std::to_string(kH) + ", " + std::to_string(kW) +
        "), dtype=np.uint16) for c in range(2)]\n"
        "lut = [rng.integers(0, 1 << 24, size=65536, dtype=np.uint32) for c in range(2)]\n"
        "num, den = " +
        std::to_string(num) + ", " + std::to_string(den) +
        "\n"
        "vw, vh = " +
        std::to_string(kViewW) + ", " + std::to_string(kViewH) +
        "\n"
        "def paint():\n"
        "    out = None\n"
        "    for c in range(2):\n"
        "        if num < den:\n"
        "            s = a[c][:vh * den:den, :vw * den:den]\n"
        "            p = lut[c][s]\n"
        "        else:\n"
        "            s = a[c][:(vh + num - 1) // num, :(vw + num - 1) // num]\n"
        "            p = np.repeat(np.repeat(lut[c][s], num, axis=0), num, axis=1)[:vh, :vw]\n"
        "        out = p if out is None else out | p\n"
        "    return out\n"
        "t = []\n"
        "for r in range(" +
        std::to_string(rounds) +
        "):\n"
        "    s = time.perf_counter(); paint(); t.append(time.perf_counter() - s)\n"
        "t.sort(); print('%.2f' % (t[len(t) // 2] * 1000))\n";
    FILE* pipe = ::popen(("/usr/bin/python3 -c \"" + script + "\" 2>/dev/null").c_str(), "r");
    if (!pipe)
        return "n/a";
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, pipe) != nullptr;
    ::pclose(pipe);
    if (!got)
        return "n/a";
    line[std::strcspn(line, "\n")] = 0;
    return line;
}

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
    for (int c = 0; c < 2; ++c) {
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(kW) * kH);
        for (auto& s : samples)
            s = static_cast<std::uint16_t>(rng() % 50000);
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
    blotara::ZQColorMapper mapper(2);
    Shown shown;

    std::printf("bench_canvas: %d x %d picture of a %d x %d two-channel 16-bit gel, median of %d rounds\n",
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
        std::vector<double> warm, fresh;
        for (int r = 0; r < rounds; ++r) {
            auto t = Clock::now();
            blotara::RenderCanvas(src, view, pic);
            warm.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            for (DiscardImage* d : caches)
                d->vReload();
            t = Clock::now();
            blotara::RenderCanvas(src, view, pic);
            fresh.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        }
        std::printf("zoom %d/%d (%d x %d): warm %.2f ms, fresh %.2f ms; numpy lut[a] %s ms\n", z.numerator,
                    z.denominator, view.Width(), view.Height(), median(warm), median(fresh),
                    numpyFigure(z.numerator, z.denominator, rounds).c_str());
    }
    std::vector<double> search;
    for (int r = 0; r < rounds; ++r) {
        const auto t = Clock::now();
        const auto f = blotara::ZoomToFraction(blotara::kMaxZoom, blotara::kZoomTolerance);
        search.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        if (!f)
            return 1;
    }
    std::printf("ZoomToFraction(9999999): %.2f ms\n", median(search));
    return 0;
}
