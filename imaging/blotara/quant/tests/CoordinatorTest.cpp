// CoordinatorTest.cpp -- draw objects measured through the coordinator: the window around the
// object, objects at the image's edges, owners and names, histogram mode.
#include "QuantTestImages.h"

#include "quant/BgSettings.h"
#include "quant/QntCoordinator.h"
#include "quant/QntInspectorPane.h"

#include <core/Notifier.h>
#include <drawobj/MPolyline.h>
#include <drawobj/QntEngine.h>
#include <drawobj/MRect.h>
#include <imag/TiffImg.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using quanttest::makeImage;

namespace {
// Values climb by 1 per column and 100 per row, so in images under 100 pixels wide no two pixels
// share a value and a wrong extreme or window shows up. The largest value in a 40 x 30 image is 10
// + 39 + 2900 = 2949, well within 16 bits.
std::uint32_t ramp(int x, int y)
{
    return static_cast<std::uint32_t>(10 + x + 100 * y);
}
} // namespace

// Each rectangle is measured against a 40 x 30 image, and the blob's area, bounds, extremes and
// name are compared with figures worked out by hand. The rectangle "inside" runs from (5, 6) to
// (14, 11) and so covers 9 x 5 = 45 pixels.
TEST(Coordinator, ObjectsAtTheEdgesOfTheImage)
{
    auto image = makeImage(40, 30, 16, ramp);
    QntCoordinator coordinator;
    const CBgCorrectionSettings none;
    struct Case {
        const char* name;
        CPoint a, b;
        // When ok is 0 the coordinator must return an empty reference, and the zeros in the
        // remaining fields are not compared with anything.
        int ok;
        int area, left, top, right, bottom;
    } cases[] = {
        {"inside", {5, 6}, {14, 11}, 1, 45, 5, 6, 14, 11},
        // Object points map to image pixels rounding half toward zero: -2 is pixel -1, -3 is -2.
        // A rectangle from pixel -1 loses that column: the outline is pulled onto column 0.
        {"starts at -1", {-2, 3}, {8, 8}, 1, 40, 0, 3, 8, 8},
        {"starts at -2", {-3, 3}, {8, 8}, 0, 0, 0, 0, 0, 0},
        {"above by two", {3, -3}, {8, 8}, 0, 0, 0, 0, 0, 0},
        // Coverage is half-open up to the edge: a side on x = width or y = height, or past it,
        // keeps the last column or row.
        {"on the right and bottom edges", {30, 20}, {40, 30}, 1, 100, 30, 20, 40, 30},
        {"past the right edge", {35, 2}, {44, 7}, 1, 25, 35, 2, 40, 7},
        {"wider than the image", {-1, 0}, {60, 4}, 1, 40 * 4, 0, 0, 40, 4},
        {"the whole image", {0, 0}, {40, 30}, 1, 40 * 30, 0, 0, 40, 30},
        {"right of the image", {40, 3}, {45, 8}, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MRect rect(c.a, c.b);
        rect.setName("R1");
        QntRef<VBlob> blob = coordinator.quantifyObject(&rect, &none, image.get());
        // A fatal check, because the lines below dereference the blob: a missing result has to end
        // the test here.
        ASSERT_EQ(static_cast<bool>(blob), c.ok != 0);
        // Checked before the skip below, so rectangles that give no result are held to it as well.
        EXPECT_EQ(rect.getOwner(), nullptr) << "the object is left as it was";
        if (!c.ok)
            continue;
        EXPECT_EQ(blob->area, c.area);
        EXPECT_EQ(blob->left, c.left);
        EXPECT_EQ(blob->top, c.top);
        EXPECT_EQ(blob->right, c.right);
        EXPECT_EQ(blob->bottom, c.bottom);
        // Extremes in image pixels: the ramp rises to the right and down.
        EXPECT_EQ(blob->minPosition, (QntPoint{c.left, c.top}));
        // The right and bottom bounds are exclusive, hence the - 1. For "inside" the maximum lies
        // at (13, 10), where the ramp gives 10 + 13 + 1000 = 1023.
        EXPECT_EQ(blob->maxPosition, (QntPoint{c.right - 1, c.bottom - 1}));
        EXPECT_DOUBLE_EQ(blob->maxValue, ramp(c.right - 1, c.bottom - 1));
        // The blob carries the key that makeObjectKey builds for the rectangle, and that key
        // starts with the kind of object.
        EXPECT_EQ(blob->name, MDrawObject::makeObjectKey(&rect));
        EXPECT_EQ(blob->name.substr(0, 5), "RECT-");
    }
}

// Measures each rectangle twice with the same settings, once in full and once for the volumes
// alone, and requires the shared figures to agree. Four images, six background methods and nine
// rectangles make 216 combinations.
TEST(Coordinator, VolumesAloneAreTheFullRowsVolumesToTheBit)
{
    // Noise over the whole range of each depth, so sums are large and every background method
    // has something to find; rectangles inside, on and past every edge, one row and one column
    // tall (whose statistics, and so sum, the full row leaves at zero).
    const auto noise = [](std::uint32_t top) {
        // The inner lambda copies top because it is called after the outer one has returned. It
        // hashes the coordinates instead of drawing random numbers, so a failing combination fails
        // again with the same pixels.
        return [top](int x, int y) {
            // The arithmetic is unsigned so that the large products wrap, which is well defined,
            // where signed overflow would not be.
            std::uint32_t h =
                static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            // The remainder by top + 1 keeps values within 0 to top: 65535 gives a divisor of
            // 65536, which still fits the 32-bit type.
            return (h ^ (h >> 15)) % (top + 1);
        };
    };
    struct Gel {
        const char* name;
        std::unique_ptr<MemImg> image;
    } gels[] = {
        {"16-bit", makeImage(40, 30, 16, noise(65535))},
        {"16-bit, ScalePixel 3/7", makeImage(40, 30, 16, noise(65535), 3, 7)},
        {"8-bit", makeImage(40, 30, 8, noise(255))},
        {"16-bit square root", makeImage(40, 30, 16, noise(65535), 1, 1, 2)},
    };
    // In a 40 x 30 image (3, 29) to (20, 31) keeps row 29 alone and (39, 4) to (41, 12) keeps
    // column 39 alone, while (6, 9) to (16, 10) is one row tall without touching an edge. All nine
    // rectangles cover some pixels, so each must give a result.
    const CPoint corners[][2] = {{{5, 6}, {14, 11}},  {{-2, 3}, {8, 8}},   {{30, 20}, {40, 30}},
                                 {{35, 2}, {44, 7}},  {{-1, 0}, {60, 4}},  {{0, 0}, {40, 30}},
                                 {{3, 29}, {20, 31}}, {{39, 4}, {41, 12}}, {{6, 9}, {16, 10}}};
    for (const Gel& gel : gels) {
        for (int method : {CBgCorrectionSettings::kNone, CBgCorrectionSettings::kHistogramPeak,
                           CBgCorrectionSettings::kObjectAverage, CBgCorrectionSettings::kLinearRegression,
                           CBgCorrectionSettings::kLocalMedian, CBgCorrectionSettings::kLocalAverage}) {
            CBgCorrectionSettings settings;
            settings.method = method;
            settings.value = 1234.5;
            for (const auto& c : corners) {
                SCOPED_TRACE(std::string(gel.name) + ", method " + std::to_string(method) + ", (" +
                             std::to_string(c[0].x) + ", " + std::to_string(c[0].y) + ") to (" +
                             std::to_string(c[1].x) + ", " + std::to_string(c[1].y) + ")");
                QntCoordinator coordinator;
                // Two objects with equal corners, so nothing the full measurement might leave on
                // its object can reach the second one.
                MRect full(c[0], c[1]), alone(c[0], c[1]);
                QntRef<VBlob> row = coordinator.quantifyObject(&full, &settings, gel.image.get());
                QntRef<VBlob> volumes =
                    coordinator.quantifyObject(&alone, &settings, gel.image.get(), QntMeasures::volumes);
                ASSERT_TRUE(row);
                ASSERT_TRUE(volumes);
                // A result reports which measures it holds. The short one must admit to the
                // volumes and deny the full set, so that a caller can tell its other fields were
                // not measured.
                EXPECT_TRUE(row->holds(QntMeasures::all));
                EXPECT_TRUE(volumes->holds(QntMeasures::volumes));
                EXPECT_FALSE(volumes->holds(QntMeasures::all));
                // Bytes are compared because EXPECT_DOUBLE_EQ would accept values a few units in
                // the last place apart, and == would take 0.0 and -0.0 for the same.
                EXPECT_EQ(std::memcmp(&volumes->volume, &row->volume, sizeof(double)), 0)
                    << volumes->volume << " against " << row->volume;
                EXPECT_EQ(std::memcmp(&volumes->sum, &row->sum, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&volumes->background, &row->background, sizeof(double)), 0);
                EXPECT_EQ(volumes->area, row->area);
                EXPECT_EQ(volumes->perimeter, row->perimeter);
                EXPECT_EQ(volumes->backgroundType, row->backgroundType);
                EXPECT_EQ((QntRect{volumes->left, volumes->top, volumes->right, volumes->bottom}),
                          (QntRect{row->left, row->top, row->right, row->bottom}));
            }
        }
    }
}

// Repeating a vertex must not change what a polygon measures, and input that cannot be measured
// must give an empty reference.
TEST(Coordinator, RepeatedVerticesAndUnusableImages)
{
    auto image = makeImage(20, 20, 16, ramp);
    QntCoordinator coordinator;
    CBgCorrectionSettings none;
    CPoint a(2, 2), b(12, 2), b2(12, 2), c(12, 9), d(2, 9);
    MPolygon once(PointList{&a, &b, &c, &d});
    // Covers both kinds of repeat: b2 is a separate point at b's position, while d is the same
    // pointer listed twice. The outline stays 10 by 7 pixels, which is the area of 70 expected
    // below.
    MPolygon twice(PointList{&a, &b, &b2, &c, &d, &d});
    QntRef<VBlob> first = coordinator.quantifyObject(&once, &none, image.get());
    QntRef<VBlob> second = coordinator.quantifyObject(&twice, &none, image.get());
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->area, 70);
    EXPECT_EQ(second->area, first->area);
    EXPECT_EQ(second->perimeter, first->perimeter);
    EXPECT_DOUBLE_EQ(second->sum, first->sum);

    // No image bound, no object, or a depth the engine does not read.
    MRect rect(CPoint(1, 1), CPoint(5, 5));
    EXPECT_FALSE(coordinator.quantifyObject(&rect, &none, nullptr));
    EXPECT_FALSE(coordinator.quantifyObject(nullptr, &none, image.get()));
    const std::uint16_t bits32 = 32;
    // The rectangle from (1, 1) to (5, 5) fits inside this 10 x 10 image, so the depth of 32 bits
    // is what is left to cause the refusal.
    MemImg deep(10, 10, &bits32, 1, 1);
    EXPECT_FALSE(coordinator.quantifyObject(&rect, &none, &deep));
    EXPECT_EQ(rect.getOwner(), nullptr);
}

