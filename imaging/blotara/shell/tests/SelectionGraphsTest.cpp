// SelectionGraphsTest.cpp -- line profiles and region histograms of selected objects, taken from a
// gel numpy makes and checked by numpy; the document titles, the refusals and the selection tests.
#include <shell/ProfileSampler.h>
#include <shell/SelectionGraphs.h>

#include <drawobj/MGroup.h>
#include <drawobj/MLine.h>
#include <drawobj/MPoint.h>
#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphs/CImageHistogramData.h>
#include <imag/DiscardImage.h>
#include <imag/Img.h>
#include <plotkit/ImageLineData.h>
#include <quant/QntCoordinator.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using blotara::AddHistograms;
using blotara::AddLineProfiles;

// The size goes to the numpy script on its command line, and the file it makes must hold 64 x 48 x
// 2 = 6144 bytes. The coordinates in the profile cases are chosen against these limits: the last
// column is 63 and the last row 47.
constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A 16-bit image over `samples` and its raw-data cache of five rows a strip.
struct Channel {
    // `samples` is row by row and must hold width x height values. Only 8 and 16 bits work here:
    // for 8 the low byte of each value is kept, otherwise two bytes are copied in the machine's
    // own order.
    explicit Channel(const std::vector<std::uint16_t>& samples, int width = kWidth, int height = kHeight,
                     std::uint16_t bits = 16)
        : image(width, height, &bits, 1, 1)
    {
        std::vector<std::uint8_t> bytes(samples.size() * (bits / 8));
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (bits == 8)
                bytes[i] = static_cast<std::uint8_t>(samples[i]);
            else
                std::memcpy(&bytes[2 * i], &samples[i], 2);
        image.setData(_irect{0, 0, width, height}, bytes.data());
        // The transport is given the image before the cache is created over the transport, so
        // these calls must stay in this order.
        transport.Init(&image);
        CRect r{0, 0, width, height};
        // The strip size is in bytes: for the 64-column 16-bit gel it is 2 x 64 x 5 = 640. As 48
        // rows do not divide by five, the strips cannot all be full.
        cache.Create(r, static_cast<std::int16_t>(bits / 8), &transport, (bits / 8) * width * 5, 0, 0);
    }
    void setType(int fileTag, std::uint32_t num, std::uint32_t den)
    {
        // The whole record is read, two fields are changed and it is written back, so the image's
        // other settings survive the change of type.
        ImgInfo info;
        image.getImgInfo(info);
        info.dataType = fileTag;
        info.scalePixel = {num, den};
        image.setImgInfo(info);
    }
    // The declaration order matters: members are destroyed in reverse, so the cache goes before
    // the transport it was created over, and the transport before the image.
    MemImg image;
    ImageTransport transport;
    DiscardImage cache;
};

// `w` is the reach of the band to either side of the line, not its full width: the profile of a
// line with w = 2 reports a width of 5.
std::unique_ptr<MDrawObject> line(CPoint a, CPoint b, int w = 0)
{
    auto object = std::make_unique<MLine>(a, b);
    object->setLineWidth(w);
    object->setName("L");
    return object;
}

std::unique_ptr<MDrawObject> polyline(std::vector<CPoint> vertices, int w = 0)
{
    // The list takes pointers to non-const points, hence the by-value parameter. They lead into
    // that local vector, so it must not be resized while the list is in use.
    PointList points;
    for (CPoint& p : vertices)
        points.push_back(&p);
    auto object = std::make_unique<MPolyline>(points);
    object->setLineWidth(w);
    return object;
}

// Reads the y values of one profile. An entry of another type gives an empty vector, which then
// fails the caller's comparison instead of being dereferenced.
std::vector<double> samples(const C2DDataVect& doc, int index)
{
    const auto* profile = dynamic_cast<const C2DData*>(doc[index]);
    std::vector<double> values;
    if (profile == nullptr)
        return values;
    for (int i = 0; i < profile->iGetNumPts(); ++i)
        values.push_back(profile->GetValue(i).dGetY());
    return values;
}

class SelectionGraphs : public testing::Test {
protected:
    void SetUp() override
    {
        // The title counters are globals that outlast a test. Without this reset the numbers
        // expected in the titles would depend on which tests ran earlier in the process.
        blotara::g_nLineGraphCount = 0;
        blotara::g_nHistogramCount = 0;
    }
};

