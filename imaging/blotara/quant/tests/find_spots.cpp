// find_spots.cpp -- test driver: runs the spot finder over a raw little-endian 16-bit image and
// prints one line per spot: area, bounds (left top right bottom, right and bottom exclusive) and the
// value-weighted centroid, in image pixels.
#include "DriverCommandLine.h"
#include "RawImageFile.h"

#include "quant/QntWorker.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

int main(int argc, char** argv)
{
    constexpr const char* kName = "find_spots";
    const int early = quantdriver::readCommandLine(
        kName, "find_spots RAW WIDTH HEIGHT X0 Y0 X1 Y1 ALGORITHM THRESHOLD MINAREA SMOOTH NTIMES",
        "Runs the spot finder over the rectangle X0 Y0 X1 Y1 of RAW, a WIDTH x HEIGHT image of\n"
        "little-endian 16-bit samples, and prints one line a spot: area, left top right bottom\n"
        "(right and bottom exclusive) and the value-weighted centroid.\n"
        "  ALGORITHM 0 thresholds at THRESHOLD; 1 uses the edge operator (13, 7) with it\n"
        "  SMOOTH and NTIMES: the smoothing window and how often it is applied\n",
        argc, argv, 12, 12);
    if (early >= 0)
        return early;
    std::string why;
    const std::unique_ptr<MemImg> image =
        quantdriver::readRawImage(argv[1], std::atol(argv[2]), std::atol(argv[3]), why);
    if (!image) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, os::printableText(argv[1]).c_str(), why.c_str());
        return 1;
    }
    CVQParameters p;
    p.left = std::atoi(argv[4]);
    p.top = std::atoi(argv[5]);
    p.right = std::atoi(argv[6]);
    p.bottom = std::atoi(argv[7]);
    p.algorithm = std::atoi(argv[8]);
    p.threshold = std::atof(argv[9]);
    p.edgeThreshold = std::atoi(argv[9]);
    p.minArea = std::atoi(argv[10]);
    p.smoothWidth = p.smoothHeight = std::atoi(argv[11]);
    p.smoothTimes = std::atoi(argv[12]);
    QntWorker worker;
    std::unique_ptr<VBlobList> spots = worker.findSpots(image.get(), CBgCorrectionSettings{}, p);
    if (spots) {
        QntWorker::sortSpots(*spots);
        for (const VBlob* b : spots->blobs())
            std::printf("%d %d %d %d %d %.6f %.6f\n", b->area, b->left, b->top, b->right, b->bottom,
                        b->centroidX, b->centroidY);
    }
    return quantdriver::finishStandardOutput(kName);
}
