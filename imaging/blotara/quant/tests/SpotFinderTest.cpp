// SpotFinderTest.cpp -- spots found inside rectangles: sizes, order, smoothing, the edge operator,
// the threshold's units, the region objects handed to the object manager, and what the pane's
// defaults find on the demonstration gel.
#include "QuantTestImages.h"
#include "quant/Allocate2D.h"
#include "quant/BgSettings.h"
#include "quant/QntCoordinator.h"
#include "quant/QntSpotFinder.h"
#include "quant/QntWorker.h"
#include "quant/SpotFinderParameters.h"

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MLine.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>
#include <imag/Img.h>
#include <imag/TiffImg.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Rectangles of `value` on a background of 100: x, y, width, height.
struct Box {
    int x, y, w, h;
    std::uint32_t value = 2000;
};

std::unique_ptr<MemImg> imageWith(int width, int height, const std::vector<Box>& boxes, std::uint32_t num = 1,
                                  std::uint32_t den = 1, int bits = 16)
{
    return quanttest::makeImage(
        width, height, static_cast<std::uint16_t>(bits),
        [&](int x, int y) {
            for (const Box& b : boxes)
                if (x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h)
                    return b.value;
            return 100u;
        },
        num, den);
}

CVQParameters unsmoothed(int minArea, double threshold = 1000)
{
    CVQParameters p;
    p.minArea = minArea;
    p.threshold = threshold;
    p.smoothTimes = 0;
    return p;
}

std::unique_ptr<VBlobList> search(Img* image, CVQParameters p, int x0, int y0, int x1, int y1)
{
    p.left = x0;
    p.top = y0;
    p.right = x1;
    p.bottom = y1;
    QntWorker worker;
    auto list = worker.findSpots(image, CBgCorrectionSettings{}, p);
    if (list)
        QntWorker::sortSpots(*list);
    return list;
}

std::vector<int> areas(const VBlobList* list)
{
    std::vector<int> out;
    if (list)
        for (const VBlob* b : list->blobs())
            out.push_back(b->area);
    return out;
}

struct Messages {
    Messages()
        : previous(ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
              shown.emplace_back(text);
              return IDOK;
          }))
    { }
    ~Messages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

// Message boxes shown, with their icons.
struct IconMessages {
    IconMessages()
        : previous(ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
              shown.emplace_back(std::string(text), type & MB_ICONMASK);
              return IDOK;
          }))
    { }
    ~IconMessages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::pair<std::string, unsigned>> shown;
    ui::MessageBoxHandler previous;
};

class RecordingManager : public MDrawObjectMgr {
public:
    int addObjects(ObjectArray& objects, int select) override
    {
        selected = select;
        for (auto& o : objects)
            added.push_back(std::move(o));
        objects.clear();
        return 1;
    }
    ~RecordingManager() override
    {
        for (auto& o : added)
            if (auto* result = dynamic_cast<QntResult*>(o->getOwner()))
                result->release();
    }
    std::vector<std::unique_ptr<MDrawObject>> added;
    int selected = -1;
};

} // namespace

