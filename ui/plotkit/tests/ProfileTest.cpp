// ProfileTest.cpp -- line profiles: the pixels along a polyline, the x axes, the profile header of
// a graph file (checked by ncdump), the text export and the peak tables on paper and in text.
#include "ProfileFixture.h"

#include <plotkit/DataVect.h>
#include <plotkit/GraphFile.h>
#include <ui/DC.h>
#include <ui/LogFont.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <netcdf.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <cstdio>
#include <memory>
#include <sstream>

using plotkit::test::imageInfo;
using plotkit::test::peakValues;
using plotkit::test::profile;

namespace {

// Braced integer pairs cannot initialise a vector of CPoint directly here, so each one is
// converted in list order. The result is contiguous, which lets tests pass its data() as the
// vertex array of a profile.
std::vector<CPoint> points(std::initializer_list<std::pair<int, int>> xy)
{
    std::vector<CPoint> out;
    for (auto [x, y] : xy)
        out.emplace_back(x, y);
    return out;
}

// Restores the program-wide report switches after each test.
class Profile : public ::testing::Test {
protected:
    // m_GraphParam is static, so a switch set by one test would still be set in the next one and
    // alter its axis or its columns. TearDown also runs after a failed ASSERT, so an aborted test
    // leaves the defaults behind as well.
    void TearDown() override { CImageLineData::m_GraphParam = CGrParam(); }
};

// Builds 101 samples on baseline 20, with peaks at index 30 (height 80, width 2) and 70 (height
// 50, width 3), and integrates them with default parameters. Sample i lies on image pixel (10 + i,
// 20) and at i * 10 / 118 mm; the expected values in the tests rest on this. The axis follows
// m_GraphParam at construction, so set positionUnits before the call if the mode matters.
std::unique_ptr<CImageLineData> integrated()
{
    std::unique_ptr<CImageLineData> p(profile(peakValues(101, 20, {{30, 80, 2}, {70, 50, 3}}), "lane"));
    CSlopeInteg params;
    p->bIntegrate(params);
    return p;
}

// Captures the FILE* overload of bReport in memory, to be compared with the stream overload, whose
// layout differs.
std::string fileReport(const CImageLineData& p)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    p.bReport(out);
    // open_memstream brings buffer and size up to date only on a flush or close, so the stream
    // must be closed before the string is built. The buffer comes from malloc and stays with the
    // caller, hence the free afterwards.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

std::string streamReport(const CImageLineData& p)
{
    std::ostringstream out;
    p.bReport(out);
    return out.str();
}

std::string textExport(const CImageLineData& p)
{
    std::ostringstream out;
    p.bSaveText(out);
    return out.str();
}

// Returns the line below the first place where the heading ends a line. The start is not anchored,
// so a heading also matches as the tail of a longer line. A missing heading gives a readable
// marker instead of an exception, so the failed comparison names what was not found.
std::string lineAfter(const std::string& text, const std::string& heading)
{
    const auto at = text.find(heading + "\n");
    if (at == std::string::npos)
        return "<no " + heading + ">";
    const auto start = at + heading.size() + 1;
    // If no further newline follows, find returns npos and the count becomes huge; substr then
    // cuts it off at the end of the text, so a last line without a newline still works.
    return text.substr(start, text.find('\n', start) - start);
}

} // namespace

