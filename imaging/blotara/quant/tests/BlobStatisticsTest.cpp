// BlobStatisticsTest.cpp -- a blob's statistics, backgrounds by every method and volumes, on small
// images whose figures are worked out by hand.
#include "QuantTestImages.h"

#include "quant/QntBackground.h"
#include "quant/QntWorker.h"

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quanttest::makeImage;

namespace {
/// The outline chain of the rectangle (0,0)-(9,5): 45 pixels x 0..8, y 0..4.
std::vector<QntPoint> rectangleOutline()
{
    // build() returns a reference into the chain, so the points must be copied out, as the return
    // by value does, before the local chain is destroyed. Each side leaves out its end point,
    // which gives 9 + 5 + 9 + 5 = 28 points with no corner repeated.
    linePts chain;
    return chain.build({{0, 0}, {9, 0}, {9, 5}, {0, 5}});
}

CBgCorrectionSettings settings(int method, double value = 0)
{
    CBgCorrectionSettings s;
    s.method = method;
    s.value = value;
    return s;
}
} // namespace

TEST(LocalBackground, MedianTakesTheUpperMiddleAndMeanTruncates)
{
    // Sorted, the first values are 1 5 7 9, and the entry at index 4 / 2 = 2 is 7. Their mean, 22
    // / 4 = 5.5, is cut to 5. Square-root values are squared before averaging: (4 + 16 + 16) / 3 =
    // 12, where squaring the mean would give 11. Two points are too few and give 0, though the
    // call still returns 1.
    struct Case {
        const char* name;
        std::vector<std::uint32_t> values;
        int mode;
        int squareRoot;
        std::int64_t expected;
    } cases[] = {
        {"median of 5 1 9 7", {5, 1, 9, 7}, 0, 0, 7},    {"mean of 5 1 9 7", {5, 1, 9, 7}, 1, 0, 5},
        {"square-root median", {30, 30, 30}, 0, 1, 900}, {"square-root mean", {2, 4, 4}, 1, 1, 12},
        {"fewer than three points", {8, 9}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = static_cast<int>(c.values.size());
        // The image is a single row, so each x picks one listed value and every pixel is also an
        // outline point.
        auto image = makeImage(n, 1, 16, [&](int x, int) { return c.values[x]; });
        std::vector<QntPoint> points;
        for (int x = 0; x < n; ++x)
            points.push_back({x, 0});
        QntBackground b(0, 0, n, 1);
        b.squareRoot = c.squareRoot;
        const QntPixels pixels(image.get());
        EXPECT_EQ(b.localBackground(pixels, points, c.mode), 1);
        EXPECT_EQ(b.localValue, c.expected);
    }
}

TEST(HistogramPeak, MostFrequentValueBelowTheHighestOccupied)
{
    // The highest occupied value cannot be the peak. In the saturated case 900 fills 160 pixels
    // and 500 only 112, yet 500 wins because 900 is the top once 65535 is ignored. In the tie 7
    // and 5 fill 128 pixels each below the top value 9, and the lower is taken. A single value
    // leaves nothing below the top and gives -2.
    struct Case {
        const char* name;
        std::uint16_t bits;
        std::function<std::uint32_t(int, int)> value;
        int expected;
    } cases[] = {
        {"300 of 10 and 20 of 40", 8, [](int x, int y) { return y * 20 + x < 300 ? 10u : 40u; }, 10},
        {"a single value", 8, [](int, int) { return 77u; }, -2},
        // The two top values of the table are saturation: 65535 and 65534 never count as top.
        {"saturated pixels ignored", 16, [](int x, int) { return x < 3    ? 65535u
                                                                 : x < 10 ? 500u
                                                                          : 900u; },
         500},
        {"ties go to the lower value", 16, [](int x, int) { return x < 8    ? 7u
                                                                   : x < 16 ? 5u
                                                                            : 9u; }, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = makeImage(20, 16, c.bits, c.value);
        QntBackground b(0, 0, 20, 16);
        EXPECT_EQ(b.histogramPeak(QntPixels(image.get())), c.expected);
        // The peak must also stay readable after the call, through the shared current value.
        EXPECT_EQ(currentHistPeak(), c.expected);
    }
}

TEST(BlobVolume, EveryMethodOnAKnownPatch)
{
    // 100 everywhere, one pixel of 1000 inside; ScalePixel 3/2. The region's raw sum is
    // 44 * 100 + 1000 = 5400, its intensity sum 8100.
    const auto value = [](int x, int y) { return x == 4 && y == 2 ? 1000u : 100u; };
    // The local and histogram methods find a raw background of 100, so 45 * 100 = 4500 comes off
    // 5400 before scaling by 1.5, which leaves a volume of 1350. The reported background is scaled
    // as well, to 150. Ordinary pixels equal it and do not count as above; only the pixel of 1000
    // does, with 1500. The object average of 120 is taken off unscaled: 8100 - 5400 = 2700.
    struct Case {
        const char* name;
        CBgCorrectionSettings settings;
        double volume, background;
        const char* type;
        double pixelsAbove, sumAbove;
    } cases[] = {
        {"None", settings(0), 8100, 0, "None", 45, 8100},
        // The object average is an intensity: 150 per pixel exceeds 120, so every pixel counts.
        {"ObjAverage", settings(2, 120), 8100 - 45 * 120, 120, "ObjAverage", 45, 8100},
        {"unnamed method 3", settings(3), 8100, 0, "None", 45, 8100},
        {"LocalMedian", settings(4), (5400 - 4500) * 1.5, 150, "LocalMedian", 1, 1500},
        {"LocalAvg", settings(5), (5400 - 4500) * 1.5, 150, "LocalAvg", 1, 1500},
        {"HistPeak from the window", settings(1), (5400 - 4500) * 1.5, 150, "HistPeak", 1, 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The histogram peak is kept between runs, so it is marked stale to make each case compute
        // from its own image.
        setHistPeakCacheStale();
        auto image = makeImage(12, 8, 16, value, 3, 2);
        QntWorker worker;
        QntRef<VBlob> blob = worker.quantify(image.get(), c.settings, rectangleOutline(), nullptr);
        ASSERT_TRUE(blob);
        EXPECT_EQ(blob->area, 45);
        // The perimeter is the length of the outline chain, while the area counts the 9 * 5 pixels
        // inside the exclusive right and bottom edges.
        EXPECT_EQ(blob->perimeter, 28);
        EXPECT_DOUBLE_EQ(blob->sum, 8100);
        EXPECT_DOUBLE_EQ(blob->volume, c.volume);
        EXPECT_DOUBLE_EQ(blob->background, c.background);
        EXPECT_EQ(blob->backgroundType, c.type);
        EXPECT_DOUBLE_EQ(blob->pixelsAboveBackground, c.pixelsAbove);
        EXPECT_DOUBLE_EQ(blob->sumAboveBackground, c.sumAbove);
        // Extremes are intensities, 1000 * 1.5 and 100 * 1.5, while their positions stay in image
        // pixels.
        EXPECT_DOUBLE_EQ(blob->maxValue, 1500);
        EXPECT_EQ(blob->maxPosition, (QntPoint{4, 2}));
        EXPECT_DOUBLE_EQ(blob->minValue, 150);
        EXPECT_DOUBLE_EQ(blob->median, 150);
        EXPECT_EQ(blob->left, 0);
        EXPECT_EQ(blob->right, 9);
        EXPECT_EQ(blob->bottom, 5);
    }
}

TEST(BlobVolume, LaneWithoutAPeakGivesNoBackground)
{
    // A flat lane has nothing below its only value: its peak is -2, which must not raise the
    // volume above the sum.
    auto image = makeImage(12, 8, 16, [](int, int) { return 100u; });
    QntWorker worker;
    // The image is passed a second time as the lane, so the peak comes from the lane's histogram.
    // Taken as a background, -2 over 45 pixels would add 90 to the volume.
    QntRef<VBlob> blob = worker.quantify(image.get(), settings(1), rectangleOutline(), image.get());
    ASSERT_TRUE(blob);
    EXPECT_EQ(currentHistPeak(), -2);
    EXPECT_DOUBLE_EQ(blob->background, 0);
    EXPECT_DOUBLE_EQ(blob->volume, blob->sum);
}

TEST(BlobVolume, SquareRootDataCountSquaredAndScaled)
{
    // One pixel, stored 3, scale 2: intensity 3 * 3 * 2 = 18.
    auto image = makeImage(
        4, 4, 8, [](int x, int y) { return x == 0 && y == 0 ? 3u : 1u; }, 2, 1, 2);
    QntWorker worker;
    linePts chain;
    // The unit square encloses just the pixel at (0,0), so sum, median, extremes, average and
    // volume must all agree and the deviation must be 0.
    QntRef<VBlob> blob =
        worker.quantify(image.get(), settings(0), chain.build({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), nullptr);
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->area, 1);
    for (double v : {blob->sum, blob->median, blob->minValue, blob->maxValue, blob->average, blob->volume})
        EXPECT_DOUBLE_EQ(v, 18);
    EXPECT_DOUBLE_EQ(blob->stdDev, 0);
    EXPECT_EQ(blob->squareRoot, 1);

    // LocalMedian with a zero outline on square-root data keeps a token background.
    auto dark = makeImage(
        12, 8, 8, [](int x, int y) { return x > 0 && y > 0 && x < 9 && y < 5 ? 5u : 0u; }, 1, 1, 2);
    QntRef<VBlob> local = worker.quantify(dark.get(), settings(4), rectangleOutline(), nullptr);
    ASSERT_TRUE(local);
    // The background is small but not zero, so the 8 * 4 inner pixels count as above it and the
    // zero pixels of the region do not.
    EXPECT_DOUBLE_EQ(local->background, 0.0005);
    EXPECT_DOUBLE_EQ(local->pixelsAboveBackground, 8 * 4);
}

TEST(BlobVolume, EscapeAtAnyStepLeavesNoBlob)
{
    auto image = makeImage(12, 8, 16, [](int, int) { return 100u; });
    // Message boxes are answered with Yes in code, so the run never waits for a user. The former
    // handler is kept and put back at the end for the tests that follow.
    const ui::MessageBoxHandler previous =
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDYES; });
    // Question 0 is asked as the report starts and does not count; steps 0 to 6 follow.
    for (int step = 0; step <= 6; ++step) {
        SCOPED_TRACE(step);
        // The host counts from the uncounted question 0, hence step + 1.
        quanttest::EscapeHost host(step + 1);
        QntWorker worker;
        EXPECT_FALSE(worker.quantify(image.get(), settings(4), rectangleOutline(), nullptr));
    }
    // Building a histogram has one step fewer than quantifying, so its last step is 5, and an
    // abort yields a null pointer.
    for (int step = 0; step <= 5; ++step) {
        SCOPED_TRACE(step);
        quanttest::EscapeHost host(step + 1);
        QntWorker worker;
        EXPECT_EQ(worker.buildHistogram(image.get(), settings(0), {{0, 0}, {9, 0}, {9, 5}, {0, 5}}), nullptr);
    }
    {
        // Without an Escape the same image and settings do give a blob, which ties the empty
        // results above to the Escape alone.
        quanttest::EscapeHost host(-1);
        QntWorker worker;
        EXPECT_TRUE(worker.quantify(image.get(), settings(4), rectangleOutline(), nullptr));
    }
    ui::setMessageBoxHandler(previous);
}

TEST(BlobOutline, RunEndsOrTracedCorners)
{
    auto labels =
        makeImage(8, 8, 16, [](int x, int y) { return x >= 2 && x <= 4 && y >= 2 && y <= 4 ? 4095u : 0u; });
    const QntPixels pixels(labels.get());
    QntLabeler labeler(8, 8);
    labeler.setSource(&pixels);
    // The polygon's right and bottom edges at 5 are exclusive, so the region covers exactly the
    // labelled 3 by 3 block from 2 to 4.
    const auto region = labeler.fromRegion(makePolygonRegion({{2, 2}, {5, 2}, {5, 5}, {2, 5}}));
    QntRef<VBlob> blob(new VBlob(region.get()));
    ASSERT_DOUBLE_EQ(blob->centroidX, 3.0);
    // The offset (10, 20) is added to each point, and each row gives its left and right end: row 4
    // becomes (12,24) and (14,24).
    blob->buildOutline(region.get(), 10, 20);
    // Rows in list order, the newest (lowest) first.
    EXPECT_EQ(blob->outline,
              (std::vector<QntPoint>{{12, 24}, {14, 24}, {12, 23}, {14, 23}, {12, 22}, {14, 22}}));
    // Given the label pixels, the same call traces the border instead and replaces the earlier
    // points. The trace starts at the right end of the centroid's row, 3 + 20 = 23, and lists the
    // corners from there.
    blob->buildOutline(region.get(), 10, 20, &pixels);
    EXPECT_EQ(blob->outline, (std::vector<QntPoint>{{14, 23}, {14, 22}, {12, 22}, {12, 24}, {14, 24}}));
    blob->freeRegions();
    // Nothing labelled on the centroid's row: no outline.
    auto empty = makeImage(8, 8, 16);
    const QntPixels none(empty.get());
    EXPECT_TRUE(blob->traceOutline(none, 4095).empty());
}
