// find_spots.cpp -- test driver: runs the spot finder over a raw little-endian 16-bit image and
// prints one line per spot: area, bounds (left top right bottom, right and bottom exclusive) and the
// value-weighted centroid, in image pixels.
#include "quant/QntWorker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 13) {
        std::cerr
            << "usage: find_spots RAW WIDTH HEIGHT X0 Y0 X1 Y1 ALGORITHM THRESHOLD MINAREA SMOOTH NTIMES\n"
               "  ALGORITHM 0 thresholds at THRESHOLD; 1 uses the edge operator (13, 7) with it\n";
        return 2;
    }
    const int width = std::atoi(argv[2]), height = std::atoi(argv[3]);
    std::ifstream raw(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 2);
    if (width <= 0 || height <= 0 ||
        !raw.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
        std::cerr << "find_spots: cannot read " << argv[1] << "\n";
        return 1;
    }
    const std::uint16_t bits = 16;
    MemImg image(width, height, &bits, 1, 1);
    auto* data = static_cast<std::uint16_t*>(image.MemData());
    for (std::size_t i = 0; i < bytes.size() / 2; ++i)
        data[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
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
    std::unique_ptr<VBlobList> spots = worker.findSpots(&image, CBgCorrectionSettings{}, p);
    if (!spots)
        return 0;
    QntWorker::sortSpots(*spots);
    for (const VBlob* b : spots->blobs())
        std::printf("%d %d %d %d %d %.6f %.6f\n", b->area, b->left, b->top, b->right, b->bottom, b->centroidX,
                    b->centroidY);
    return 0;
}
