// TextDrawBench.cpp -- what a label costs drawn through CDC on an off-screen buffer: a run of
// short texts in one font, as a report table or a plot's axis draws them, beside the peer: the
// same texts drawn straight on the toolkit's memory device with the font chosen once. Run it under
// a display (xvfb-run).
#include <ui/WxDC.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/init.h>

namespace {

constexpr int kTexts = 2000;
constexpr int kRounds = 15;

double median(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

template <class Draw>
double timed(Draw draw)
{
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        const auto start = std::chrono::steady_clock::now();
        draw();
        rounds.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return median(rounds);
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
    std::vector<std::string> labels;
    for (int i = 0; i < kTexts; ++i)
        labels.push_back(std::to_string(i * 37 % 10007) + ".5");

    LOGFONT lf;
    lf.lfHeight = -13;
    std::strcpy(lf.lfFaceName, "Arial");
    CFont font;
    font.CreateFontIndirect(&lf);
    CBufferDC buffer(CSize(800, 600));
    buffer.SelectObject(&font);
    const double layer = timed([&] {
        for (int i = 0; i < kTexts; ++i)
            buffer.TextOut(i % 700, (i * 7) % 580, labels[std::size_t(i)]);
    });

    wxBitmap bitmap(800, 600);
    wxMemoryDC memory(bitmap);
    memory.SetFont(CWxDC::toWxFont(lf, -13, 96));
    const double peer = timed([&] {
        for (int i = 0; i < kTexts; ++i)
            memory.DrawText(wxString::FromUTF8(labels[std::size_t(i)]), i % 700, (i * 7) % 580);
    });
    memory.SelectObject(wxNullBitmap);

    std::printf("%d short texts in one font, median of %d rounds\n", kTexts, kRounds);
    std::printf("CDC TextOut on CBufferDC   %8.3f ms\n", layer);
    std::printf("peer: wxMemoryDC DrawText  %8.3f ms (font chosen once)\n", peer);
    wxEntryCleanup();
    return 0;
}
