// HistogramSeriesTest.cpp -- the region histogram series: its graph file (read back, read by ncdump
// and the netCDF library, recognised by its graph type, mixed with line profiles), resolutions, X
// modes and text export.
#include "HistogramFixture.h"

#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphs/CImageHistogramData.h>

#include <plotkit/GraphFile.h>
#include <plotkit/ImageLineData.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>
#include <netcdf.h>

#include <sstream>

using graphstest::gelInfo;
using graphstest::histogram;

namespace {

// Uses EXPECT_EQ, so a failed export is reported but the text written so far still comes back for
// the caller's comparison.
std::string exported(const C2DData& series)
{
    std::ostringstream text;
    EXPECT_EQ(series.bSaveText(text), 1);
    return text.str();
}

// Makes a five-point line profile, the other series kind that the mixed file needs. The caller
// gets a raw pointer and passes it on to a document.
CImageLineData* lane()
{
    const CPoint line[2] = {CPoint(0, 0), CPoint(4, 0)};
    return new CImageLineData(5, new double[5]{1, 2, 3, 2, 1}, 2, line, 3, "lane", gelInfo());
}

} // namespace

TEST(HistogramSeries, ResolutionsInPixelsPerCentimetre)
{
    // The quotient is taken in whole numbers before the unit is applied: 601/2 counts as 300, and
    // 1181/10 as 118. Unit 2 is per inch, so 300 * 0.3937... gives 118.11 per centimetre; unit 3
    // is used as it is. A zero denominator, or a quotient of zero as in 1/2, falls back to 1.0, so
    // the result is never zero in these cases.
    struct Case {
        const char* name;
        Rational resolution;
        std::uint16_t unit;
        double perCm;
    } cases[] = {
        {"300 per inch", {300, 1}, 2, 118.11023622047243},
        {"1181/10 per centimetre", {1181, 10}, 3, 118.0},
        {"whole quotient only", {601, 2}, 2, 300 * 0.39370078740157477},
        {"zero denominator", {300, 0}, 2, 1.0},
        {"quotient zero", {1, 2}, 3, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImgInfo info = gelInfo();
        info.xResolution = c.resolution;
        info.yResolution = c.resolution;
        info.resolutionUnit = c.unit;
        auto series = histogram({{1, 1}}, info);
        EXPECT_DOUBLE_EQ(series->dGetXRes(), c.perCm);
        EXPECT_DOUBLE_EQ(series->dGetYRes(), c.perCm);
    }
}

// Checks one saved file in three ways: through the document class, through the netCDF library and
// through the ncdump tool. A change to the stored names or types can pass the first, where writer
// and reader agree, and still fail the other two.
TEST(HistogramSeries, SavedAndReadBackReadByNcdump)
{
    testkit::TempRoot root;
    const std::string path = (root / "counts.gph").string();
    {
        auto doc = std::make_unique<CBlotaraHistogramDoc>();
        // The middle point has a count of 0 and must survive the trip, as the three points
        // expected below show. The count 17.5 shows that fractions are kept too.
        auto series = histogram({{1000, 3}, {1001, 0}, {1002, 17.5}});
        EXPECT_EQ(series->GetXUnits(), "Counts");
        EXPECT_EQ(series->GetYUnits(), "Frequency");
        EXPECT_EQ(series->iGetXMode(), 1);
        // release() leaves the unique_ptr empty, so the series must not be used through it after
        // this line. The document goes out of scope before the file is opened again.
        doc->Add(series.release());
        ASSERT_EQ(doc->DoSave(path.c_str()), 1);
    }

    CBlotaraHistogramDoc back;
    ASSERT_EQ(back.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(back.GetSize(), 1);
    const auto* series = dynamic_cast<const CImageHistogramData*>(back[0]);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->GetName(), "RECT-R1");
    EXPECT_EQ(series->GetXUnits(), "Counts");
    EXPECT_EQ(series->GetYUnits(), "Frequency");
    ASSERT_EQ(series->iGetNumPts(), 3);
    EXPECT_EQ(series->GetValue(2), CDblPt(1002, 17.5));
    const ImgInfo info = series->GetImageInfo();
    EXPECT_STREQ(info.fileName, "/data/gel 7.tif");
    EXPECT_STREQ(info.dateTime, "2026:03:01 10:11:12");
    EXPECT_STREQ(info.prepTime, "09:30");
    EXPECT_STREQ(info.prepDate, "2026-02-28");
    EXPECT_STREQ(info.sampleInfo, "lane 3, second run");
    EXPECT_EQ(series->iGetLineWidth(), 0);
    EXPECT_DOUBLE_EQ(series->dGetXRes(), 118.11023622047243);
    // The fixture gives y half the resolution of x, 150 against 300 per inch, so a mix-up of the
    // two axes would show here.
    EXPECT_DOUBLE_EQ(series->dGetYRes(), 150 * 0.39370078740157477);
    EXPECT_EQ(series->iGetXMode(), 1);
    EXPECT_FALSE(series->GetCorners());

    // The netCDF library itself: the graph type is 10 characters, its zero byte included.
    const int file = ncopen(path.c_str(), NC_NOWRITE);
    ASSERT_NE(file, -1);
    nc_type type{};
    int length = 0;
    ASSERT_NE(ncattinq(file, ncvarid(file, "data_header0"), "graph_type", &type, &length), -1);
    EXPECT_EQ(type, NC_CHAR);
    EXPECT_EQ(length, 10);
    ncclose(file);

    // The skip comes after the checks that need no tool, so those have already run on a machine
    // without ncdump.
    if (!testkit::haveTool("ncdump"))
        GTEST_SKIP() << "ncdump is not installed";
    std::string header;
    ASSERT_EQ(testkit::runTool("ncdump -h '" + path + "'", &header), 0);
    // These lines are matched as ncdump prints them, with its quotes, spaces and rounding: the
    // stored 118.11023622047243 appears with 15 significant digits.
    for (const char* line : {
             ":num_data = 1 ;",
             "data_header0:object_name = \"RECT-R1\" ;",
             "data_header0:x_units = \"Counts\" ;",
             "data_header0:y_units = \"Frequency\" ;",
             "data_header0:graph_type = \"histogram\" ;",
             "data_header0:image_file = \"/data/gel 7.tif\" ;",
             "data_header0:comments = \"lane 3, second run\" ;",
             "data_header0:line_width = 0 ;",
             "data_header0:x_pixels_per_centimeter = 118.110236220472 ;",
         }) {
        SCOPED_TRACE(line);
        EXPECT_NE(header.find(line), std::string::npos) << header;
    }
    // The corners are not stored, nor a polyline.
    EXPECT_EQ(header.find("coord_x"), std::string::npos) << header;
}

TEST(HistogramSeries, RecognisedByItsGraphType)
{
    testkit::TempRoot root;
    // The first nine characters decide, without regard to case. "HISTOGRAMS" passes because its
    // tenth letter is not looked at, "histogrim" fails on the eighth letter, and "histogra" fails
    // because it has only eight.
    struct Case {
        const char* name;
        std::string graphType; // empty: no attribute
        bool asText;
        int histogram;
    } cases[] = {
        {"lower case", "histogram", true, 1},
        {"capitals and more after nine characters", "HISTOGRAMS", true, 1},
        {"differs within nine characters", "histogrim", true, 0},
        {"too short", "histogra", true, 0},
        {"a line profile", "line_profile", true, 0},
        {"no graph type", "", true, 0},
        {"graph type of another netCDF type", "histogram", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (root / "typed.gph").string();
        {
            // The series written as a histogram, then its graph type overwritten.
            auto series = histogram({{5, 1}, {6, 2}});
            const int file = plotkit::cdf::create(path);
            ASSERT_GE(file, 0);
            const std::int32_t one = 1;
            // The series is written directly with bSaveCDF instead of through a document, so the
            // test writes the file's count of series itself. OnOpenDocument below opens the same
            // file.
            ASSERT_TRUE(plotkit::cdf::putInts(file, plotkit::cdf::kGlobal, "num_data", {&one, 1}));
            ASSERT_EQ(series->bSaveCDF(file, 0), 1);
            const int var = ncvarid(file, "data_header0");
            // Three ways to spoil or replace the type: remove the attribute, write another text,
            // or write the same ten bytes, ending zero included, as NC_BYTE. The last shows that
            // the attribute's type counts and not just its content. The changes come before
            // endDefine because netCDF allows deleting or lengthening an attribute only in define
            // mode.
            if (c.graphType.empty())
                ncattdel(file, var, "graph_type");
            else if (c.asText)
                ASSERT_TRUE(plotkit::cdf::putText(file, var, "graph_type", c.graphType));
            else
                ASSERT_NE(ncattput(file, var, "graph_type", NC_BYTE, 10, "histogram"), -1);
            plotkit::cdf::endDefine(file);
            plotkit::cdf::close(file);
        }
        const int file = plotkit::cdf::open(path);
        ASSERT_GE(file, 0);
        EXPECT_EQ(CImageHistogramData::bIsFileType(file, 0), c.histogram);
        // A missing series and a bad file handle both answer 0, so bIsFileType can be asked
        // without checking first.
        EXPECT_EQ(CImageHistogramData::bIsFileType(file, 1), 0); // no such series
        EXPECT_EQ(CImageHistogramData::bIsFileType(-1, 0), 0);
        plotkit::cdf::close(file);
        CBlotaraGraphDoc doc;
        // Opening succeeds for each case, even where the series is not taken for a histogram. Only
        // the class of what was read differs.
        ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
        // The size is tested first so that doc[0] is not touched when the document came back
        // empty.
        const bool read = doc.GetSize() == 1 && dynamic_cast<CImageHistogramData*>(doc[0]);
        EXPECT_EQ(read, c.histogram == 1);
    }
}

TEST(HistogramSeries, OneFileWithAProfileAndAHistogramOpensInEitherDocument)
{
    testkit::TempRoot root;
    const std::string path = (root / "two.gph").string();
    {
        CBlotaraGraphDoc doc;
        doc.Add(lane());
        doc.Add(histogram({{7, 2}, {8, 4}}).release());
        ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    }
    CBlotaraGraphDoc graph;
    CBlotaraHistogramDoc histograms;
    // The cast gives both list entries the same pointer type, without which the loop's list would
    // not compile. The two documents then go through identical checks.
    for (CBlotaraGraphDoc* doc : {&graph, static_cast<CBlotaraGraphDoc*>(&histograms)}) {
        SCOPED_TRACE(doc->GetRuntimeClass()->m_lpszClassName);
        ASSERT_EQ(doc->OnOpenDocument(path.c_str()), 1);
        ASSERT_EQ(doc->GetSize(), 2);
        EXPECT_NE(dynamic_cast<CImageLineData*>(doc->GetAt(0)), nullptr);
        ASSERT_NE(dynamic_cast<CImageHistogramData*>(doc->GetAt(1)), nullptr);
        EXPECT_EQ(doc->GetAt(1)->GetValue(1), CDblPt(8, 4));
        // A series that was read must point back to the document that holds it, not to some other
        // container.
        EXPECT_EQ(doc->GetAt(1)->pGetDataVect(), doc);
    }
}

// Each attribute is replaced by one of an unexpected type or value, and the reader must use its
// default instead of converting. A double line width of 7.0 reads as 0, an integer resolution of
// 118 as 1.0, and a numeric image_file as an empty name.
TEST(HistogramSeries, MistypedHeaderAttributesCountAsAbsent)
{
    testkit::TempRoot root;
    const std::string path = (root / "mistyped.gph").string();
    {
        auto series = histogram({{5, 1}});
        const int file = plotkit::cdf::create(path);
        ASSERT_GE(file, 0);
        ASSERT_EQ(series->bSaveCDF(file, 0), 1);
        const int var = ncvarid(file, "data_header0");
        const double wide = 7.0;
        const std::int32_t narrow = 118;
        ASSERT_NE(ncattput(file, var, "line_width", NC_DOUBLE, 1, &wide), -1);
        ASSERT_NE(ncattput(file, var, "x_pixels_per_centimeter", NC_INT, 1, &narrow), -1);
        ASSERT_NE(ncattput(file, var, "image_file", NC_INT, 1, &narrow), -1);
        // This one has the right type but an unusable value: a resolution of zero is read as 1.0,
        // just like an absent one.
        const double zero = 0.0;
        ASSERT_NE(ncattput(file, var, "y_pixels_per_centimeter", NC_DOUBLE, 1, &zero), -1);
        plotkit::cdf::endDefine(file);
        plotkit::cdf::close(file);
    }
    const int file = plotkit::cdf::open(path);
    ASSERT_GE(file, 0);
    CImageHistogramData series(file, 0);
    // The file is closed before the checks, so they see what the constructor took into memory.
    plotkit::cdf::close(file);
    EXPECT_EQ(series.iGetNumPts(), 1);
    EXPECT_EQ(series.iGetLineWidth(), 0);
    EXPECT_DOUBLE_EQ(series.dGetXRes(), 1.0);
    EXPECT_DOUBLE_EQ(series.dGetYRes(), 1.0);
    EXPECT_STREQ(series.GetImageInfo().fileName, "");
    // An untouched attribute still reads normally, so one bad attribute does not discard the rest
    // of the header.
    EXPECT_STREQ(series.GetImageInfo().sampleInfo, "lane 3, second run");
}

TEST(HistogramSeries, XModesChangeOnlyTheDecimalsOfX)
{
    auto series = histogram({{12, 5}, {13.25, 0}});
    EXPECT_EQ(series->iGetNumXModes(), 1);
    EXPECT_EQ(series->GetXModeName(0), "Counts");
    EXPECT_EQ(series->GetYModeName(7), "Frequency");
    EXPECT_EQ(series->iGetXPrec(), 2);
    EXPECT_EQ(series->iGetYPrec(), 3);
    // The setter returns the mode in force before the call, and a new series starts in mode 1.
    // Modes 5 and -1 are refused: they return 0 and leave the precision at 0. Mode 1 shows two
    // decimals and mode 0 none.
    struct Step {
        int mode;
        int returned;
        int xPrec;
    } steps[] = {{1, 1, 2}, {0, 1, 0}, {5, 0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 0, 2}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(series->iSetXMode(s.mode), s.returned);
        EXPECT_EQ(series->iGetXPrec(), s.xPrec);
        EXPECT_EQ(series->GetXUnits(), "Counts");
        // The range comes from the stored values and not from the rounded text, so 13.25 remains
        // even in mode 0, where it is exported as 13.
        EXPECT_EQ(series->GetXValRange(), CDblRange(12, 13.25));
    }
    EXPECT_NE(exported(*series).find("\n12.00\t5.000\n13.25\t0.000\n"), std::string::npos);
    series->iSetXMode(0);
    EXPECT_NE(exported(*series).find("\n12\t5.000\n13\t0.000\n"), std::string::npos);
}

TEST(HistogramSeries, TextExport)
{
    auto series = histogram({{12, 5}, {13, 1234.5}});
    EXPECT_EQ(exported(*series), "Histogram\n"
                                 "Image File\t/data/gel 7.tif\n"
                                 "Name\tRECT-R1\n"
                                 "Coordinates\tX1\tY1\tX2\tY2\n"
                                 "\t2\t3\t12\t9\n"
                                 "Raw Data\n"
                                 "rfu\tFrequency\n"
                                 "12.00\t5.000\n"
                                 "13.00\t1234.500\n"
                                 "\n");
    // The caller's stream keeps its own number format.
    std::ostringstream out;
    series->bSaveText(out);
    // The export writes counts with three fixed decimals. Had that setting stayed on the stream,
    // 0.5 would come out as 0.500 and the last three characters would be 500.
    out << 0.5;
    EXPECT_EQ(out.str().substr(out.str().size() - 3), "0.5");

    // Read back from a file (or pasted), a series has no corners: their line stays empty, and its
    // X units are the file's whatever its mode.
    testkit::TempRoot root;
    const std::string path = (root / "one.gph").string();
    CBlotaraGraphDoc doc;
    // The units are set before release(), after which `series` is empty. The odd text makes it
    // plain that the units read back come from the file and not from the image block, which says
    // Counts.
    series->vSetXUnits("Units of the file");
    doc.Add(series.release());
    ASSERT_EQ(doc.DoSave(path.c_str()), 1);
    CBlotaraGraphDoc back;
    ASSERT_EQ(back.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(back.GetSize(), 1);
    // The reference points into `back`, which therefore has to outlive its use.
    C2DData& read = *back[0];
    read.iSetXMode(0);
    EXPECT_EQ(read.GetXUnits(), "Units of the file");
    EXPECT_EQ(exported(read), "Histogram\n"
                              "Image File\t/data/gel 7.tif\n"
                              "Name\tRECT-R1\n"
                              "Coordinates\tX1\tY1\tX2\tY2\n"
                              "\n"
                              "Raw Data\n"
                              "rfu\tFrequency\n"
                              "12\t5.000\n"
                              "13\t1234.500\n"
                              "\n");
}
