// quant/QntBackground.h -- the working background record of one quantitation, the histogram peak,
// the local median and mean of the outline pixels, and the cache of earlier histogram peaks.
#pragma once

#include "quant/QntRegion.h"

#include <cstdint>
#include <vector>

class QntBackground {
public:
    QntBackground(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { setRect(l, t, r, b); }
    void setRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) { rect = {l, t, r, b}; }
    void reset()
    {
        localValue = 0;
        squareRoot = 0;
    }

    /// The most frequent value of `rect` below the highest occupied value (the two top values of
    /// the table never count); -2 when nothing lies below it. Also the current peak value.
    int histogramPeak(const QntPixels& image);
    /// Median (mode 0) or truncated mean (mode 1) of the values at `points`, squared on square-root
    /// data, into localValue; 0 with fewer than 3 points. Points outside the image are skipped.
    int localBackground(const QntPixels& image, const std::vector<QntPoint>& points, int mode);

    // Wider than the stored values: squared 16-bit samples pass 2^31.
    std::int64_t localValue = 0;
    QntRect rect;
    std::int32_t method = 0;
    double objectValue = 0;
    std::int32_t squareRoot = 0;
};

/// The histogram-peak value that blobs of method 1 take.
std::int32_t currentHistPeak();
void setCurrentHistPeak(std::int32_t value);
/// Empties the cache and clears the stale flag.
void resetHistPeakCache();
/// Marks the cache stale (a coordinator was made or destroyed).
void setHistPeakCacheStale();
/// True when the peak must be computed; false when the current value was taken from an entry whose
/// centre lies within [xMin - t, xMax + t], t = |xMax - xMin| / 16.
bool findHistPeakInCache(std::int32_t xMin, std::int32_t xMax);
/// Remembers the current value for a lane centred at `centre` (when there is room).
void appendHistPeak(std::int32_t centre);