// Every profile case of the table and a region histogram, written as text for numpy to recompute
// from the same gel.
TEST_F(SelectionGraphs, ProfilesAndHistogramMatchNumpy)
{
    testkit::TempRoot root;
    const std::string gelPath = (root / "gel.raw").string();
    const std::string python = std::string(SHELL_PYTHON) + " '" SHELL_SELECTION_SCRIPT "' ";
    const std::string size = " " + std::to_string(kWidth) + " " + std::to_string(kHeight);
    // A non-zero status from "make" skips the test, while the later "check" run has to return 0.
    if (testkit::runTool(python + "make '" + gelPath + "'" + size, nullptr) != 0)
        GTEST_SKIP() << "python3 with numpy is not available";
    const std::string bytes = testkit::readFile(gelPath);
    ASSERT_EQ(bytes.size(), std::size_t{kWidth * kHeight * 2});
    std::vector<std::uint16_t> gel(kWidth * kHeight);
    // The samples are stored low byte first: 0x34 0x12 becomes 0x1234. The inner cast to an
    // unsigned byte is needed because a plain char of 0x80 or more may be negative, and its sign
    // bits would spoil the other half.
    for (std::size_t i = 0; i < gel.size(); ++i)
        gel[i] = static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[2 * i]) |
                                            static_cast<std::uint8_t>(bytes[2 * i + 1]) << 8);
    Channel channel(gel);

    struct Case {
        const char* what;
        int fileTag;
        std::uint32_t num, den;
        int w;
        std::vector<CPoint> vertices;
    };
    // Two vertices make an MLine, more make an MPolyline. At the top edge, w = 2 around row 1 asks
    // for rows -1 to 3, so one row of the band lies outside the image.
    const Case cases[] = {
        {"rightwards", 0, 1, 1, 0, {{7, 5}, {10, 5}}},
        {"leftwards: columns 10, 9, 8, 7", 0, 1, 1, 0, {{10, 5}, {7, 5}}},
        {"diagonal, ScalePixel 3/2", 0, 3, 2, 0, {{3, 3}, {20, 11}}},
        {"half outside the image", 0, 1, 1, 0, {{58, 44}, {70, 50}}},
        {"width 2 across a row", 0, 1, 1, 2, {{12, 25}, {30, 25}}},
        {"width 2 down a column", 0, 1, 1, 2, {{40, 5}, {40, 22}}},
        {"width 2 at the top edge", 0, 1, 1, 2, {{0, 1}, {8, 1}}},
        {"square-root data: 100 gives 10000", 2, 1, 1, 0, {{7, 30}, {12, 30}}},
        {"FileTag 128, ScalePixel 1/4", 128, 1, 4, 0, {{2, 40}, {9, 47}}},
        {"ScalePixel denominator 0", 0, 5, 0, 0, {{7, 5}, {10, 5}}},
        {"polyline of width 1: the corner from the second leg", 0, 1, 1, 1, {{5, 20}, {15, 20}, {15, 28}}},
        {"polyline with repeated vertices", 0, 1, 1, 0, {{20, 10}, {20, 10}, {25, 12}, {25, 12}, {22, 14}}},
    };
    std::ostringstream out;
    // Seventeen significant digits carry a double through text without loss, so numpy compares the
    // very values the program computed.
    out.precision(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One channel serves every case, so both the tag and the scale are set anew before
        // sampling; otherwise a case would inherit those of the case before it.
        channel.setType(c.fileTag, c.num, c.den);
        auto object =
            c.vertices.size() == 2 ? line(c.vertices[0], c.vertices[1], c.w) : polyline(c.vertices, c.w);
        MDrawObject* selection[] = {object.get()};
        CBlotaraGraphDoc doc;
        ASSERT_EQ(AddLineProfiles(selection, doc, channel.cache, channel.image), TRUE);
        ASSERT_EQ(doc.GetSize(), 1);
        EXPECT_EQ(channel.cache.iGetPrivilegeLevel(), 0);
        const auto* profile = dynamic_cast<const CImageLineData*>(doc[0]);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->iGetLineWidth(), 2 * c.w + 1);
        EXPECT_EQ(profile->iGetNumPositions(), profile->iGetNumPts());
        // One record is a line such as "profile 0 1 1 0 7 5 10 5 : ...", that is tag, scale, w,
        // vertices, then samples. The colon is what ends the vertices, whose number varies.
        out << "profile " << c.fileTag << ' ' << c.num << ' ' << c.den << ' ' << c.w;
        for (const CPoint& p : c.vertices)
            out << ' ' << p.x << ' ' << p.y;
        out << " :";
        for (double v : samples(doc, 0))
            out << ' ' << v;
        out << '\n';
    }
    // The two directions of one line read the same columns in opposite order.
    channel.setType(0, 1, 1);
    {
        auto forwards = line({7, 5}, {10, 5});
        auto backwards = line({10, 5}, {7, 5});
        MDrawObject* both[] = {forwards.get(), backwards.get()};
        CBlotaraGraphDoc doc;
        ASSERT_EQ(AddLineProfiles(both, doc, channel.cache, channel.image), TRUE);
        std::vector<double> reversed = samples(doc, 1);
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(samples(doc, 0), reversed);
        // With tag 0 and scale 1/1 a sample equals the raw gel value. Rows lie one after another,
        // so column 7 of row 5 is index 5 x 64 + 7 = 327.
        EXPECT_EQ(samples(doc, 0)[0], gel[5 * kWidth + 7]);
        EXPECT_EQ(samples(doc, 1)[0], gel[5 * kWidth + 10]);
    }

    // The block at 37: one point, the value and its pixel count.
    MRect rect(CPoint(46, 36), CPoint(56, 42));
    MDrawObject* area[] = {&rect};
    QntCoordinator coordinator;
    CBlotaraHistogramDoc histogram;
    ASSERT_EQ(AddHistograms(area, histogram, channel.image, &coordinator), TRUE);
    ASSERT_EQ(histogram.GetSize(), 1);
    const auto* series = dynamic_cast<const CImageHistogramData*>(histogram[0]);
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->iGetNumPts(), 1);
    EXPECT_EQ(series->GetValue(0).dGetX(), 37);
    // The script gets the box the object itself reports, not the corners passed to its
    // constructor, so both sides count the same area.
    CRect box;
    rect.getBoundingRect(box);
    out << "histogram " << box.left << ' ' << box.top << ' ' << box.right << ' ' << box.bottom << " :";
    for (int i = 0; i < series->iGetNumPts(); ++i)
        out << ' ' << series->GetValue(i).dGetX() << ' ' << series->GetValue(i).dGetY();
    out << '\n';

    const std::string casesPath = (root / "cases.txt").string();
    testkit::writeFile(casesPath, out.str());
    std::string checked;
    ASSERT_EQ(testkit::runTool(python + "check '" + gelPath + "'" + size + " '" + casesPath + "'", &checked),
              0)
        << checked << out.str();
    // The script prints how many records it checked: twelve profiles and one histogram give "13".
    // This catches a check that ends with status 0 but skipped records.
    EXPECT_EQ(checked, std::to_string(std::size(cases) + 1) + "\n");
}