TEST_F(Profile, PixelsOfSegmentsAndPolylines)
{
    // A segment yields max(|dx|, |dy|) + 1 pixels, one per step along its longer axis. From (0, 0)
    // to (-1, -3) that is 4 pixels, with x at 0, -1/3, -2/3 and -1 rounded to 0, 0, -1, -1. In a
    // polyline the shared corner counts once: legs of 4 and 5 pixels through (3, 0) give 8.
    struct Case {
        std::vector<CPoint> vertices;
        std::vector<CPoint> pixels;
    } cases[] = {
        {points({{10, 10}, {13, 11}}), points({{10, 10}, {11, 10}, {12, 11}, {13, 11}})},
        // Backwards: the same pixels in reverse order, ending on the start point.
        {points({{13, 11}, {10, 10}}), points({{13, 11}, {12, 11}, {11, 10}, {10, 10}})},
        {points({{5, 5}, {5, 5}}), points({{5, 5}})},
        {points({{0, 0}, {-1, -3}}), points({{0, 0}, {0, -1}, {-1, -2}, {-1, -3}})},
        // Exact halves: forwards and backwards meet the same pixel.
        {points({{0, 0}, {2, 1}}), points({{0, 0}, {1, 1}, {2, 1}})},
        {points({{2, 1}, {0, 0}}), points({{2, 1}, {1, 1}, {0, 0}})},
        {points({{0, 0}, {3, 0}, {3, 4}}),
         points({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}})},
        {points({{7, 8}}), points({{7, 8}})},
        {{}, {}},
    };
    for (const Case& c : cases) {
        // The trace reads the first vertex, so the empty case needs its own branch.
        SCOPED_TRACE(::testing::PrintToString(c.vertices.size()) + " vertices from " +
                     (c.vertices.empty() ? "nothing" : std::to_string(c.vertices[0].x)));
        EXPECT_EQ(CImageLineData::GetPolylinePixels(c.vertices), c.pixels);
        // GetSegmentPixels takes exactly two points, so only such cases can check that it agrees
        // with the polyline version.
        if (c.vertices.size() == 2) {
            EXPECT_EQ(CImageLineData::GetSegmentPixels(c.vertices[0], c.vertices[1]), c.pixels);
        }
    }
}

TEST_F(Profile, ResolutionsInPixelsPerCentimetre)
{
    // The quotient is cut to a whole number before the unit is applied: 1181 / 10 gives 118, and
    // 300 per inch gives 300 / 2.54 = 118.11. A zero denominator and a quotient of 0 both end up
    // as 1 pixel per centimetre.
    struct Case {
        std::uint32_t numerator, denominator;
        std::uint16_t unit;
        double perCm;
    } cases[] = {
        {300, 1, 2, 118.11023622047243}, // per inch
        {1181, 10, 3, 118.0}, // the quotient's fraction is dropped
        {500, 0, 3, 1.0}, // no denominator
        {1, 10, 3, 1.0}, // a quotient of 0 would make every distance infinite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numerator);
        ImgInfo info = imageInfo(1);
        info.xResolution = {c.numerator, c.denominator};
        info.yResolution = {c.numerator, c.denominator};
        info.resolutionUnit = c.unit;
        const auto line = points({{0, 0}, {10, 0}});
        CImageLineData p(11, new double[11](), 2, line.data(), 1, "r", info);
        EXPECT_DOUBLE_EQ(p.dGetXRes(), c.perCm);
        EXPECT_DOUBLE_EQ(p.dGetYRes(), c.perCm);
    }
}

TEST_F(Profile, XModesAndTheDistanceMapping)
{
    // New profiles take their axis from the report's position units; units 2 show pixels.
    for (auto [units, mode] : {std::pair{0, 0}, {1, 1}, {2, 0}}) {
        // The constructor reads the switch, so it has to be set before the profile is made;
        // changing it later does not move an existing profile to another axis.
        CImageLineData::m_GraphParam.positionUnits = units;
        std::unique_ptr<CImageLineData> p(profile(std::vector<double>(11, 1.0), "m"));
        EXPECT_EQ(p->iGetXMode(), mode) << units;
        EXPECT_EQ(p->GetXUnits(), mode == 1 ? "mm" : "Pixel");
    }

    // Two legs of different direction and length share one step: X(i) = i * s.
    CImageLineData::m_GraphParam.positionUnits = 1;
    const auto legs = points({{0, 0}, {10, 0}, {20, 10}});
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(legs);
    // The constructor below is told 21 samples and gets a bare pointer to the pixels, so the count
    // must be right before going on: 11 pixels on the first leg and 10 more on the second.
    ASSERT_EQ(pixels.size(), 21u);
    CImageLineData p(21, new double[21](), 3, legs.data(), 1, "two legs", imageInfo(100), pixels.data());
    // At 100 pixels per centimetre 10 pixels are 1 mm. The legs measure 10 and sqrt(200) pixels,
    // together about 2.414 mm, so each of the 20 steps is about 0.1207 mm although a diagonal step
    // really covers more than a horizontal one.
    const double s = (1.0 + std::sqrt(2.0)) / 20; // 1 mm and sqrt(2) mm over 20 steps
    EXPECT_DOUBLE_EQ(p.dGetStep(), s);
    for (int i = 0; i < 21; ++i)
        EXPECT_NEAR(p.GetValue(i).dGetX(), i * s, 1e-12) << i;
    // iSetXMode returns the mode that was in force before the call. The first call changes
    // nothing; the second one switches to pixels and still reports distance.
    EXPECT_EQ(p.iSetXMode(CImageLineData::kDistance), CImageLineData::kDistance);
    EXPECT_EQ(p.iSetXMode(CImageLineData::kPixel), CImageLineData::kDistance);
    EXPECT_EQ(p.GetXUnits(), "Pixel");
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(p.GetValue(i).dGetX(), i);
    EXPECT_EQ(p.GetPosition(-1), CPoint(0, 0)); // outside the samples: the nearest one
    EXPECT_EQ(p.GetPosition(99), CPoint(20, 10));

    // Vertices that all coincide put every sample at 0.
    const auto still = points({{4, 4}, {4, 4}});
    // positionUnits is still 1 here, so the profile starts in distance mode. Its length of 0 makes
    // the step 0, and iGetIndex must answer 0 rather than divide by that step.
    CImageLineData dot(3, new double[3]{1, 2, 3}, 2, still.data(), 1, "dot", imageInfo(100));
    EXPECT_EQ(dot.iGetXMode(), CImageLineData::kDistance);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dot.GetValue(i).dGetX(), 0.0) << i;
    EXPECT_EQ(dot.iGetIndex(0.0), 0);
}

