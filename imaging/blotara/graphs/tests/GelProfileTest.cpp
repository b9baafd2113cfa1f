// GelProfileTest.cpp -- a profile over a 16-bit gel that numpy makes: sampled at the polyline's
// pixels, saved in a graph document, read by ncdump, re-opened, and its exported samples checked
// by numpy against the gel.
#include <graphs/CBlotaraGraphDoc.h>

#include <plotkit/ImageLineData.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

// Follows one profile through the whole chain, with outside tools as judges. A script makes the
// gel, the test samples it along a polyline and saves the series in a graph document, and ncdump
// shows the stored attributes. The document is then opened afresh and its exported text goes back
// to the script, which compares it with the gel. The test is skipped when the gel can't be made or
// ncdump is absent.
TEST(GelProfile, SampledSavedReopenedAndCheckedByNumpy)
{
    constexpr int kWidth = 60;
    constexpr int kHeight = 64;
    testkit::TempRoot root;
    const std::string gelPath = (root / "gel.raw").string();
    const std::string python = std::string(GRAPHS_PYTHON) + " '" GRAPHS_GEL_SCRIPT "' ";
    const std::string size = " " + std::to_string(kWidth) + " " + std::to_string(kHeight);
    if (testkit::runTool(python + "make '" + gelPath + "'" + size, nullptr) != 0)
        GTEST_SKIP() << "python3 with numpy is not available";
    if (!testkit::haveTool("ncdump"))
        GTEST_SKIP() << "ncdump is not installed";

    const std::string bytes = testkit::readFile(gelPath);
    ASSERT_EQ(bytes.size(), std::size_t{kWidth * kHeight * 2});
    // Pixels are stored row by row, two bytes each, low byte first: (15, 5) starts at byte 2 * (5
    // * 60 + 15) = 630. The casts to uint8_t keep bytes above 127 from turning negative.
    auto pixel = [&](CPoint p) {
        const std::size_t at = 2 * (static_cast<std::size_t>(p.y) * kWidth + static_cast<std::size_t>(p.x));
        return static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8;
    };

    // Down the first lane, then across to the second and down it: three legs of other directions.
    const CPoint vertices[4] = {CPoint(15, 5), CPoint(15, 50), CPoint(40, 58), CPoint(40, 10)};
    const std::vector<CPoint> pixels = CImageLineData::GetPolylinePixels(vertices);
    // This array is handed to the series built below and is not freed here.
    auto* values = new double[pixels.size()];
    for (std::size_t i = 0; i < pixels.size(); ++i)
        values[i] = pixel(pixels[i]);
    ImgInfo info;
    info.xResolution = {300, 1};
    info.yResolution = {300, 1};
    info.resolutionUnit = 2;
    std::snprintf(info.fileName, sizeof info.fileName, "%s", gelPath.c_str());
    std::snprintf(info.fileUnits, sizeof info.fileUnits, "Counts");
    const int n = static_cast<int>(pixels.size());

    const std::string graphPath = (root / "lanes.gph").string();
    {
        // The scope ends the writing document before the file is examined, so the later checks
        // rest on the file alone.
        CBlotaraGraphDoc doc;
        ASSERT_EQ(doc.OnNewDocument(), 1);
        doc.Add(new CImageLineData(n, values, 4, vertices, 3, "lanes 1 and 2", info, pixels.data()));
        ASSERT_EQ(doc.DoSave(graphPath.c_str()), 1);
    }
    std::string header;
    ASSERT_EQ(testkit::runTool("ncdump -h '" + graphPath + "'", &header), 0);
    EXPECT_NE(header.find(":coord_x = 15, 15, 40, 40 ;"), std::string::npos) << header;
    // The 300 set above is per inch, and the file holds it per centimetre: 300 / 2.54 =
    // 118.110236220472.
    EXPECT_NE(header.find(":x_pixels_per_centimeter = 118.110236220472 ;"), std::string::npos) << header;

    CBlotaraGraphDoc back;
    ASSERT_EQ(back.OnOpenDocument(graphPath.c_str()), 1);
    ASSERT_EQ(back.GetSize(), 1);
    // The re-opened series must come back as its own class, not just as some series.
    const auto* profile = dynamic_cast<const CImageLineData*>(back[0]);
    ASSERT_NE(profile, nullptr);
    ASSERT_EQ(profile->iGetNumPositions(), n);
    std::ostringstream text;
    profile->bSaveText(text);
    const std::string exportPath = (root / "lanes.txt").string();
    testkit::writeFile(exportPath, text.str());
    std::string checked;
    ASSERT_EQ(testkit::runTool(python + "check '" + gelPath + "'" + size + " '" + exportPath + "'", &checked),
              0)
        << checked;
    // The script's whole output must be the sample count, so a shortened export fails too.
    EXPECT_EQ(checked, std::to_string(n) + "\n");
}