// The numbers run on through the test: the group call ends at 2, the refused pair takes 3, the
// motionless polyline 4 (not compared) and the empty selection 5.
TEST_F(SelectionGraphs, TitlesCountEveryCallAndAGroupTwice)
{
    Channel channel(std::vector<std::uint16_t>(kWidth * kHeight, 9));
    MGroup::Members members;
    members.push_back(line({7, 5}, {10, 5}));
    MGroup group(std::move(members));
    MDrawObject* selection[] = {&group};
    CBlotaraGraphDoc first;
    ASSERT_EQ(AddLineProfiles(selection, first, channel.cache, channel.image), TRUE);
    EXPECT_EQ(first.GetTitle(), "Line Graph 2");
    ASSERT_EQ(first.GetSize(), 1);
    // The profile is named after the line inside the group, not after the group. The line was
    // moved into the group, so it is reached through `members()`.
    EXPECT_EQ(first[0]->GetName(), MDrawObject::makeObjectKey(group.members()[0].get()));

    // A refused call still takes its number; the profiles before the refusal stay.
    auto good = line({1, 1}, {4, 1});
    auto dot = line({6, 6}, {6, 6});
    MDrawObject* refused[] = {good.get(), dot.get()};
    CBlotaraGraphDoc second;
    EXPECT_EQ(AddLineProfiles(refused, second, channel.cache, channel.image), FALSE);
    EXPECT_EQ(second.GetTitle(), "Line Graph 3");
    EXPECT_EQ(second.GetSize(), 1);
    // Repeated vertices are accepted in the profile table as long as the polyline moves somewhere;
    // here all three coincide and nothing is added.
    auto still = polyline({{3, 3}, {3, 3}, {3, 3}});
    MDrawObject* stillSelection[] = {still.get()};
    CBlotaraGraphDoc third;
    EXPECT_EQ(AddLineProfiles(stillSelection, third, channel.cache, channel.image), FALSE);
    EXPECT_EQ(third.GetSize(), 0);
    CBlotaraGraphDoc empty;
    EXPECT_EQ(AddLineProfiles({}, empty, channel.cache, channel.image), FALSE);
    EXPECT_EQ(empty.GetTitle(), "Line Graph 5");

    QntCoordinator coordinator;
    CBlotaraHistogramDoc histogram;
    EXPECT_EQ(AddHistograms({}, histogram, channel.image, &coordinator), FALSE);
    // Histograms have their own counter: the line graph calls above did not advance it, and this
    // refused call still takes number 1.
    EXPECT_EQ(histogram.GetTitle(), "Histogram 1");
}