TEST_F(Profile, HeaderInTheGraphFile)
{
    if (!testkit::haveTool("ncdump"))
        GTEST_SKIP() << "ncdump is not installed";
    testkit::TempRoot root;
    const std::string path = (root / "lane.gph").string();
    C2DDataVect doc;
    // release() keeps the temporary unique_ptr from deleting the profile at the end of this
    // statement while the document still holds it.
    doc.Add(integrated().release());
    ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);

    std::string header;
    ASSERT_EQ(testkit::runTool("ncdump -h '" + path + "'", &header), 0);
    // The search starts at the declaration of series 0's header and each later search starts at
    // the previous match, so the loop checks the order of the attributes as well as their
    // presence. Names given without a value are checked for presence only.
    std::size_t at = header.find("int data_header0 ;");
    ASSERT_NE(at, std::string::npos) << header;
    for (const char* name :
         {"data_header0:graph_type = \"line_profile\" ;", "data_header0:image_file = \"/data/gel 1.tif\" ;",
          "data_header0:scan_timedate", "data_header0:prep_time", "data_header0:prep_date",
          "data_header0:comments = \"lane 3, second run\" ;", "data_header0:line_width = 3 ;",
          "data_header0:x_pixels_per_centimeter = 118. ;", "data_header0:y_pixels_per_centimeter",
          "data_header0:coord_x = 10, 110 ;", "data_header0:coord_y = 20, 20 ;"}) {
        const std::size_t next = header.find(name, at);
        ASSERT_NE(next, std::string::npos) << name << " in order in\n" << header;
        at = next;
    }
    // ncdump leaves out a trailing zero byte when it prints text, so the stored type and length
    // are read through the library instead.
    const int file = plotkit::cdf::open(path);
    ASSERT_GE(file, 0);
    nc_type type{};
    int length = 0;
    ASSERT_NE(ncattinq(file, ncvarid(file, "data_header0"), "graph_type", &type, &length), -1);
    EXPECT_EQ(type, NC_CHAR);
    EXPECT_EQ(length, 13); // with its zero byte
    plotkit::cdf::close(file);

    // The graph type is recognised by its first twelve characters, without regard to case.
    for (auto [text, expected] : {std::pair{"LINE_PROFILE2", 1},
                                  {"line_profile", 1},
                                  {"line_profilX", 0},
                                  {"line_prof", 0},
                                  {"histogram", 0}}) {
        // One file name serves all the cases; each round writes it anew, closes it and opens it
        // again for reading, so the check works on what is on disk.
        const std::string typed = (root / "typed.gph").string();
        const int out = plotkit::cdf::create(typed);
        ASSERT_GE(out, 0);
        const int var = plotkit::cdf::variable(out, "data_header0", true);
        ASSERT_TRUE(plotkit::cdf::putText(out, var, "graph_type", text));
        ASSERT_TRUE(plotkit::cdf::endDefine(out));
        plotkit::cdf::close(out);
        const int in = plotkit::cdf::open(typed);
        // "LINE_PROFILE2" passes because case and the thirteenth character do not count, while
        // "line_prof" fails because it has only 9 of the 12 characters.
        EXPECT_EQ(CImageLineData::bIsFileType(in, 0), expected) << text;
        // The file has a header for series 0 only, so asking for series 1 must give 0 even when
        // the type text matches.
        EXPECT_EQ(CImageLineData::bIsFileType(in, 1), 0);
        plotkit::cdf::close(in);
    }
    EXPECT_EQ(CImageLineData::bIsFileType(-1, 0), 0);
}

