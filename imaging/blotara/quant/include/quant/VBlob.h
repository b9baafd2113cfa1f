// quant/VBlob.h -- one quantified piece of an image: its statistics, background and volume, its
// outline, and how it follows renames, moves and size changes of the object it came from.
#pragma once

#include "quant/CVolumeReportOptions.h"
#include "quant/QntRegion.h"

#include <drawobj/QntResult.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class QntBackground;

/// The stored values of an object's pixels counted run by run while the runs are found, so the
/// samples are read once: a 65536-bin table (one per thread, cleared again over the values met
/// when the counts end), the extremes and where they are met first. Runs are given in row order;
/// the positions kept are those a walk of the region's runs from the last one back would meet
/// first.
class QntValueCounts {
public:
    QntValueCounts();
    ~QntValueCounts();
    QntValueCounts(const QntValueCounts&) = delete;
    QntValueCounts& operator=(const QntValueCounts&) = delete;
    /// Counts columns [run.xs, run.xe) of row run.row of `image` (8 or 16 bits), cut to the image.
    void add(const QntPixels& image, const QntRun& run);
    const std::uint32_t* bins() const { return m_bins; }
    std::uint32_t least() const { return m_least; }
    std::uint32_t greatest() const { return m_greatest; }

private:
    friend class VBlob;
    std::uint32_t* m_bins;
    std::uint32_t m_least = 65535, m_greatest = 0;
    QntPoint m_leastAt, m_greatestAt;
    bool m_leastMet = false, m_greatestMet = false;
};

/// The stored values of an object's pixels summed exactly as its runs are found (their squares for
/// square-root data): what a volume needs, without the table of QntValueCounts.
class QntValueSum {
public:
    /// Adds columns [run.xs, run.xe) of row run.row of `image` (8 or 16 bits), cut to the image.
    void add(const QntPixels& image, const QntRun& run);
    std::uint64_t total() const { return m_total; }

private:
    std::uint64_t m_total = 0;
};

/// Held by counted references (QntRef<VBlob>); the last release destroys it.
class VBlob : public QntResult {
public:
    /// Bounds, area, perimeter and centroid from `region`; every statistic at its initial value.
    explicit VBlob(const QntRegion* region);

    // QntResult
    void setKey(const std::string& key) override { name = key; }
    std::string getKey() const override { return name; }
    bool holds(QntMeasures wanted) const override { return covers(measures, wanted); }

    void setScale(double s, int root)
    {
        scale = s;
        squareRoot = root;
    }
    /// Scale from the image's ScalePixel (unchanged when its denominator is 0) and the square-root
    /// flag (FileTag 2); returns the flag.
    int readImageScale(Img* image);
    void setOrigin(std::int32_t x, std::int32_t y)
    {
        originX = x;
        originY = y;
    }
    void shiftBounds(std::int32_t dx, std::int32_t dy);
    /// Counts the region's pixels into 65536 (or, in the 8-bit form, 256) caller bins, cleared
    /// first.
    void fillHistogram(const QntPixels& image, std::uint32_t* bins);
    void fillHistogram8(const QntPixels& image, std::uint32_t* bins);
    /// Extremes, median and moments from the values of the region's pixels, counted as its runs
    /// were found; 0 (nothing computed) when the bounds are empty.
    int computeStatistics(const QntValueCounts& counts);
    /// The sum alone from the exact sum of the region's values, where computeStatistics would give
    /// it (the same bounds test); `measures` becomes volumes. The sum is the full row's to the bit
    /// while the total stays within 2^53 (always, but for square-root data of more than 2^21
    /// pixels). 0 when the bounds are empty.
    int computeSum(const QntValueSum& values);

    /// The background type name of `method`; unchanged for a code without a name.
    void setBackgroundName(int method);
    void setBackground(const QntBackground& b);
    void computeVolume(const QntBackground& b);
    void computeVolume8(const QntBackground& b) { computeVolume(b); }

    /// The outline in image pixels: without a label image the two ends of every run of `region`;
    /// with one (16-bit, the blob's pixels 4095) the corners of its traced boundary.
    void buildOutline(const QntRegion* region, std::int32_t ox, std::int32_t oy,
                      const QntPixels* labelImage = nullptr);
    /// The corners of the boundary of the pixels equal to `label`, from the centroid's row, in
    /// label-image coordinates; empty when the row holds none. A trace that leaves the image stops.
    std::vector<QntPoint> traceOutline(const QntPixels& labelImage, std::uint32_t label) const;
    /// The label at (x, y); 0 in the first row and column and outside the image.
    static std::uint32_t labelAt(const QntPixels& labelImage, std::int32_t x, std::int32_t y);
    void freeOutline() { outline.clear(); }
    /// Forgets the region the blob was built from (the engine frees it next).
    void freeRegions() { m_region = nullptr; }
    /// The regions of a labelling's list, from `first` while their id is above 0, that have at
    /// least `n` pixels.
    static int countRegionsAtLeast(const QntRegion* first, double n);
    /// Frees every region of the list and empties `head`.
    static void freeRegions(std::unique_ptr<QntRegion>& head) { head.reset(); }

    /// One export row of the switched-on columns, after copying the global options.
    void exportRow(std::FILE* file);

    // Notifier
    int onRename(TXSTATE state, Notifier* renamed) override;
    int onSize(TXSTATE state, long cx, long cy) override;
    int onMove(TXSTATE state, long x, long y) override;
    using Notifier::onMove;
    using Notifier::onSize;
    int onDestroy() override { return 1; }
    int remove() override { return 1; }
    using Notifier::remove;

    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    double volume = 0;
    double sum = 0;
    std::int32_t area = 0;
    std::int32_t perimeter = 0;
    double maxValue = 0;
    double minValue = 65535.0;
    QntPoint maxPosition;
    QntPoint minPosition;
    double average = 0;
    double stdDev = 0;
    double centroidX = 0, centroidY = 0;
    double imageCentroidX = 0, imageCentroidY = 0;
    double fraction = -1.0;
    std::vector<QntPoint> outline;
    double background = 0;
    std::string name;
    double median = 0;
    double sumAboveBackground = 0;
    double pixelsAboveBackground = 0;
    std::string comment;
    std::string backgroundType = "None";
    std::int32_t squareRoot = 0;
    double scale = 0;
    double rawSum = 0;
    CVolumeReportOptions options;
    std::int32_t originX = 0, originY = 0;
    /// The method the background came from (the above-background test needs its unit).
    int backgroundMethod = 0;
    /// What the blob holds: with volumes alone, the statistics of the values (extremes and their
    /// positions, median, average, deviation, centroids, the above-background figures but for
    /// the method None's) keep their initial values.
    QntMeasures measures = QntMeasures::all;

protected:
    ~VBlob() override = default;

private:
    void statisticsFromCounts(const std::uint32_t* bins, std::uint32_t mn, std::uint32_t mx);
    template <int Bits>
    void countPixels(const QntPixels& image, std::uint32_t* bins, std::uint32_t& lo, std::uint32_t& hi);
    void computeMoments(const std::uint32_t* bins, std::uint32_t lo, std::uint32_t hi);
    void markChanged();

    const QntRegion* m_region = nullptr;
};