TEST(SpotFinder, SizesThresholdsAndSmoothing)
{
    struct Case {
        const char* name;
        std::vector<Box> boxes;
        CVQParameters params;
        std::uint32_t num = 1, den = 1;
        std::vector<int> expected;
    };
    CVQParameters smoothed = unsmoothed(10);
    smoothed.smoothTimes = 1;
    smoothed.smoothWidth = smoothed.smoothHeight = 5;
    const Case cases[] = {
        {"a spot of exactly MinArea pixels is not reported", {{20, 20, 5, 4}}, unsmoothed(20), 1, 1, {}},
        {"one pixel more is", {{20, 20, 5, 4}}, unsmoothed(19), 1, 1, {20}},
        {"only the larger of two", {{10, 10, 5, 4}, {30, 30, 6, 6}}, unsmoothed(20), 1, 1, {36}},
        // A line one pixel wide stands above the threshold only until it is smoothed.
        {"Smooth_Ntimes 0 keeps a thin line", {{10, 30, 40, 1}}, unsmoothed(10), 1, 1, {40}},
        {"one smoothing pass removes it", {{10, 30, 40, 1}}, smoothed, 1, 1, {}},
        // Threshold 1000 at ScalePixel 1/2 is 2000 stored units: a spot of 1500 is below it; at 2/1
        // it is 500 stored units. An integer scale of 1/2 would have made it 0.
        {"ScalePixel 1/2 doubles the stored threshold", {{20, 20, 6, 6, 1500}}, unsmoothed(10), 1, 2, {}},
        {"ScalePixel 2/1 halves it", {{20, 20, 6, 6, 600}}, unsmoothed(10), 2, 1, {36}},
        {"ScalePixel 0/1 makes it 0", {{20, 20, 6, 6, 600}}, unsmoothed(1000), 0, 1, {}},
        // A ring's hole of 16 pixels is background, not a spot.
        {"an enclosed hole is no spot", {{22, 22, 4, 4, 100}, {20, 20, 8, 8}}, unsmoothed(10), 1, 1, {48}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = imageWith(64, 64, c.boxes, c.num, c.den);
        EXPECT_EQ(areas(search(image.get(), c.params, 2, 2, 60, 60).get()), c.expected);
    }
}

TEST(SpotFinder, SpotsComeOutTopToBottomWithImageBoundsAndOutlines)
{
    // Searched from the image's left edge: the margin lies only to the right.
    auto image = imageWith(80, 80, {{40, 50, 6, 5}, {10, 8, 4, 4}, {60, 30, 5, 7}});
    auto list = search(image.get(), unsmoothed(5), 0, 0, 78, 78);
    ASSERT_TRUE(list);
    const std::vector<VBlob*> blobs = list->blobs();
    ASSERT_EQ(blobs.size(), 3u);
    const int expected[3][4] = {{10, 8, 14, 12}, {60, 30, 65, 37}, {40, 50, 46, 55}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VBlob& b = *blobs[static_cast<std::size_t>(i)];
        EXPECT_EQ((std::vector<int>{b.left, b.top, b.right, b.bottom}),
                  (std::vector<int>(expected[i], expected[i] + 4)));
        EXPECT_DOUBLE_EQ(b.centroidX, (expected[i][0] + expected[i][2] - 1) / 2.0);
        EXPECT_DOUBLE_EQ(b.centroidY, (expected[i][1] + expected[i][3] - 1) / 2.0);
        // The outline runs along the spot's edge pixels through its four corners (it starts on
        // the right edge, in the centroid's row).
        int corners = 0;
        for (const QntPoint& p : b.outline) {
            EXPECT_TRUE(p.x == b.left || p.x == b.right - 1 || p.y == b.top || p.y == b.bottom - 1);
            corners += (p.x == b.left || p.x == b.right - 1) && (p.y == b.top || p.y == b.bottom - 1);
        }
        EXPECT_EQ(corners, 4);
    }
}

TEST(SpotFinder, SpotsNearTheSearchEdgeAndInEightBitImages)
{
    // The search reaches the image's bottom (work rows 0 to 63), so row 59 is the last labelled
    // one: a spot reaching it is still open there and is not reported; one a row higher is.
    auto touching = imageWith(64, 64, {{20, 54, 6, 6}});
    EXPECT_EQ(areas(search(touching.get(), unsmoothed(10), 2, 2, 62, 62).get()), std::vector<int>{});
    auto above = imageWith(64, 64, {{20, 53, 6, 6}});
    EXPECT_EQ(areas(search(above.get(), unsmoothed(10), 2, 2, 62, 62).get()), std::vector<int>{36});
    // 8-bit values are widened unchanged.
    auto eight = imageWith(64, 64, {{20, 20, 6, 6, 200}}, 1, 1, 8);
    EXPECT_EQ(areas(search(eight.get(), unsmoothed(10, 150), 2, 2, 58, 58).get()), std::vector<int>{36});
}

TEST(SpotFinder, EdgeOperatorKernelsAreOdd)
{
    auto source = imageWith(60, 60, {{20, 20, 10, 10, 3000}});
    const auto edgeMap = [&](int outer, int inner) {
        std::unique_ptr<Img> copy(source->copyData(_irect{0, 0, 60, 60}));
        QntWorker worker;
        worker.setEdgeKernels(outer, inner, 1000);
        EXPECT_TRUE(worker.edgeOperator(copy.get(), copy.get()));
        const auto* p = static_cast<const std::uint16_t*>(copy->MemData());
        return std::vector<std::uint16_t>(p, p + 60 * 60);
    };
    EXPECT_EQ(edgeMap(13, 6), edgeMap(13, 7));
    EXPECT_EQ(edgeMap(12, 7), edgeMap(13, 7));
    // Inside the bright square the inner box outweighs the surround: foreground at its centre,
    // background far from it, and the band nearer than R (6) to the edge keeps its values.
    const std::vector<std::uint16_t> map = edgeMap(13, 7);
    EXPECT_EQ(map[25 * 60 + 25], 4095);
    EXPECT_EQ(map[45 * 60 + 45], 0);
    EXPECT_EQ(map[2 * 60 + 2], 100);

    CVQParameters p = unsmoothed(10);
    p.algorithm = -1; // the pane's code for the edge operator
    p.edgeInKernelSize = 6;
    auto list = search(source.get(), p, 5, 5, 55, 55);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_NEAR(list->blobs()[0]->centroidX, 24.5, 0.5);
}

TEST(SpotFinder, GaussianSpotsOnNoiseAreFoundAtTheirCentres)
{
    // 20 spots of sigma 3 at known sub-pixel centres, on Gaussian noise of sigma 20 around 500.
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, 20);
    struct Centre {
        double x, y;
    };
    std::vector<Centre> centres;
    for (int i = 0; i < 20; ++i)
        centres.push_back({30.0 + 40 * (i % 5) + 0.3 * (i % 3), 30.0 + 40 * (i / 5) + 0.25 * (i % 4)});
    auto image = quanttest::makeImage(220, 180, 16, [&](int x, int y) {
        double v = 500 + noise(rng);
        for (const Centre& c : centres)
            v += 4000 * std::exp(-((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y)) / (2 * 9.0));
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 65535.0)));
    });
    CVQParameters p;
    p.threshold = 1500;
    p.minArea = 20;
    auto list = search(image.get(), p, 5, 5, 214, 174);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 20u);
    std::vector<bool> matched(20, false);
    double lastY = -1;
    for (const VBlob* b : list->blobs()) {
        EXPECT_GE(b->centroidY, lastY);
        lastY = b->centroidY;
        // Pixel (x, y) is centred at (x, y) in these coordinates, as the Gaussian's centre is.
        for (std::size_t i = 0; i < centres.size(); ++i)
            if (std::hypot(b->centroidX - centres[i].x, b->centroidY - centres[i].y) < 0.5)
                matched[i] = true;
    }
    EXPECT_EQ(std::count(matched.begin(), matched.end(), true), 20);
}