namespace {

// Rewrites attributes of series 0's header in a saved graph file.
void rewriteHeader(const std::string& path, const std::function<void(int file, int var)>& edit)
{
    int file = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &file), NC_NOERR);
    // Attributes may be added or change their length only in define mode. nc_close ends that mode
    // itself, so no nc_enddef is needed after the edit.
    ASSERT_EQ(nc_redef(file), NC_NOERR);
    int var = 0;
    ASSERT_EQ(nc_inq_varid(file, "data_header0", &var), NC_NOERR);
    edit(file, var);
    ASSERT_EQ(nc_close(file), NC_NOERR);
}

// Loads a graph file that should hold exactly one line profile and hands it to the caller. The
// result is null if the document has another number of series or if the series is not a
// CImageLineData, so callers test it before use.
std::unique_ptr<CImageLineData> reopen(const std::string& path)
{
    C2DDataVect back;
    EXPECT_EQ(back.OnOpenDocument(path.c_str()), 1);
    if (back.GetSize() != 1)
        return nullptr;
    // The pointer is fetched first, then the document is made to let go of its data. Otherwise
    // both the document and the returned unique_ptr would delete the same profile.
    auto* p = dynamic_cast<CImageLineData*>(back[0]);
    back.vDetachData();
    return std::unique_ptr<CImageLineData>(p);
}

} // namespace

TEST_F(Profile, SavedAndReopened)
{
    testkit::TempRoot root;
    const std::string path = (root / "bent.gph").string();
    // The legs give 11 and 7 new pixels, so the profile has 18 samples. A bent line shows whether
    // the corner survives the round trip, which a straight one could not.
    const auto bent = points({{5, 5}, {15, 5}, {15, 12}});
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(bent);
    const int n = static_cast<int>(pixels.size());
    const std::vector<double> y = peakValues(n, 3, {{9, 40, 1.5}});
    ImgInfo info = imageInfo(200);
    // Different resolutions for x and y reveal a swap of the two when the file is written or read.
    info.yResolution = {100, 1};
    C2DDataVect doc;
    auto* values = new double[y.size()];
    std::copy(y.begin(), y.end(), values);
    doc.Add(new CImageLineData(n, values, 3, bent.data(), 5, "bent", info, pixels.data()));
    ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);

    auto back = reopen(path);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->iGetNumPts(), n);
    // Exact equality is intended: the samples have to come back as the same doubles, without
    // rounding.
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(back->GetValue(i).dGetY(), y[static_cast<std::size_t>(i)]) << i;
    ASSERT_EQ(back->iGetNumVert(), 3);
    for (int v = 0; v < 3; ++v)
        EXPECT_EQ(back->GetVertex(v), bent[static_cast<std::size_t>(v)]);
    EXPECT_EQ(back->iGetLineWidth(), 5);
    EXPECT_EQ(back->dGetXRes(), 200.0);
    EXPECT_EQ(back->dGetYRes(), 100.0);
    ASSERT_EQ(back->iGetNumPositions(), n); // rebuilt from the vertices
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(back->GetPosition(i), pixels[static_cast<std::size_t>(i)]) << i;

    // Coordinates that do not pair up give no vertices; a polyline of another length than the
    // samples gives no positions.
    const std::string copy = (root / "copy.gph").string();
    // The edits go to a copy, which is changed twice; the second edit starts from the result of
    // the first and therefore sets both coordinate lists.
    std::filesystem::copy_file(path, copy);
    // Two x values now face the three y values still in the file, so the vertices are dropped, and
    // with them the source of the positions.
    rewriteHeader(copy, [](int file, int var) {
        const int xs[] = {5, 15};
        ASSERT_EQ(nc_put_att_int(file, var, "coord_x", NC_INT, 2, xs), NC_NOERR);
    });
    back = reopen(copy);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->iGetNumVert(), 0);
    EXPECT_EQ(back->iGetNumPositions(), 0);
    // The lists pair up again, but the line from (5, 5) to (15, 5) has 11 pixels for 18 samples.
    // The vertices are kept, and the positions are left out because they could not be matched to
    // samples.
    rewriteHeader(copy, [](int file, int var) {
        const int xs[] = {5, 15};
        const int ys[] = {5, 5};
        ASSERT_EQ(nc_put_att_int(file, var, "coord_x", NC_INT, 2, xs), NC_NOERR);
        ASSERT_EQ(nc_put_att_int(file, var, "coord_y", NC_INT, 2, ys), NC_NOERR);
    });
    back = reopen(copy);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->iGetNumVert(), 2);
    EXPECT_EQ(back->iGetNumPositions(), 0);
    EXPECT_EQ(lineAfter(textExport(*back), "Raw Data"), "Pixel\t X\t Y\t mm\t rfu(Z)");
}