TEST_F(SelectionGraphs, HistogramValuesInMeasuredUnits)
{
    // Values 0..3 by column in an 8-bit image, FileTag 128 and ScalePixel 1/2.
    std::vector<std::uint16_t> ramp(16 * 8);
    // The value is the column divided by four, so columns 4 to 7 hold 1 and columns 8 to 11 hold
    // 2.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint16_t>(i % 16 / 4);
    Channel channel(ramp, 16, 8, 8);
    channel.setType(128, 1, 2);
    MRect rect(CPoint(4, 2), CPoint(12, 6));
    MDrawObject* selection[] = {&rect};
    QntCoordinator coordinator;
    CBlotaraHistogramDoc histogram;
    ASSERT_EQ(AddHistograms(selection, histogram, channel.image, &coordinator), TRUE);
    const auto& series = dynamic_cast<const CImageHistogramData&>(*histogram[0]);
    // The rectangle covers columns 4 to 11 and rows 2 to 5, its right and bottom edges excluded.
    // Raw values 1 and 2 times 1/2 give the points 0.5 and 1.0, with 8 x 4 = 32 pixels between
    // them.
    ASSERT_EQ(series.iGetNumPts(), 2);
    EXPECT_EQ(series.GetValue(0).dGetX(), 0.5);
    EXPECT_EQ(series.GetValue(1).dGetX(), 1.0);
    EXPECT_EQ(series.GetValue(0).dGetY() + series.GetValue(1).dGetY(), 8 * 4);

    // Without the image's coordinator nothing is counted.
    CBlotaraHistogramDoc none;
    EXPECT_EQ(AddHistograms(selection, none, channel.image, nullptr), FALSE);
}

TEST_F(SelectionGraphs, EightBitSamplesBandsWiderThanTheImageAndEndlessLines)
{
    std::vector<std::uint16_t> ramp(16 * 8);
    // Each value is 200 plus its column, so a sample tells which column was read; the largest,
    // 215, still fits eight bits.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<std::uint16_t>(200 + i % 16);
    Channel channel(ramp, 16, 8, 8);
    blotara::ProfileSampler sampler(channel.image, channel.cache);
    // Columns 16 and 17 lie past the right edge and read as 0; the profile keeps its full length
    // of five.
    EXPECT_EQ(sampler.SampleSegment({13, 2}, {17, 2}), (std::vector<double>{213, 214, 215, 0, 0}));
    // A band far wider than the image reads zeros beyond it; the mean stays the band's.
    const std::vector<double> wide = sampler.SampleWideSegment({3, 4}, {4, 4}, 99);
    ASSERT_EQ(wide.size(), 2u);
    // Only 8 of the 199 rows lie in the image. 1624 / 199 is 8.1608..., so the tight tolerance
    // also demands rounding to three decimals.
    EXPECT_NEAR(wide[0], 8.161, 1e-9); // 8 x 203 / 199
    EXPECT_NEAR(wide[1], 8.201, 1e-9); // 8 x 204 / 199
    EXPECT_EQ(sampler.SampleCrossSection({0, 0}, {1, 0}, false), 201);
    // Coordinates from a file may lie anywhere: a line of 2^25 pixels is refused, not sampled.
    EXPECT_TRUE(sampler.SampleSegment({0, 0}, {1 << 25, 0}).empty());
    // Each leg is 2^24 long, half the length refused above; it is their sum that reaches 2^25, so
    // the limit has to apply to the whole polyline.
    EXPECT_TRUE(sampler.SamplePolyline(std::vector<CPoint>{{0, 0}, {1 << 24, 0}, {0, 0}}).empty());
}

