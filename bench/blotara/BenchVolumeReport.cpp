// BenchVolumeReport.cpp -- bench_volume_report [--runs R]: the work of an automatic volume report
// with print on a 4000 x 6000 16-bit gel, for one rectangle and for 96: every rectangle quantified,
// the view's picture redrawn with the rectangles selected (handles drawn inverted on the canvas
// buffer, 1600 x 1000) and the result table printed on a 300 dpi page. Both contenders run on the
// benchmarks' one clock, CPU time of the work alone, which a loaded machine does not stretch; the
// median of R runs (default 5) of each is printed with their ratio and its goal (96 rectangles
// within 1.5 times one). Run under xvfb-run: the buffer is a window-system bitmap.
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
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 6000;
constexpr int kViewWidth = 1600, kViewHeight = 1000;

struct Phases {
    double quantify = 0, view = 0, table = 0;
};

// One report: quantify, redraw the view with the objects selected, print the table.
double report(Img& gel, const std::vector<CRect>& boxes, const std::vector<std::uint32_t>& picture,
              Phases& phases)
{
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
    const double end = benchpeer::processCpuMs();
    phases.quantify = quantified - start;
    phases.view = drawn - quantified;
    phases.table = end - drawn;
    return end - start;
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

    std::vector<double> single, all;
    Phases p1, p96;
    report(gel, one, picture, p1); // warm the caches and the window system once
    for (int r = 0; r < runs; ++r) {
        single.push_back(report(gel, one, picture, p1));
        all.push_back(report(gel, plate, picture, p96));
    }
    const double t1 = benchpeer::median(single), t96 = benchpeer::median(all);
    std::printf("volume report, 1 rectangle     %9.3f ms (CPU time of the work alone, median of %d)\n", t1,
                runs);
    std::printf("volume report, 96 rectangles   %9.3f ms (CPU time of the work alone, median of %d)\n", t96,
                runs);
    for (const auto& [name, p] : {std::pair{"1 rectangle  ", p1}, std::pair{"96 rectangles", p96}})
        std::printf("  last run, %s: quantify %8.3f ms, view %8.3f ms, table %8.3f ms\n", name, p.quantify,
                    p.view, p.table);
    std::printf("96 rectangles / 1 rectangle: %.2f (goal <= 1.5: %s)\n", t96 / t1,
                t96 / t1 <= 1.5 ? "met" : "NOT met");
    wxEntryCleanup();
    return 0;
}