TEST_F(Profile, TextExport)
{
    // Without positions: the column line, then at once an empty line.
    const auto line = points({{0, 0}, {4, 0}});
    // This profile gets no pixel array and is never integrated, so the export must leave out the
    // sample rows, the quantitation parameters and the baseline points.
    CImageLineData bare(5, new double[5]{1, 2, 3, 2, 1}, 2, line.data(), 1, "bare", imageInfo(100));
    const std::string plain = textExport(bare);
    EXPECT_NE(plain.find("Raw Data\nPixel\t X\t Y\t mm\t rfu(Z)\n\n"), std::string::npos) << plain;
    EXPECT_EQ(plain.find("Quantitation Parameters"), std::string::npos);
    EXPECT_EQ(plain.find("Baseline Points"), std::string::npos);
    // rfind with position 0 can match only at the very start, so this is a test for a prefix and
    // fixes the whole header block, its order included.
    EXPECT_EQ(
        plain.rfind("Line Profile\nImage File\t/data/gel 1.tif\nScan Time\t2026:12:01 10:00:00\n"
                    "Prep Time\t09:00\nPrep Date\t2026-11-30\nComments\tlane 3, second run\nName\tbare\n"
                    "Coordinates\tX \tY \n\t0\t0\n\t4\t0\nWidth (Pixel)\t1\n"
                    "X Resolution (pixels/centimeter)\t100\nY Resolution (pixels/centimeter)\t100\n",
                    0),
        0u)
        << plain;

    // With positions, in Pixel mode: every sample with its pixel and distance; peaks end at end - 1
    // in the peak data and at end in the peak points.
    const auto p = integrated();
    // The column layout below depends on the mode, and the code reads peak 0, so both conditions
    // must hold before the text is examined.
    ASSERT_EQ(p->iGetXMode(), CImageLineData::kPixel);
    ASSERT_EQ(p->GetPeaks().GetSize(), 2);
    const std::string text = textExport(*p);
    EXPECT_NE(text.find("Raw Data\nPixel\t X\t Y\t mm\t rfu(Z)\n1\t10\t20\t0.000\t"), std::string::npos);
    char sample[64];
    // Rows are numbered from 1 while samples count from 0: index 30 is row 31, at pixel 10 + 30 =
    // 40 and at 300 / 118 = 2.542 mm.
    std::snprintf(sample, sizeof sample, "\n31\t40\t20\t%.3f\t%.3f\n", 30 * 10 / 118.0,
                  p->GetValue(30).dGetY());
    EXPECT_NE(text.find(sample), std::string::npos) << sample;
    const CPeak& first = *p->GetPeaks()[0];
    // In Pixel mode the first three fields under this heading are apex, start and end - 1,
    // whatever the column names say. Only this prefix is compared; the computed values after it
    // are left open.
    EXPECT_EQ(lineAfter(text, "Pixel\tX\tY\tmm\tArea\tHeight\tVariance\tSeparation")
                  .rfind(std::to_string(first.iGetApex()) + "\t" + std::to_string(first.iGetStart()) + "\t" +
                             std::to_string(first.iGetEnd() - 1) + "\t",
                         0),
              0u);
    // The peak points pair an index with the pixel before it, but take the distance from the index
    // itself. A start of 20 would be written as 20, 29, 20 and 1.695.
    std::snprintf(sample, sizeof sample, "%d\t%d\t20\t%.3f\t%d\t%d\t20\t%.3f\t", first.iGetStart(),
                  10 + first.iGetStart() - 1, first.iGetStart() * 10 / 118.0, first.iGetEnd(),
                  10 + first.iGetEnd() - 1, first.iGetEnd() * 10 / 118.0);
    EXPECT_EQ(lineAfter(text, "Pixel\tX\tY\tmm\tPixel\tX\tY\tmm"), sample);
    EXPECT_NE(text.find("Quantitation Parameters\nNoise\t"), std::string::npos);
    EXPECT_NE(text.find("Sensitivity\t8\nKernel\t"), std::string::npos);
    EXPECT_NE(text.find("Minimum Area\t0.0000\nMaximum Area\t0.0000\nPeak Data\n"), std::string::npos);

    // Distance mode: apex, the pixel before the apex, then millimetres with two decimals.
    p->iSetXMode(CImageLineData::kDistance);
    const std::string mm = textExport(*p);
    std::snprintf(sample, sizeof sample, "%d\t%d\t20\t%.2f\t%.2f\t%.2f\t", first.iGetApex(),
                  10 + first.iGetApex() - 1, first.iGetApex() * 10 / 118.0, first.iGetStart() * 10 / 118.0,
                  (first.iGetEnd() - 1) * 10 / 118.0);
    EXPECT_EQ(lineAfter(mm, "Pixel\tX\tY\tmm\tArea\tHeight\tVariance\tSeparation").rfind(sample, 0), 0u)
        << mm;
    std::snprintf(sample, sizeof sample, "\n31\t40\t20\t%.2f\t", 30 * 10 / 118.0);
    EXPECT_NE(mm.find(sample), std::string::npos);
}