TEST(Coordinator, HistogramModeFillsTheCallersTable)
{
    QntCoordinator coordinator;
    CBgCorrectionSettings none;
    // 8 bits: only the first 256 entries are written; saturated pixels land in bin 255.
    auto bytes = makeImage(20, 20, 8, [](int x, int) { return x < 5 ? 255u : 7u; });
    std::vector<std::uint32_t> table(65536, 0u);
    // A marker beyond the 256 entries an 8-bit image may write; it must still be 99 after the
    // count.
    table[300] = 99;
    MRect rect(CPoint(0, 0), CPoint(10, 4));
    // The rectangle covers columns 0 to 9 of rows 0 to 3. Columns 0 to 4 hold 255 and columns 5 to
    // 9 hold 7, so each value is counted 5 x 4 = 20 times.
    ASSERT_EQ(coordinator.countObjectValues(&rect, &none, bytes.get(), table), 1);
    EXPECT_EQ(table[255], 20u);
    EXPECT_EQ(table[7], 20u);
    EXPECT_EQ(table[300], 99u);
    EXPECT_EQ(rect.getOwner(), nullptr);

    auto full = makeImage(20, 20, 16, [](int, int) { return 65535u; });
    ASSERT_EQ(coordinator.countObjectValues(&rect, &none, full.get(), table), 1);
    EXPECT_EQ(table[65535], 40u);

    // A table shorter than the image's counts is refused and left as it was.
    std::vector<std::uint32_t> shortTable(256, 3u);
    EXPECT_EQ(coordinator.countObjectValues(&rect, &none, full.get(), shortTable), 0);
    EXPECT_EQ(shortTable[255], 3u);
    // The same 256 entries are enough for 8-bit data. The entry goes from 3 to 20 and not to 23:
    // counts replace what the caller had in the table.
    EXPECT_EQ(coordinator.countObjectValues(&rect, &none, bytes.get(), shortTable), 1);
    EXPECT_EQ(shortTable[255], 20u);

    // A rectangle two pixels wide spans too few vertex columns: the table stays.
    std::vector<std::uint32_t> untouched(65536, 3u);
    MRect thin(CPoint(0, 0), CPoint(1, 10));
    EXPECT_EQ(coordinator.countObjectValues(&thin, &none, full.get(), untouched), 0);
    EXPECT_EQ(untouched[65535], 3u);
}

