// GraphFileTest.cpp -- graph files written, read back, and checked by the netCDF tools.
#include "ProfileFixture.h"

#include <plotkit/DataVect.h>
#include <ui/DC.h>
#include <ui/LogFont.h>
#include <plotkit/GraphFile.h>

#include "ClassicHeader.h"

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <netcdf.h>

using plotkit::test::peakValues;
using plotkit::test::profile;

namespace {

// Two integrated profiles, the second with a kept "Hold" baseline.
void fillTwoProfiles(C2DDataVect& doc)
{
    // Integrating before adding gives the series the peaks and baselines that the saved file is
    // later searched for.
    for (const char* name : {"lane 1", "lane 2"}) {
        CImageLineData* series = profile(peakValues(101, 20, {{30, 80, 2}, {70, 50, 3}}), name);
        CSlopeInteg params;
        series->bIntegrate(params);
        doc.Add(series);
    }
}

// The path is quoted for the shell but the options are not, so one string can carry several. A
// failing ncdump marks the test as failed, yet the output so far is still returned.
std::string dump(const std::string& options, const std::string& path)
{
    std::string out;
    EXPECT_EQ(testkit::runTool("ncdump " + options + " '" + path + "'", &out), 0);
    return out;
}

} // namespace

TEST(GraphFile, ProfilesRoundTripAndNcdumpReadsThem)
{
    if (!testkit::haveTool("ncdump"))
        GTEST_SKIP() << "ncdump is not installed";
    testkit::TempRoot root;
    const std::string path = (root / "profiles.cdf").string();
    C2DDataVect doc;
    fillTwoProfiles(doc);
    ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);
    // A completed save also clears the document's modified mark.
    EXPECT_FALSE(doc.IsModified());

    EXPECT_EQ(dump("-k", path), "classic\n");
    const std::string header = dump("-h", path);
    // These are the names and values as they stand in the file, "inetgration_type" included: the
    // spelling here has to match what is written. The digit at the end of a variable's name is the
    // number of its series.
    for (const char* expected :
         {":file_version = \"1.0\" ;", ":num_data = 2 ;", "int data_header0 ;", "int data_values0 ;",
          "int integration_params0 ;", "int peaks0 ;", "int baseline_points1 ;",
          ":inetgration_type = \"Slope\" ;", ":graph_type = \"line_profile\" ;", ":auto_noise = \"TRUE \" ;",
          ":baseline_type = \"Automatic\" ;", ":image_file = \"/data/gel 1.tif\" ;", ":coord_x = 10, 110 ;",
          ":y_units = \"OD\" ;"})
        EXPECT_NE(header.find(expected), std::string::npos) << expected << "\n" << header;

    // Character attributes carry their zero byte: "auto_noise" is six bytes either way.
    const int file = plotkit::cdf::open(path);
    ASSERT_GE(file, 0);
    nc_type type{};
    int length = 0;
    ASSERT_NE(ncattinq(file, ncvarid(file, "integration_params1"), "auto_noise", &type, &length), -1);
    // "TRUE" is four letters, a padding space and the zero byte; "FALSE" fills the same six bytes
    // without the space.
    EXPECT_EQ(length, 6);
    plotkit::cdf::close(file);

    C2DDataVect back;
    ASSERT_EQ(back.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(back.GetSize(), 2);
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        auto* a = static_cast<CImageLineData*>(doc[s]);
        // The class that comes back is itself under test, hence the checked cast; the original's
        // class is known from fillTwoProfiles.
        auto* b = dynamic_cast<CImageLineData*>(back[s]);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->GetName(), a->GetName());
        EXPECT_EQ(b->GetXUnits(), "mm");
        EXPECT_EQ(b->GetYUnits(), "OD");
        // Must stop here on a mismatch, since the loop below indexes both series by one count.
        ASSERT_EQ(b->iGetNumPts(), a->iGetNumPts());
        for (int i = 0; i < a->iGetNumPts(); ++i)
            ASSERT_EQ(b->GetValue(i), a->GetValue(i)) << i;
        EXPECT_EQ(b->iGetNumSegments(), a->iGetNumSegments());
        EXPECT_EQ(b->iGetNumVert(), 2);
        // The end of the line across the image; its x is the second number of the coord_x
        // attribute checked above.
        EXPECT_EQ(b->GetVertex(1), CPoint(110, 20));
        EXPECT_EQ(b->iGetLineWidth(), 3);
        EXPECT_STREQ(b->GetImageInfo().sampleInfo, "lane 3, second run");
        const CPeakList pa = a->GetPeaks();
        const CPeakList pb = b->GetPeaks();
        ASSERT_EQ(pb.GetSize(), pa.GetSize());
        for (int k = 0; k < pa.GetSize(); ++k) {
            EXPECT_EQ(pb[k]->iGetStart(), pa[k]->iGetStart());
            EXPECT_EQ(pb[k]->iGetApex(), pa[k]->iGetApex());
            EXPECT_EQ(pb[k]->ulGetSeparation(), pa[k]->ulGetSeparation());
            EXPECT_DOUBLE_EQ(pb[k]->dGetArea(), pa[k]->dGetArea()); // recomputed from the stored baseline
        }
        EXPECT_EQ(b->GetBaseline().GetSize(), a->GetBaseline().GetSize());
        EXPECT_EQ(b->GetSlopeInteg().dGetNoise(), a->GetSlopeInteg().dGetNoise());
    }

    // The instrument document reads them as plain line series.
    CNDataVector lines;
    ASSERT_EQ(lines.loadDocument(path.c_str()), 1);
    ASSERT_EQ(lines.GetSize(), 2);
    // Compares the exact class, where a dynamic_cast to CLineData would also accept a class
    // derived from it.
    EXPECT_EQ(lines[0]->GetRuntimeClass(), RUNTIME_CLASS(CLineData));
    EXPECT_EQ(lines[0]->GetPeaks().GetSize(), 2);
}