TEST_F(Profile, PeakTables)
{
    const auto p = integrated();
    const CPeak& first = *p->GetPeaks()[0];
    const std::string start = std::to_string(first.iGetStart());
    const std::string apex = std::to_string(first.iGetApex());
    const std::string last = std::to_string(first.iGetEnd() - 1);
    auto& g = CImageLineData::m_GraphParam;
    // The reports read these switches when they are called, so one integrated profile can serve
    // every layout in this test.
    g.startColumn = g.endColumn = 1;

    // Pixels: End shows end - 1; a minimum and maximum area of 0 leave empty fields.
    const std::string file = fileReport(*p);
    EXPECT_EQ(file.substr(0, file.find('\n')), "lane Line Width: 3 Pixels");
    EXPECT_NE(file.find(" 0.1000\t\t\tYes\tAutomatic\t"), std::string::npos) << file;
    EXPECT_NE(file.find("Peak #\tArea\tHeight\tPercent\tStart(pixel)\tApex(pixel)\tEnd(pixel)\tSeparation\n"),
              std::string::npos);
    EXPECT_NE(file.find("\t" + start + "\t" + apex + "\t" + last + "\t"), std::string::npos) << file;
    const std::string stream = streamReport(*p);
    EXPECT_EQ(stream.substr(0, stream.find('\n')), "lane");
    EXPECT_NE(stream.find("\t" + start + "\t" + apex + "\t" + last + "\t"), std::string::npos) << stream;

    // Units 2: two columns of image pixels for each position.
    g.positionUnits = 2;
    const std::string xy = fileReport(*p);
    EXPECT_NE(xy.find("\tStart X\tStart Y\tApex X\tApex Y\tEnd X\tEnd Y\tSeparation\n"), std::string::npos);
    // Here the position is the pixel of the index itself, 10 + index, unlike the text export,
    // which shows the pixel before it. The end is again passed as end - 1.
    const auto pixel = [&](int index) { return std::to_string(10 + index) + "\t20\t"; };
    EXPECT_NE(xy.find(pixel(first.iGetStart()) + pixel(first.iGetApex()) + pixel(first.iGetEnd() - 1)),
              std::string::npos)
        << xy;

    // Millimetres: the stream table drops the decimals when no value column is on.
    g.positionUnits = 1;
    char mm[32];
    std::snprintf(mm, sizeof mm, "\t%.3f\t", first.iGetApex() * 10 / 118.0);
    EXPECT_NE(streamReport(*p).find(mm), std::string::npos);
    // Area, height and percent are the value columns. An apex at index 30 would read 2.542 while
    // one of them is on and 3 once all are off.
    g.areaColumn = g.heightColumn = g.percentColumn = 0;
    std::snprintf(mm, sizeof mm, "\t%.0f\t", first.iGetApex() * 10 / 118.0);
    EXPECT_NE(streamReport(*p).find(mm), std::string::npos);

    // Every switch off: "Peak #" alone, each row the number and a tab.
    g.startColumn = g.apexColumn = g.endColumn = g.separationColumn = 0;
    // Both overloads must agree here: two peaks give two rows, followed by an empty line that
    // closes the table.
    for (const std::string& table : {fileReport(*p), streamReport(*p)}) {
        EXPECT_NE(table.find("\nPeak #\n1\t\n2\t\n\n"), std::string::npos) << table;
    }
}

