// trace_wand.cpp -- test driver: magic-wand clicks of the coordinator on a raw little-endian 16-bit
// image. With the Auto Tracer's threshold and search size set, each seed "X,Y" is clicked and one
// line is printed: the seed, then the image pixels (y * width + x, ascending) that the traced
// region covers, or nothing when no region was made.
#include "quant/QntCoordinator.h"
#include "quant/QntRegion.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MDrawObject.h>
#include <imag/Img.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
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
    if (argc < 7) {
        std::cerr << "usage: trace_wand RAW WIDTH HEIGHT THRESHOLD XSIZE YSIZE X,Y...\n";
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::ifstream raw(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::max(width, 0)) * std::max(height, 0) * 2);
    if (width <= 0 || height <= 0 ||
        !raw.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::cerr << "trace_wand: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::uint16_t bits = 16;
    MemImg image(width, height, &bits, 1, 1);
    auto* data = static_cast<std::uint16_t*>(image.MemData());
    for (std::size_t i = 0; i < bytes.size() / 2; ++i)
        data[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    Regions regions;
    QntCoordinator coordinator;
    coordinator.setImage("blot", &image, &regions);
    coordinator.applyAutoTracerSettings(std::atoi(argv[5]), std::atoi(argv[6]), std::atof(argv[4]), 0);
    for (int a = 7; a < argc; ++a) {
        int x = 0, y = 0;
        if (std::sscanf(argv[a], "%d,%d", &x, &y) != 2)
            return 2;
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
    return 0;
}