TEST(GraphFile, LegacyFileMadeByNcgen)
{
    if (!testkit::haveTool("ncgen"))
        GTEST_SKIP() << "ncgen is not installed";
    testkit::TempRoot root;
    const std::string path = (root / "legacy.cdf").string();
    // The data directory is a macro that has to expand to a string literal, because it is joined
    // to the text on both sides at compile time.
    ASSERT_EQ(
        testkit::runTool("ncgen -b -k classic -o '" + path + "' '" CORVEX_TEST_DATA "/legacy_separation.cdl'",
                         nullptr),
        0);
    // Reads through the instrument document, which has to cope with a file that this program's own
    // writer did not make.
    CNDataVector doc;
    ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(doc.GetSize(), 1); // series 1 has no graph type and is skipped
    const CPeakList peaks = doc[0]->GetPeaks();
    ASSERT_EQ(peaks.GetSize(), 2);
    EXPECT_EQ(peaks[0]->ulGetSeparation(), 3u); // "TBB."
    EXPECT_EQ(peaks[1]->ulGetSeparation(), 1u); // "BV.."
    EXPECT_EQ(doc[0]->GetName(), "old lane");
    EXPECT_EQ(doc[0]->GetSlopeInteg().iGetBaselineType(), 1); // "Manual"
}

namespace {
// A series whose record cannot be written.
class CBrokenData : public CXYData {
public:
    // Zero reports failure, and the document's save must pass it on.
    int bSaveCDF(int, int) override { return 0; }
};
} // namespace

TEST(GraphFile, SavesReplaceOnlyWhenComplete)
{
    testkit::TempRoot root;
    const std::string path = (root / "graph.cdf").string();
    // Any content will do: the old file only has to be recognisable, to show that a completed save
    // replaces it.
    testkit::writeFile(path, "the old file");
    C2DDataVect plain;
    plain.Add(new CLineData(3, new double[3]{1, 2, 3}, 1, new CXSegment[1]{CXSegment(0, 1, 0, 2)}, "t", "s",
                            "u", 1));
    ASSERT_EQ(plain.OnSaveDocument(path.c_str()), 1);
    EXPECT_NE(testkit::readFile(path), "the old file");
    C2DDataVect skipped;
    // A readable file with nothing usable in it still opens with 1; the document is merely empty.
    ASSERT_EQ(skipped.OnOpenDocument(path.c_str()), 1);
    EXPECT_EQ(skipped.GetSize(), 0); // no graph type: not a profile

    const std::string before = testkit::readFile(path);
    // The broken series joins one that can be written, so a save that went straight to the target
    // could leave half a file there.
    plain.Add(new CBrokenData);
    EXPECT_EQ(plain.OnSaveDocument(path.c_str()), 0);
    // Byte for byte the file of the last good save: a failed save must not touch it.
    EXPECT_EQ(testkit::readFile(path), before);
    EXPECT_EQ(plain.OnOpenDocument((root / "missing.cdf").c_str()), 0);
    // The space ends the hex escape. The first four bytes are a valid classic signature, so the
    // refusal has to come from what follows them.
    testkit::writeFile(root / "junk.cdf", "CDF\x01 not really");
    EXPECT_EQ(plain.OnOpenDocument((root / "junk.cdf").c_str()), 0);
}