TEST(SpotFinder, RequestsChecksRectanglesAndHandsRegionsToTheManager)
{
    Messages messages;
    // Two spots, and a band one pixel tall whose outline has two corners only.
    auto image = imageWith(100, 100, {{20, 60, 8, 8}, {40, 20, 6, 6}, {50, 80, 30, 1}});
    RecordingManager manager;
    QntCoordinator coordinator;
    coordinator.setImage("gel", image.get(), &manager);
    QntSpotFinder finder(&coordinator);
    finder.setParameters(unsmoothed(20));

    MLine line(CPoint(1, 1), CPoint(20, 20));
    line.setName("L1");
    EXPECT_FALSE(finder.checkObject(&line));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Sorry, L1 Object Type is Not Supported.");

    int found = -1;
    MRect tooSmall(CPoint(10, 10), CPoint(14, 14));
    EXPECT_FALSE(finder.findSpots(&tooSmall, found));
    EXPECT_EQ(messages.shown.back(), "Min Area must be smaller than object!");
    EXPECT_EQ(found, 0);
    MRect outside(CPoint(10, 10), CPoint(150, 50));
    EXPECT_FALSE(finder.findSpots(&outside, found));

    MRect rect(CPoint(5, 5), CPoint(95, 95));
    std::unique_ptr<VBlobList> spots = finder.findSpots(&rect, found);
    ASSERT_TRUE(spots);
    EXPECT_EQ(found, 1);
    ASSERT_EQ(spots->size(), 3u);
    EXPECT_EQ(areas(spots.get()), (std::vector<int>{36, 64, 30}));
    // The band stays in the list but gets no region object.
    ASSERT_EQ(manager.added.size(), 2u);
    EXPECT_EQ(manager.selected, 1);
    for (std::size_t i = 0; i < 2; ++i) {
        MDrawObject& region = *manager.added[i];
        EXPECT_EQ(region.getType(), 1012);
        EXPECT_EQ(region.getOwner(), nullptr) << "a region starts without a result";
        // Four corners and the start on the right edge, copied as the outline has them.
        EXPECT_EQ(region.getPointCount(), 5);
        EXPECT_EQ(region.getFlags(), 0xc2c0000u);
    }
    EXPECT_EQ(GetBgCorrectionSettings(0), CBgCorrectionSettings{});
}

