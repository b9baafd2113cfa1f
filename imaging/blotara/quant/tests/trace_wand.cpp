// trace_wand.cpp -- test driver: magic-wand clicks of the coordinator on a raw little-endian 16-bit
// image. With the Auto Tracer's threshold and search size set, each seed "X,Y" is clicked and one
// line is printed: the seed, then the image pixels (y * width + x, ascending) that the traced
// region covers, or nothing when no region was made.
#include "DriverCommandLine.h"
#include "RawImageFile.h"

#include "quant/QntCoordinator.h"
#include "quant/QntRegion.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MDrawObject.h>
#include <imag/Img.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {
class Regions : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int) override
    {
        added.push_back(std::move(object));
        return 1;
    }
    std::vector<std::unique_ptr<MDrawObject>> added;
};
} // namespace

int main(int argc, char** argv)
{
    constexpr const char* kName = "trace_wand";
    const int early = quantdriver::readCommandLine(
        kName, "trace_wand RAW WIDTH HEIGHT THRESHOLD XSIZE YSIZE X,Y...",
        "Clicks the magic wand at each seed X,Y of RAW, a WIDTH x HEIGHT image of little-endian\n"
        "16-bit samples, with the Auto Tracer's THRESHOLD and search size XSIZE x YSIZE, and\n"
        "prints one line a seed: the seed, then the pixels (y * width + x, ascending) the traced\n"
        "region covers.\n",
        argc, argv, 6, INT_MAX);
    if (early >= 0)
        return early;
    const long width = std::atol(argv[2]);
    std::string why;
    const std::unique_ptr<MemImg> loaded = quantdriver::readRawImage(argv[1], width, std::atol(argv[3]), why);
    if (!loaded) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, os::printableText(argv[1]).c_str(), why.c_str());
        return 1;
    }
    MemImg& image = *loaded;
    Regions regions;
    QntCoordinator coordinator;
    coordinator.setImage("blot", &image, &regions);
    coordinator.applyAutoTracerSettings(std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[4]), 0);
    for (int a = 7; a < argc; ++a) {
        int x = 0, y = 0;
        if (std::sscanf(argv[a], "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "%s: a seed is X,Y, not %s\n", kName, os::printableText(argv[a]).c_str());
            return 2;
        }
        const std::size_t before = regions.added.size();
        DOMagicWand seed(CPoint(x, y), false);
        coordinator.doAction(0, &seed);
        std::printf("%d,%d", x, y);
        if (regions.added.size() > before) {
            std::vector<QntPoint> points;
            for (const CPoint* p : regions.added.back()->getPoints())
                points.push_back({p->x, p->y});
            std::vector<long> covered;
            for (const QntRect& r : makePolygonRegion(points))
                for (int py = r.top; py < r.bottom; ++py)
                    for (int px = r.left; px < r.right; ++px)
                        covered.push_back(static_cast<long>(py) * width + px);
            std::sort(covered.begin(), covered.end());
            for (long i : covered)
                std::printf(" %ld", i);
        }
        std::printf("\n");
    }
    return quantdriver::finishStandardOutput(kName);
}
