// display/ChannelHistogram.h -- the histogram of one channel over a region, square-rooted for
// drawing, and its picture: bars coloured through the channel's mapping with the contrast curve
// inverted over them.
#pragma once

#include <display/ColorMapper.h>

#include <ui/Types.h>

#include <cstdint>
#include <span>
#include <vector>

class DiscardImage;

namespace blotara {

class ChannelHistogram {
public:
    /// Counts the raw values of `region` (image pixels, clipped to the source) in 1 ÷ binWidth
    /// bins between the region's minimum and maximum. Bin 0 keeps its raw count; bins 1 and up
    /// hold the rounded square roots, whose smallest and largest are kept. False, with no bins,
    /// for an empty region or a bin width outside (0, 1].
    bool Compute(DiscardImage& source, const CRect& region, double binWidth);

    std::vector<std::int32_t> bins;
    int binCount = 0;
    double binWidth = 0;
    std::int32_t dataMin = 0;
    std::int32_t dataMax = 0;
    std::int32_t smallest = 0;
    std::int32_t largest = 0;
};

/// The bin a raw value falls in: (value − minimum) · (n − 1) ÷ max(maximum − minimum, 1),
/// truncated, computed exactly.
int HistogramBin(std::int32_t value, std::int32_t minimum, std::int32_t maximum, int binCount);

/// What the drawing of one channel's histogram needs beside its counts.
struct HistogramLook {
    int rangeStart = 0; // displayed value range, in positions
    int rangeEnd = 256;
    int low = 0; // the channel's working display range
    int high = 0;
    bool curveOn = false;
    const CurveTable* curve = nullptr;
    const Palette* palette = nullptr;
};

/// Draws the histogram into `pixels` (width × height, 0x00RRGGBB, rows top first): a white field
/// framed in black, a bar per bin from 1 on in its mapped colour with a black top pixel, and the
/// contrast curve inverted over them. No bars and no curve when every count is 0, the display
/// range is a single value or the displayed range is empty. False when the buffer is too small.
bool DrawHistogram(std::span<std::uint32_t> pixels, int width, int height, const ChannelHistogram& h,
                   const HistogramLook& look);

} // namespace blotara