TEST(SpotFinder, EscapeStopsTheSearchAndCountsAsFound)
{
    auto image = imageWith(100, 100, {{20, 20, 8, 8}});
    RecordingManager manager;
    QntCoordinator coordinator;
    coordinator.setImage("gel", image.get(), &manager);
    QntSpotFinder finder(&coordinator);
    finder.setParameters(unsmoothed(20));
    MRect rect(CPoint(5, 5), CPoint(95, 95));
    // "Abort?" is answered Yes.
    const ui::MessageBoxHandler previous =
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDYES; });
    for (int at : {0, 3, 6}) {
        SCOPED_TRACE(at);
        quanttest::EscapeHost escape(at);
        int found = 0;
        EXPECT_FALSE(finder.findSpots(&rect, found));
        EXPECT_EQ(found, 1);
        EXPECT_TRUE(finder.aborted());
        EXPECT_TRUE(manager.added.empty());
    }
    ui::setMessageBoxHandler(previous);
    int found = 0;
    EXPECT_TRUE(finder.findSpots(&rect, found));
    EXPECT_FALSE(finder.aborted());
}

TEST(SpotFinder, AnImageWithoutSamplesIsRefusedWithItsMessages)
{
    // An 8-bit image whose samples cannot be read is named as such (in its own captioned box)
    // before the missing work image is reported; a 16-bit one only gets the second message.
    struct Case {
        std::uint16_t bits;
        std::vector<std::pair<std::string, std::string>> shown; // text, caption
        std::vector<unsigned> icons;
    };
    const Case cases[] = {
        {8,
         {{"Invalid 8 bit image", "Blotara"}, {"Not enough memory to do spot finder", ""}},
         {MB_ICONSTOP, MB_ICONEXCLAMATION}},
        {16, {{"Not enough memory to do spot finder", ""}}, {MB_ICONEXCLAMATION}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        MemImg empty(100, 100, &c.bits, 1, 0); // no sample memory
        std::vector<std::pair<std::string, std::string>> shown;
        std::vector<unsigned> icons;
        const ui::MessageBoxHandler previous =
            ui::setMessageBoxHandler([&](std::string_view text, unsigned type) {
                shown.emplace_back(std::string(text), std::string(ui::messageBoxCaption()));
                icons.push_back(type & MB_ICONMASK);
                return IDOK;
            });
        EXPECT_FALSE(search(&empty, unsmoothed(20), 5, 5, 95, 95));
        ui::setMessageBoxHandler(previous);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(icons, c.icons);
    }
}

TEST(SpotFinder, TablesThatCannotBeHadAreRefusedWithTheirMessage)
{
    IconMessages messages;
    // None of these is asked of the allocator: the byte count overflows, the values are more than
    // a container takes (or their bytes overflow), or the bytes are over the limit.
    const std::size_t most = std::vector<std::uint16_t>().max_size();
    struct Case {
        std::size_t rows, columns, limit;
    };
    const Case refused[] = {
        {SIZE_MAX / 2, 3, SIZE_MAX},
        {most / 2 + 1, 2, SIZE_MAX},
        {10, 10, 199},
    };
    for (const Case& c : refused) {
        const Table2D<std::uint16_t> table = allocate2D<std::uint16_t>(c.rows, c.columns, c.limit);
        EXPECT_FALSE(table);
        EXPECT_EQ(table.rows(), 0u);
    }
    EXPECT_EQ(messages.shown, (std::vector<std::pair<std::string, unsigned>>(
                                  3, {"Insufficient memory to perform operation", MB_ICONINFORMATION})));

    messages.shown.clear();
    Table2D<std::uint16_t> table = allocate2D<std::uint16_t>(3, 4, 24); // exactly at the limit
    ASSERT_TRUE(table);
    EXPECT_EQ(table[1], table[0] + 4); // rows over one block
    EXPECT_EQ(std::count(table[0], table[0] + 12, 0), 12);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(SpotFinder, SmoothingOrEdgeTablesThatCannotBeHadEndTheSearch)
{
    auto image = imageWith(100, 100, {{30, 30, 10, 10}});
    const std::pair<std::string, unsigned> table{"Insufficient memory to perform operation",
                                                 MB_ICONINFORMATION};
    const std::pair<std::string, unsigned> search{"Not enough memory to do spot finder", MB_ICONEXCLAMATION};
    struct Case {
        const char* name;
        CVQParameters params;
        std::vector<std::pair<std::string, unsigned>> shown;
    };
    CVQParameters smoothed = unsmoothed(20);
    smoothed.smoothTimes = 2;
    smoothed.smoothWidth = smoothed.smoothHeight = 3;
    CVQParameters edge = unsmoothed(20);
    edge.algorithm = -1;
    const Case cases[] = {
        {"a smoothing pass fails and the search says so", smoothed, {table, search}},
        {"the edge operator fails the search quietly", edge, {table}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVQParameters p = c.params;
        p.left = p.top = 5;
        p.right = p.bottom = 95;
        QntWorker worker;
        worker.setTableLimit(1000); // less than a table of the work image
        IconMessages messages;
        EXPECT_FALSE(worker.findSpots(image.get(), CBgCorrectionSettings{}, p));
        EXPECT_TRUE(worker.aborted());
        EXPECT_EQ(messages.shown, c.shown);
        // With room for its tables the same search finds the spot.
        QntWorker roomy;
        EXPECT_EQ(areas(roomy.findSpots(image.get(), CBgCorrectionSettings{}, p).get()).size(), 1u);
    }

    // A pass that cannot have its table leaves the image as it was.
    std::unique_ptr<Img> copy(image->copyData(_irect{0, 0, 100, 100}));
    const auto* samples = static_cast<const std::uint16_t*>(copy->MemData());
    const std::vector<std::uint16_t> before(samples, samples + 100 * 100);
    QntWorker worker;
    worker.setTableLimit(100 * 100 * 2 - 1);
    IconMessages messages;
    EXPECT_FALSE(worker.smooth(copy.get(), 5, 5));
    EXPECT_EQ(std::vector<std::uint16_t>(samples, samples + 100 * 100), before);
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST(SpotFinder, OnTheDemoGelThePanesDefaultsFindOneRegionARowOfLanes)
{
    // Four lanes (x 50, 120, 190, 260) of three bands (y 60, 120, 180) on a background of 0; the
    // bands' tails meet between the lanes at a few hundred, between the rows at nothing.
    const std::string path = std::string(BLOTARA_DEMO_DIR) + "/demo.gel";
    TiffImg gel(path.c_str(), 1);
    ASSERT_EQ(gel.getError(), 0) << path;
    constexpr double kLaneX[] = {50, 120, 190, 260};
    constexpr double kBandY[] = {60, 120, 180};

    // The pane starts from its reset values whenever no default template is set: a threshold of
    // 0.8, which in the gel's stored units is 0, so every pixel of a band's tail is foreground
    // and the four lanes of a row run together. The record's own creation value, 800, never
    // reaches the pane; typed into its Threshold field it parts the lanes.
    CVQParameters defaults;
    spotfinder::applyResetValues(defaults);
    ASSERT_EQ(defaults.threshold, 0.8);
    ASSERT_EQ(defaults.minArea, 200);
    ASSERT_EQ(defaults.smoothWidth, 5);
    ASSERT_EQ(defaults.smoothTimes, 1);
    CVQParameters typed = defaults;
    typed.threshold = 800;

    // The rectangle a user draws around the whole gel.
    auto rows = search(&gel, defaults, 5, 5, 314, 234);
    ASSERT_TRUE(rows);
    const std::vector<VBlob*> found = rows->blobs();
    ASSERT_EQ(found.size(), 3u) << "one region for each row of four bands";
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(found[i]->left, kLaneX[0]);
        EXPECT_GT(found[i]->right, kLaneX[3]);
        EXPECT_LT(found[i]->top, kBandY[i]);
        EXPECT_GT(found[i]->bottom, kBandY[i]);
        EXPECT_NEAR(found[i]->centroidY, kBandY[i], 1.0);
    }

    auto bands = search(&gel, typed, 5, 5, 314, 234);
    ASSERT_TRUE(bands);
    const std::vector<VBlob*> each = bands->blobs();
    ASSERT_EQ(each.size(), 12u) << "a threshold of 800 finds every band";
    // Top to bottom by centroid; within a row the order is not defined, so each row is matched
    // against the four lanes.
    for (std::size_t row = 0; row < 3; ++row)
        for (double x : kLaneX) {
            SCOPED_TRACE("row " + std::to_string(row) + ", lane at " + std::to_string(x));
            int matches = 0;
            for (std::size_t k = 4 * row; k < 4 * row + 4; ++k)
                matches += std::abs(each[k]->centroidX - x) < 1.0 &&
                           std::abs(each[k]->centroidY - kBandY[row]) < 1.0;
            EXPECT_EQ(matches, 1);
        }
}