TEST_F(SelectionGraphs, SignedThirtyTwoBitSamplesRoundHalfAwayFromZero)
{
    // The image is built by hand because `Channel` packs only 8-bit and 16-bit samples.
    const std::uint16_t bits = 32;
    MemImg image(4, 2, &bits, 1, 1);
    std::int32_t values[8] = {-5, -1, 7, 2000000000, 0, 0, 0, 0}; // setData may turn them in place
    image.setData(_irect{0, 0, 4, 2}, values);
    ImgInfo info;
    image.getImgInfo(info);
    info.scalePixel = {1, 3};
    image.setImgInfo(info);
    ImageTransport transport;
    transport.Init(&image);
    CRect r{0, 0, 4, 2};
    // A strip is 4 samples x 4 bytes = 16 bytes, exactly one row.
    DiscardImage cache(r, 4, &transport, 4 * 4, 0, 0);
    blotara::ProfileSampler sampler(image, cache);
    const std::vector<double> row = sampler.SampleSegment({0, 0}, {3, 0});
    // The scale is 1/3. -5/3 must become -1.667, which cutting off digits would miss, and -1/3
    // must become -0.333, which rounding down would miss.
    const double expected[] = {-1.667, -0.333, 2.333, 666666666.667};
    ASSERT_EQ(row.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(row[i], expected[i], 1e-6) << i;
}

TEST_F(SelectionGraphs, SelectionTests)
{
    auto lineObject = line({1, 1}, {5, 5});
    auto polylineObject = polyline({{1, 1}, {5, 1}, {5, 5}});
    MRect rect(CPoint(1, 1), CPoint(5, 5));
    MPoint points;
    MGroup::Members members;
    members.push_back(line({2, 2}, {6, 2}));
    MGroup groupWithLine(std::move(members));
    MGroup::Members rects;
    rects.push_back(std::make_unique<MRect>(CPoint(1, 1), CPoint(3, 3)));
    MGroup groupOfRects(std::move(rects));

    struct Case {
        // The pointers do not own anything; the objects above must outlive the table.
        std::vector<MDrawObject*> selection;
        BOOL profile;
        BOOL area;
    };
    // One line or polyline, even inside a group, makes a profile selection and rules out an area
    // one. A point object beside a rectangle does no harm, but alone it gives neither. A group of
    // rectangles beside a rectangle makes the area test fail.
    const Case cases[] = {
        {{}, FALSE, FALSE},
        {{lineObject.get()}, TRUE, FALSE},
        {{polylineObject.get()}, TRUE, FALSE},
        {{&rect}, FALSE, TRUE},
        {{&rect, lineObject.get()}, TRUE, FALSE},
        {{&rect, &points}, FALSE, TRUE},
        {{&points}, FALSE, FALSE},
        {{&groupWithLine}, TRUE, FALSE},
        {{&rect, &groupOfRects}, FALSE, FALSE},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The trace shows the index of the row, counted from 0: 4 is the rectangle with the line.
        SCOPED_TRACE(i);
        EXPECT_EQ(blotara::SelectionHasProfileObjects(cases[i].selection), cases[i].profile);
        EXPECT_EQ(blotara::SelectionHasAreaObjects(cases[i].selection), cases[i].area);
    }
}

} // namespace