TEST(Coordinator, EngineInterfaceAndProcessWideSettings)
{
    QntCoordinator coordinator;
    // Starting from -1 shows that the call writes the sizes even when it returns 0 for want of an
    // image.
    int w = -1, h = -1;
    EXPECT_EQ(coordinator.getImageSize(w, h), 0);
    EXPECT_EQ(w, 0);
    auto image = makeImage(33, 21, 16);
    int manager = 0;
    // The manager is the address of an int and serves purely as a non-null pointer; the test
    // depends on nothing here using it as a real manager.
    coordinator.setImage("gel", image.get(), reinterpret_cast<MDrawObjectMgr*>(&manager));
    EXPECT_EQ(coordinator.getImageSize(w, h), 1);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 21);
    // A null manager unbinds even though an image is passed: both the image and its name must be
    // gone afterwards.
    coordinator.setImage("gel", image.get(), nullptr);
    EXPECT_EQ(coordinator.getImage(), nullptr);
    EXPECT_EQ(coordinator.getImageName(), "");

    // Through the engine's interface the result comes back and the object keeps its owner.
    coordinator.setImage("gel", image.get(), reinterpret_cast<MDrawObjectMgr*>(&manager));
    CBgCorrectionSettings none;
    MRect rect(CPoint(2, 3), CPoint(12, 8));
    Notifier owner;
    rect.setOwner(&owner);
    // The interface takes no image argument, so these calls measure on the image last bound with
    // setImage.
    QntEngine& engine = coordinator;
    QntRef<QntResult> made = engine.quantifyObject(rect, none);
    ASSERT_TRUE(made);
    // The cast to a reference throws std::bad_cast if the engine returns some other kind of
    // result. The area is 10 x 5 = 50.
    EXPECT_EQ(dynamic_cast<VBlob&>(*made).area, 50);
    QntRef<QntResult> volumes = engine.measureObject(rect, none, QntMeasures::volumes);
    ASSERT_TRUE(volumes);
    EXPECT_FALSE(volumes->holds(QntMeasures::all));
    EXPECT_EQ(rect.getOwner(), &owner);
    // The owner is declared after the rectangle and is therefore destroyed first, so the link is
    // cleared while both still exist.
    rect.setOwner(nullptr);
    coordinator.setImage("gel", nullptr, nullptr);
    EXPECT_FALSE(engine.quantifyObject(rect, none)) << "no image bound";

    QntRef<QntResultList> list = coordinator.makeResultList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->blobCount(), 0u);

    GetBgCorrectionSettings(0).method = 4;
    GetBgCorrectionSettings(1).method = 1;
    SwapInSpotFinderBgSettings(0);
    // Repeating the call must change nothing. A plain toggle would bring method 4 back here, while
    // the check below expects the method 1 stored under index 1.
    SwapInSpotFinderBgSettings(0);
    EXPECT_EQ(coordinator.userBgCorrectionSettings().method, 1);
    SwapInSpotFinderBgSettings(1);
    EXPECT_EQ(coordinator.userBgCorrectionSettings().method, 4);
    // These settings belong to the whole process, so they are put back to defaults for tests that
    // run later. The checks since they were changed are non-fatal, which means this point is
    // reached even when one of them fails.
    GetBgCorrectionSettings(0) = CBgCorrectionSettings();
    GetBgCorrectionSettings(1) = CBgCorrectionSettings();
}

