// find_spots.cpp -- test driver: runs the spot finder over a raw little-endian 16-bit image and
// prints one line per spot: area, bounds (left top right bottom, right and bottom exclusive) and the
// value-weighted centroid, in image pixels.
#include "DriverCommandLine.h"
#include "RawImageFile.h"

#include "quant/QntWorker.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    constexpr const char* kName = "find_spots";
    constexpr std::string_view kUsage =
        "find_spots RAW WIDTH HEIGHT X0 Y0 X1 Y1 ALGORITHM THRESHOLD MINAREA SMOOTH NTIMES";
    const int early = quantdriver::readCommandLine(
        kName, kUsage,
        "Runs the spot finder over the rectangle X0 Y0 X1 Y1 of RAW, a WIDTH x HEIGHT image of\n"
        "little-endian 16-bit samples, and prints one line a spot: area, left top right bottom\n"
        "(right and bottom exclusive) and the value-weighted centroid.\n"
        "  ALGORITHM 0 thresholds at THRESHOLD; 1 uses the edge operator (13, 7) with it\n"
        "  SMOOTH and NTIMES: the smoothing window and how often it is applied\n",
        argc, argv, 12, 12);
    if (early >= 0)
        return early;
    // Every number whole and in its range: a word that is no number would run the finder over a
    // rectangle or with a setting nobody gave.
    constexpr long kMost = 1L << 30;
    struct Field {
        const char* what;
        long least, most;
        const char* rule;
    };
    static constexpr Field kFields[] = {
        {"WIDTH", 1, kMost, "a width from 1"},
        {"HEIGHT", 1, kMost, "a height from 1"},
        {"X0", -kMost, kMost, "a whole number"},
        {"Y0", -kMost, kMost, "a whole number"},
        {"X1", -kMost, kMost, "a whole number"},
        {"Y1", -kMost, kMost, "a whole number"},
        {"ALGORITHM", 0, 1, "0 or 1"},
        {"THRESHOLD", 0, 0, nullptr},
        {"MINAREA", 0, kMost, "a whole number from 0"},
        {"SMOOTH", 0, kMost, "a whole number from 0"},
        {"NTIMES", 0, kMost, "a whole number from 0"},
    };
    long n[std::size(kFields)] = {};
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        const Field& f = kFields[i];
        if (!f.rule)
            continue; // the threshold, a decimal number
        const std::optional<long> value = quantdriver::wholeNumber(argv[2 + i], f.least, f.most);
        if (!value)
            return quantdriver::refuseNumber(kName, kUsage, f.what, f.rule, argv[2 + i]);
        n[i] = *value;
    }
    const std::optional<double> threshold = quantdriver::decimalNumber(argv[9]);
    if (!threshold)
        return quantdriver::refuseNumber(kName, kUsage, "THRESHOLD", "a number", argv[9]);
    std::string why;
    const std::unique_ptr<MemImg> image = quantdriver::readRawImage(argv[1], n[0], n[1], why);
    if (!image) {
        std::fprintf(stderr, "%s: %s: %s\n", kName, os::printableText(argv[1]).c_str(), why.c_str());
        return 1;
    }
    // The rectangle's corners may come in either order: the spot finder puts them in order.
    CVQParameters p;
    p.left = static_cast<std::int32_t>(n[2]);
    p.top = static_cast<std::int32_t>(n[3]);
    p.right = static_cast<std::int32_t>(n[4]);
    p.bottom = static_cast<std::int32_t>(n[5]);
    p.algorithm = static_cast<std::int32_t>(n[6]);
    p.threshold = *threshold;
    p.edgeThreshold = static_cast<std::int32_t>(std::clamp(*threshold, -1e9, 1e9));
    p.minArea = static_cast<std::int32_t>(n[8]);
    p.smoothWidth = p.smoothHeight = static_cast<std::int32_t>(n[9]);
    p.smoothTimes = static_cast<std::int32_t>(n[10]);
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