namespace {

// Supplies a device context that records its output as strings, with a font already selected, so
// that a printed report can be checked by searching the records. Each report gets its own
// instance, because the records of an earlier one would add to the counts.
struct PrintedReport {
    CRecordingDC dc;
    TEXTMETRIC tm{};
    CFont font;

    PrintedReport()
    {
        CLogFont arial(100, "Arial", 0);
        arial.vMap(dc);
        font.CreateFontIndirect(&arial);
        dc.SelectObject(&font);
        // GetTextMetrics describes the font selected at that moment, so it has to follow
        // SelectObject; the paging test derives its page height from the result.
        dc.GetTextMetrics(&tm);
    }
    // Counts records that contain the text, not occurrences within a record. Callers include the
    // quotes around a label to match it whole: "'Area'" does not match the record of 'Min. Area'.
    long count(const std::string& part) const
    {
        return std::count_if(dc.records().begin(), dc.records().end(),
                             [&](const std::string& r) { return r.find(part) != std::string::npos; });
    }
};

} // namespace

TEST_F(Profile, PrintedReport)
{
    const auto p = integrated();
    auto& g = CImageLineData::m_GraphParam;

    // All switches off: the single column "Peak #".
    g.areaColumn = g.heightColumn = g.percentColumn = g.apexColumn = g.separationColumn = 0;
    PrintedReport off;
    EXPECT_EQ(p->bReport(off.dc, CRect(0, 0, 600, 800), 0, 1), 1);
    // "---Page" is in the list because a report that starts on page 1 and fits on it gets no
    // footer.
    for (const char* absent : {"'Area'", "'Height'", "'Sep.'", "(pixel)", "---Page"})
        EXPECT_EQ(off.count(absent), 0) << absent;
    EXPECT_EQ(off.count("'Peak #'"), 1);
    EXPECT_EQ(off.count("'Min. Area'"), 1); // the label stays over its empty value
    EXPECT_EQ(off.count("'Kernel'"), 1);

    // Units 2 with Start, Apex and End: six position columns.
    g = CGrParam();
    g.positionUnits = 2;
    g.startColumn = g.endColumn = 1;
    PrintedReport xy;
    p->bReport(xy.dc, CRect(0, 0, 600, 800), 0, 1);
    for (const char* heading : {"'Start X'", "'Start Y'", "'Apex X'", "'Apex Y'", "'End X'", "'End Y'"})
        EXPECT_EQ(xy.count(heading), 1) << heading;

    // A table that reaches the bottom: the headings again on page 2, footers on both pages. The
    // parameter block takes 3.5 lines, the heading 1.5, so two rows leave 7 lines at the bottom.
    g = CGrParam();
    PrintedReport paged;
    const int h = paged.tm.tmHeight;
    // The page height is given in lines of the selected font, 7.5 lines and one unit, so the break
    // depends on the layout and not on the font's size.
    p->bReport(paged.dc, CRect(0, 0, 600, 7 * h + h / 2 + 1), 0, 1);
    EXPECT_EQ(paged.count("endpage"), 1);
    EXPECT_EQ(paged.count("'---Page 1---'"), 1);
    EXPECT_EQ(paged.count("'---Page 2---'"), 1);
    EXPECT_EQ(paged.count("'Peak #'"), 2);

    // Started lower on a page that already has something: a gap of two lines, and one footer when
    // the caller is past page 1.
    PrintedReport later;
    // Everything fits on this page, so there is no page break, yet the footer appears because the
    // page number passed in is 3.
    p->bReport(later.dc, CRect(0, 0, 600, 800), 100, 3);
    EXPECT_EQ(later.count("endpage"), 0);
    EXPECT_EQ(later.count("'---Page 3---'"), 1);
}