// The engine measures the samples as the image hands them out, whether it reads the image's
// memory in place (a memory image, a mapped file image) or copies the window (a file image read
// from disk): byte-swapped and clamped samples must not be read raw.
TEST(Coordinator, SamplesAreMeasuredAsTheImageDeliversThem)
{
    struct Case {
        const char* name;
        std::uint16_t bits;
        int format;
        // A maximum of 0 marks the cases without clamping; the check on the largest sample further
        // down relies on that.
        std::uint16_t maxSample, minSample;
        const char* model;
    } cases[] = {
        {"plain 16-bit", 16, 0, 0, 0, ""},
        {"plain 8-bit", 8, 0, 0, 0, ""},
        {"byte-swapped", 16, 1, 0, 0, ""},
        {"clamped above the largest sample", 16, 0, 100, 7, ""},
    };
    // The process id keeps test processes running at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("coordinator_samples_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    enum class Held { Memory, MappedFile, FileOnDisk };
    for (const Case& c : cases)
        for (Held held : {Held::Memory, Held::MappedFile, Held::FileOnDisk}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(static_cast<int>(held));
            // Inside the measured rectangle the values reach 3 * 23 + 11 * 14 = 223, which fits in
            // 8 bits. Larger values, up to 296 in the far corner, lie outside it.
            auto memory = makeImage(30, 20, c.bits,
                                    [](int x, int y) { return static_cast<std::uint32_t>(3 * x + 11 * y); });
            std::unique_ptr<Img> image;
            if (held == Held::Memory) {
                image = std::move(memory);
            } else {
                // The mapped and the on-disk pass of a case share this path. The image of the
                // earlier pass is destroyed at the end of its iteration, before the file is
                // written again.
                const std::string path = (folder / (std::string(c.name) + ".tif")).string();
                ASSERT_EQ(memory->WriteToFile(path, 0, 0, 30, 20, 0), 1);
                image = std::make_unique<TiffImg>(path.c_str(), held == Held::MappedFile ? 1 : 0);
                ASSERT_EQ(image->getError(), 0);
                // Makes sure the two file passes really differ: the mapped image exposes its
                // memory and the one read from disk does not.
                ASSERT_EQ(image->getpvMemData() != nullptr, held == Held::MappedFile);
            }
            ImgInfo info;
            image->getImgInfo(info);
            // Changed after the file has been written, so the stored pixels stay the same and just
            // the way the image delivers them differs. It has to happen before the samples are
            // read below.
            info.format = static_cast<std::uint16_t>(c.format);
            info.maxSampleValue = c.maxSample;
            info.minSampleValue = c.minSample;
            std::strncpy(info.model, c.model, sizeof info.model - 1);
            image->setImgInfo(info);
            // The rectangle (4,5)-(24,15) covers the 20 x 10 pixels from (4, 5).
            std::vector<std::uint16_t> samples(200);
            std::vector<std::uint8_t> bytes(200);
            image->openData();
            // The _irect is given as origin and size, unlike the two corners of the MRect below.
            // Both describe the same 200 pixels.
            ASSERT_GT(image->getData(_irect{4, 5, 20, 10},
                                     c.bits == 16 ? static_cast<void*>(samples.data()) : bytes.data()),
                      0);
            // The expected figures come from what the image itself delivers, so swapped and
            // clamped samples need no formula of their own here.
            double expected = 0, largest = 0;
            for (int i = 0; i < 200; ++i) {
                const double v = c.bits == 16 ? samples[i] : bytes[i];
                expected += v;
                largest = std::max(largest, v);
            }
            // Limited to the plain cases, since swapping or clamping changes the largest sample.
            // It guards against the comparison passing on wrong data that both sides share.
            if (c.format == 0 && c.maxSample == 0) {
                EXPECT_EQ(largest, 3 * 23 + 11 * 14) << "the samples written are read back";
            }
            QntCoordinator coordinator;
            const CBgCorrectionSettings none;
            MRect rect(CPoint(4, 5), CPoint(24, 15));
            QntRef<VBlob> blob = coordinator.quantifyObject(&rect, &none, image.get());
            ASSERT_TRUE(blob);
            EXPECT_EQ(blob->area, 200);
            EXPECT_DOUBLE_EQ(blob->sum, expected);
            EXPECT_DOUBLE_EQ(blob->maxValue, largest);
        }
    std::filesystem::remove_all(folder);
}

