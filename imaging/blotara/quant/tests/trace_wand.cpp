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
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {
// Receives what the coordinator makes of a click. It owns the outlines and keeps them in order of
// arrival, so main can tell from the growing count whether a seed gave a region.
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
    constexpr std::string_view kUsage = "trace_wand RAW WIDTH HEIGHT THRESHOLD XSIZE YSIZE X,Y...";
    // At least six words are needed and there is no upper limit. With exactly six there is no
    // seed, the loop below does not run and nothing is printed.
    const int early = quantdriver::readCommandLine(
        kName, kUsage,
        "Clicks the magic wand at each seed X,Y of RAW, a WIDTH x HEIGHT image of little-endian\n"
        "16-bit samples, with the Auto Tracer's THRESHOLD and search size XSIZE x YSIZE, and\n"
        "prints one line a seed: the seed, then the pixels (y * width + x, ascending) the traced\n"
        "region covers.\n",
        argc, argv, 6, INT_MAX);
    // A negative answer means go on; anything from 0 up is already the exit status.
    if (early >= 0)
        return early;
    // Every number whole and in its range: a word that is no number would trace with a setting
    // nobody gave.
    constexpr long kMost = 1L << 30;
    const std::optional<long> width = quantdriver::wholeNumber(argv[2], 1, kMost);
    if (!width)
        return quantdriver::refuseNumber(kName, kUsage, "WIDTH", "a width from 1", argv[2]);
    const std::optional<long> height = quantdriver::wholeNumber(argv[3], 1, kMost);
    if (!height)
        return quantdriver::refuseNumber(kName, kUsage, "HEIGHT", "a height from 1", argv[3]);
    const std::optional<double> threshold = quantdriver::decimalNumber(argv[4]);
    if (!threshold)
        return quantdriver::refuseNumber(kName, kUsage, "THRESHOLD", "a number", argv[4]);
    const std::optional<long> xSize = quantdriver::wholeNumber(argv[5], 0, kMost);
    if (!xSize)
        return quantdriver::refuseNumber(kName, kUsage, "XSIZE", "a whole number from 0", argv[5]);
    const std::optional<long> ySize = quantdriver::wholeNumber(argv[6], 0, kMost);
    if (!ySize)
        return quantdriver::refuseNumber(kName, kUsage, "YSIZE", "a whole number from 0", argv[6]);
    std::string why;
    const std::unique_ptr<MemImg> loaded = quantdriver::readRawImage(argv[1], *width, *height, why);
    if (!loaded) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, os::printableText(argv[1]).c_str(), why.c_str());
        return 1;
    }
    MemImg& image = *loaded;
    // The coordinator is given the addresses of the image and of this manager, so both are
    // declared before it and outlive it.
    Regions regions;
    QntCoordinator coordinator;
    coordinator.setImage("blot", &image, &regions);
    // The sizes come before the threshold here, the other way round from the command line. Both
    // were held to at most 2 to the power 30, so the casts to int lose nothing.
    coordinator.applyAutoTracerSettings(static_cast<int>(*xSize), static_cast<int>(*ySize), *threshold, 0);
    for (int a = 7; a < argc; ++a) {
        int x = 0, y = 0;
        // Both numbers must be read: "12" alone gives 1 and ends the run with 2. Seeds are checked
        // as they come, so lines for earlier seeds have already been printed by then.
        if (std::sscanf(argv[a], "%d,%d", &x, &y) != 2) {
            std::fprintf(stderr, "%s: a seed is X,Y, not %s\n", kName, os::printableText(argv[a]).c_str());
            return 2;
        }
        // Regions of earlier seeds stay in the list, so a new one shows only as growth over this
        // count, and it is then the last entry.
        const std::size_t before = regions.added.size();
        DOMagicWand seed(CPoint(x, y), false);
        coordinator.doAction(0, &seed);
        std::printf("%d,%d", x, y);
        if (regions.added.size() > before) {
            std::vector<QntPoint> points;
            for (const CPoint* p : regions.added.back()->getPoints())
                points.push_back({p->x, p->y});
            std::vector<long> covered;
            // The rectangles exclude their right and bottom edges: left 2 and right 4 cover
            // columns 2 and 3. With a width of 100, the pixel at x 3, y 2 becomes 2 * 100 + 3 =
            // 203.
            for (const QntRect& r : makePolygonRegion(points))
                for (int py = r.top; py < r.bottom; ++py)
                    for (int px = r.left; px < r.right; ++px)
                        covered.push_back(static_cast<long>(py) * *width + px);
            // Each rectangle is walked whole before the next, so two of them side by side over the
            // same rows would give mixed-up indices without the sort.
            std::sort(covered.begin(), covered.end());
            for (long i : covered)
                std::printf(" %ld", i);
        }
        // Written outside the condition, so a seed that made no region still has its own line.
        std::printf("\n");
    }
    return quantdriver::finishStandardOutput(kName);
}
