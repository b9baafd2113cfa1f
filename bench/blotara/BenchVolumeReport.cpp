// BenchVolumeReport.cpp -- bench_volume_report [--runs R]: the work of an automatic volume report
// with print on a 4000 x 6000 16-bit gel, for one rectangle and for 96: every rectangle quantified,
// the view's picture redrawn with the rectangles selected (handles drawn inverted on the canvas
// buffer, 1600 x 1000) and the result table printed on a 300 dpi page. Both contenders are timed on
// two clocks: the benchmarks' one clock, CPU time of the work alone, which a loaded machine does not
// stretch, and the wall clock up to the display server's having drawn everything it was sent (a
// round trip to it ends each report), which is what a user waits for. Each clock's median of R
// runs (default 5) of each contender is printed with their ratio and its goal (96 rectangles within
// 1.5 times one). Run under xvfb-run: the buffers are the window system's bitmaps.
#include <quant/QntCoordinator.h>
#include <quant/ReportOutput.h>
#include <quant/VBlobList.h>

#include <benchpeer/CpuClock.h>
#include <drawobj/MRect.h>
#include <imag/Img.h>
#include <ui/WxDC.h>

#include <wx/app.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

// The toolkit's display, asked for a round trip: the server has then drawn all it was sent.
extern "C" {
void* gdk_display_get_default();
void gdk_display_sync(void* display);
}

namespace {

constexpr int kWidth = 4000, kHeight = 6000;
constexpr int kViewWidth = 1600, kViewHeight = 1000;

struct Phases {
    double quantify = 0, view = 0, table = 0;
};

struct Times {
    double cpu = 0, wall = 0;
};

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One report: quantify, redraw the view with the objects selected, print the table.
Times report(Img& gel, const std::vector<CRect>& boxes, const std::vector<std::uint32_t>& picture,
             Phases& phases)
{
    const double wallStart = wallMs();
    const double start = benchpeer::processCpuMs();
    QntCoordinator coordinator;
    CBgCorrectionSettings settings;
    settings.method = CBgCorrectionSettings::kLocalAverage;
    std::vector<std::unique_ptr<MRect>> objects;
    VBlobList results;
    for (const CRect& box : boxes) {
        auto rect = std::make_unique<MRect>(CPoint{box.left, box.top}, CPoint{box.right, box.bottom});
        rect->setName("R" + std::to_string(objects.size() + 1));
        if (QntRef<VBlob> blob = coordinator.quantifyObject(rect.get(), &settings, &gel))
            results.add(blob.get());
        objects.push_back(std::move(rect));
    }
    const double quantified = benchpeer::processCpuMs();
    // The view shows the gel at a quarter of its size; handles are drawn in screen pixels.
    CBufferDC view(CSize{kViewWidth, kViewHeight});
    view.StretchPixels(CRect{0, 0, kViewWidth, kViewHeight}, kViewWidth, kViewHeight, picture);
    view.SetMapMode(MM_ANISOTROPIC);
    view.SetWindowExt(kWidth, kHeight);
    view.SetViewportExt(kWidth / 4, kHeight / 4);
    for (const auto& object : objects)
        object->draw(&view, TRUE, 0);
    const double drawn = benchpeer::processCpuMs();
    CBufferDC page(CSize{2480, 3508}, 300);
    CDCReportPages pages(page);
    results.printReport(&page, 200, pages);
    gdk_display_sync(gdk_display_get_default());
    const double end = benchpeer::processCpuMs();
    const double wallEnd = wallMs();
    phases.quantify = quantified - start;
    phases.view = drawn - quantified;
    phases.table = end - drawn;
    return {end - start, wallEnd - wallStart};
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
    wxApp::SetInstance(new wxApp);
    int wxArgc = 1;
    if (!wxEntryStart(wxArgc, argv)) {
        std::fprintf(stderr, "bench_volume_report: no display (run under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();

    const std::uint16_t bits = 16;
    MemImg gel(kWidth, kHeight, &bits, 1, 1);
    if (gel.getError() != 0) {
        std::fprintf(stderr, "bench_volume_report: no memory for the gel\n");
        return 1;
    }
    std::mt19937 rng(96);
    auto* samples = static_cast<std::uint16_t*>(gel.MemData());
    for (std::size_t i = 0; i < std::size_t(kWidth) * kHeight; ++i)
        samples[i] = static_cast<std::uint16_t>(1000 + rng() % 4000);
    std::vector<std::uint32_t> picture(std::size_t(kViewWidth) * kViewHeight, 0x808080u);

    // A plate of 96 lanes: 8 rows of 12 rectangles of 200 x 300 pixels.
    std::vector<CRect> plate;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 12; ++col) {
            const int x = 100 + col * 320, y = 200 + row * 700;
            plate.push_back(CRect{x, y, x + 200, y + 300});
        }
    const std::vector<CRect> one(plate.begin(), plate.begin() + 1);

    std::vector<double> singleCpu, allCpu, singleWall, allWall;
    Phases p1, p96;
    report(gel, one, picture, p1); // warm the caches and the window system once
    for (int r = 0; r < runs; ++r) {
        const Times a = report(gel, one, picture, p1);
        const Times b = report(gel, plate, picture, p96);
        singleCpu.push_back(a.cpu);
        allCpu.push_back(b.cpu);
        singleWall.push_back(a.wall);
        allWall.push_back(b.wall);
    }
    const double c1 = benchpeer::median(singleCpu), c96 = benchpeer::median(allCpu);
    const double w1 = benchpeer::median(singleWall), w96 = benchpeer::median(allWall);
    std::printf("volume report, 1 rectangle     %9.3f ms (CPU time of the work alone, median of %d)\n", c1,
                runs);
    std::printf("volume report, 96 rectangles   %9.3f ms (CPU time of the work alone, median of %d)\n", c96,
                runs);
    std::printf(
        "volume report, 1 rectangle     %9.3f ms (wall clock with the display's drawing, median of %d)\n", w1,
        runs);
    std::printf(
        "volume report, 96 rectangles   %9.3f ms (wall clock with the display's drawing, median of %d)\n",
        w96, runs);
    for (const auto& [name, p] : {std::pair{"1 rectangle  ", p1}, std::pair{"96 rectangles", p96}})
        std::printf("  last run, %s: quantify %8.3f ms, view %8.3f ms, table %8.3f ms (CPU)\n", name,
                    p.quantify, p.view, p.table);
    std::printf("96 rectangles / 1 rectangle, CPU time: %.2f (goal <= 1.5: %s)\n", c96 / c1,
                c96 / c1 <= 1.5 ? "met" : "NOT met");
    std::printf("96 rectangles / 1 rectangle, wall clock: %.2f (goal <= 1.5: %s)\n", w96 / w1,
                w96 / w1 <= 1.5 ? "met" : "NOT met");
    wxEntryCleanup();
    return 0;
}
