// BrickPaintBench.cpp -- what the brick display costs per scan packet at the largest instrument
// (384 capillaries, 600 history rows): the packet's colouring alone, and the colouring plus a full
// repaint of the window, over a run that passes the end of the noise phase and fills the history.
// Printed beside the packet period, which both have to stay well under, and beside the peer: the
// cells painted one device fill each. Run it under a display (xvfb-run). Under the sanitizers the
// peak memory is mostly theirs: the quarantine of freed blocks and the recorded allocation stacks
// of the toolkit's many small allocations (ASAN_OPTIONS=quarantine_size_mb=0:malloc_context_size=0
// shows the program's own).
#include <tavikui/BrickListCtrl.h>

#include <sampleio/Sampleio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/dcmemory.h>

#include <ui/WxDC.h>

namespace {

constexpr int kPeriodMs = 333; // a 3 Hz scan, the faster of the instrument's two rates
constexpr int kPackets = 900; // noise phase, a full window and a full history

struct Figures {
    double median, p99;
};

Figures summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

std::vector<std::uint32_t> makeRun(int caps)
{
    std::mt19937 gen(99);
    std::uniform_int_distribution<std::uint32_t> noise(0, 300), peak(0, 6000);
    std::vector<std::uint32_t> run;
    run.reserve(std::size_t(kPackets) * std::size_t(5 * caps));
    for (int p = 0; p < kPackets; ++p) {
        for (int b = 0; b < caps; ++b)
            for (int k = 0; k < 4; ++k)
                run.push_back(1000 + noise(gen) + (p > 300 && (p / 23 + b) % 4 == k ? peak(gen) : 0));
        for (int b = 0; b < caps; ++b)
            run.push_back(500);
    }
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    wxApp::SetInstance(new wxApp);
    if (!wxEntryStart(argc, argv)) {
        std::printf("no display: run under xvfb-run\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    Sampleio::SetInstrumentType(kInstrument384);
    int caps = 0, rows = 0;
    Sampleio::GetInstrumentType(&caps, nullptr, &rows);
    CBrickListCtrl::CapillaryRows() = rows;
    const std::vector<std::uint32_t> run = makeRun(caps);
    auto values = [&](int p) {
        return std::span<const std::uint32_t>(run.data() + std::size_t(p) * std::size_t(5 * caps),
                                              std::size_t(4 * caps));
    };
    auto currents = [&](int p) {
        return std::span<const std::uint32_t>(
            run.data() + std::size_t(p) * std::size_t(5 * caps) + std::size_t(4 * caps), std::size_t(caps));
    };

    // The colouring alone.
    std::vector<double> alone;
    {
        CBrickScanState state(caps, 600, 300);
        for (int p = 0; p < kPackets; ++p) {
            const auto t0 = std::chrono::steady_clock::now();
            state.AddScanData(values(p), currents(p));
            alone.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }

    // The colouring plus a full repaint of a 1200 x 800 display, one row per pixel.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bricks", wxPoint(0, 0), wxSize(1240, 840));
    new wxWindow(frame, 1088, wxPoint(10, 10), wxSize(1200, 800));
    auto* bricks = new CBrickListCtrl(caps / rows, 8, 600, 300);
    bricks->SubclassControl(1088, frame);
    bricks->CreateColumns(TRUE);
    bricks->m_nRowStep = 1;
    bricks->m_bNoGradation = FALSE;
    frame->Show();
    wxTheApp->ProcessPendingEvents();
    // The paint itself goes into a picture of the display's size, so the figure is the drawing's
    // and not the display server's.
    wxBitmap picture(1200, 800);
    wxMemoryDC memory(picture);
    CWxDC dc(memory);
    std::vector<CRect> rects(static_cast<std::size_t>(caps));
    std::vector<double> painted, cells;
    for (int p = 0; p < kPackets; ++p) {
        // Every 15th packet is painted in full (the end of the noise phase, 300, and the first
        // drop of the history, 600, among them), the one after it as a run paints a packet: its
        // cells over the last picture; the others only add their line.
        if (p % 15 > 1) {
            bricks->AddScanData(values(p), currents(p));
            continue;
        }
        const auto t0 = std::chrono::steady_clock::now();
        bricks->AddScanData(values(p), currents(p));
        bricks->m_bFullPaint = FALSE;
        bricks->m_bOneShotFullPaint = p % 15 == 0;
        bricks->DrawBricks(&dc, 0, caps, rects, true);
        (p % 15 == 0 ? painted : cells)
            .push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    // The peer: the same final picture's cells filled one device call each, as the display
    // painted them before it filled them into one picture.
    std::vector<double> cellFills;
    {
        const CBrickScanState& s = bricks->State();
        const int top = bricks->GetItemTop() + 8 + CBrickListCtrl::kBrickBand + 1;
        for (int round = 0; round < 5; ++round) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int r = bricks->GetFirstVisibleRow(), y = top; r < s.GetRowCount() && y < 800; ++r, ++y)
                for (int i = 0; i < caps; ++i) {
                    const CRect& b = bricks->GetBrickRects()[std::size_t(i)];
                    const CRect cell(b.left, y, b.right, y + 1);
                    dc.FillSolidRect(&cell, s.Winner(r, i) ? RGB(0, 200, 0) : RGB(255, 255, 255));
                }
            cellFills.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
    }
    memory.SelectObject(wxNullBitmap);
    frame->Destroy();
    wxTheApp->ProcessPendingEvents();

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const Figures a = summarise(alone), b = summarise(painted), c = summarise(cells);
    std::printf("%d capillaries, %d packets, 600 history rows, window 300\n", caps, kPackets);
    std::printf("AddScanData            median %8.3f ms  p99 %8.3f ms  | packet period %d ms\n", a.median,
                a.p99, kPeriodMs);
    std::printf(
        "AddScanData + repaint  median %8.3f ms  p99 %8.3f ms  | packet period %d ms (every 15th packet)\n",
        b.median, b.p99, kPeriodMs);
    std::printf("AddScanData + cells    median %8.3f ms  p99 %8.3f ms  | packet period %d ms (a run's packet "
                "paint)\n",
                c.median, c.p99, kPeriodMs);
    std::printf("peer: the cells as one device fill each  median %8.3f ms\n", summarise(cellFills).median);
    std::printf("peak memory %ld MB\n", usage.ru_maxrss / 1024);
    wxEntryCleanup();
    return 0;
}