// A pane that implements QntInspectorPane hears attach when it is set and detach when the
// coordinator is destroyed; replacing it sends no detach.
TEST(Coordinator, InspectorPaneIsAttachedAndToldWhenTheCoordinatorGoes)
{
    // Both panes are declared before the coordinators and so outlive them, which the detach call
    // made during destruction needs. Each logs its calls in order, with the coordinator it was
    // given.
    struct Pane : CObject, QntInspectorPane {
        std::vector<std::pair<char, QntCoordinator*>> calls;
        void attach(QntCoordinator* c) override { calls.push_back({'a', c}); }
        void detach(QntCoordinator* c) override { calls.push_back({'d', c}); }
    } pane, other;
    auto coordinator = std::make_unique<QntCoordinator>();
    // Kept for comparing addresses in the logs after the coordinator has been destroyed; it is not
    // dereferenced.
    QntCoordinator* const c = coordinator.get();
    coordinator->setInspector(&other);
    coordinator->setInspector(nullptr); // unlinked: told nothing more
    coordinator->setInspector(&pane);
    EXPECT_EQ(coordinator->getInspector(), &pane);
    CObject plain; // a pane without the interface is only linked
    QntCoordinator second;
    second.setInspector(&plain);
    EXPECT_EQ(second.getInspector(), &plain);
    // Destroys the coordinator now, while the panes can still be examined, so the detach is in the
    // log before the comparisons.
    coordinator.reset();
    EXPECT_EQ(pane.calls, (std::vector<std::pair<char, QntCoordinator*>>{{'a', c}, {'d', c}}));
    EXPECT_EQ(other.calls, (std::vector<std::pair<char, QntCoordinator*>>{{'a', c}}));
}