// A damaged count in the header would have the netCDF library allocate gigabytes before it reads a
// value: the counts are held against the file's size and the file is refused first.
TEST(GraphFile, HeaderCountsBeyondTheFileAreRefusedBeforeTheLibraryReadsThem)
{
    testkit::TempRoot root;
    const std::string path = (root / "profiles.cdf").string();
    C2DDataVect doc;
    fillTwoProfiles(doc);
    ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);
    const std::string whole = testkit::readFile(path);
    // An empty result means that the header is accepted; otherwise the text names the fault.
    auto check = [](const std::string& bytes) {
        return plotkit::cdf::checkClassicHeader(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    };
    ASSERT_EQ(check(whole), "");
    // Header numbers are four bytes with the highest first, whatever the machine's own order:
    // word(99) gives 0, 0, 0, 99.
    auto word = [](std::uint32_t v) {
        return std::string{char(v >> 24), char(v >> 16 & 0xff), char(v >> 8 & 0xff), char(v & 0xff)};
    };
    // Offsets from the names the writer put in: a name is padded to four bytes, then come the
    // attribute's type and count, or the variable's rank.
    const std::size_t numData = whole.find("num_data");
    // "data_header0" is twelve bytes, also without padding, so the variable's rank follows at 12.
    const std::size_t variable = whole.find("data_header0");
    ASSERT_NE(numData, std::string::npos);
    ASSERT_NE(variable, std::string::npos);
    struct Case {
        const char* name;
        std::size_t at;
        std::string bytes;
        const char* expected;
    };
    // Offsets 3, 16 and 20 are fixed because the file has no dimensions: signature and version
    // take 4 bytes, the record count 4 and the empty dimension list 8, which puts the global
    // attributes' tag at 16 and their count at 20. Each case damages one field, and the expected
    // text names that field, so a refusal for another reason does not pass. A writer that added
    // dimensions would move 16 and 20.
    const Case cases[] = {
        {"attribute length", numData + 12, word(0x40000000),
         "attribute of 1073741824 values exceeds the file at byte"},
        {"global attribute count", 20, word(0xFFFFFFFF),
         "attribute count 4294967295 exceeds the file at byte 20"},
        {"attribute type", numData + 8, word(99), "attribute type 99 at byte"},
        {"variable rank", variable + 12, word(0x7FFFFFFF), "variable rank 2147483647 exceeds the file"},
        {"name length", numData - 4, word(0xFFFFFFF0), "attribute runs past the end of the file"},
        {"list tag", 16, word(0x0B), "attribute list has tag 11 at byte 16"},
        {"format version", 3, std::string(1, '\5'), "netCDF format version 5 at byte 3 is not read"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::string damaged = whole;
        // Each case starts from the undamaged bytes and overwrites as many as it puts in, so the
        // file keeps its length and nothing else moves.
        damaged.replace(k.at, k.bytes.size(), k.bytes);
        EXPECT_NE(check(damaged).find(k.expected), std::string::npos) << check(damaged);
        testkit::writeFile(path, damaged);
        // The same damage has to be refused at each level: by the header check, by open, which
        // gives -1, and by the document, which gives 0.
        EXPECT_EQ(plotkit::cdf::open(path), -1);
        C2DDataVect reread;
        EXPECT_EQ(reread.OnOpenDocument(path.c_str()), 0);
    }
    // Files of an independent writer pass whole, with dimensions, a record variable and data, in
    // both the classic and the 64-bit offset layout.
    if (testkit::haveTool("ncgen")) {
        // Ten values over scan = 5 make two records along the unlimited dimension. The program's
        // own files have no dimensions, so this covers parts of the header that they never reach.
        testkit::writeFile(root / "dims.cdl",
                           "netcdf d {\ndimensions:\n\tscan = 5 ;\n\ttime = UNLIMITED ;\n"
                           "variables:\n\tshort lane(scan) ;\n\t\tlane:units = \"mm\" ;\n"
                           "\tdouble value(time, scan) ;\n:title = \"t\" ;\ndata:\n"
                           " lane = 1, 2, 3, 4, 5 ;\n value = 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 ;\n}\n");
        // The two layouts differ in their version byte and in the size of the data offsets, four
        // bytes against eight, which the check has to step over correctly.
        for (const char* kind : {"classic", "64-bit-offset"}) {
            SCOPED_TRACE(kind);
            const std::string out = (root / "dims.nc").string();
            ASSERT_EQ(testkit::runTool(std::string("ncgen -b -k ") + kind + " -o '" + out + "' '" +
                                           (root / "dims.cdl").string() + "'",
                                       nullptr),
                      0);
            EXPECT_EQ(check(testkit::readFile(out)), "");
            // Passing the check is not enough: the library has to open the file as well.
            const int file = plotkit::cdf::open(out);
            EXPECT_GE(file, 0);
            plotkit::cdf::close(file);
        }
    }
    // A header cut anywhere is refused, never read past its end.
    for (std::size_t size = 0; size < variable + 12; ++size)
        ASSERT_NE(check(whole.substr(0, size)), "") << size;
}
