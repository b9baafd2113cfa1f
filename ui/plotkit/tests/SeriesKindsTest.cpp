// SeriesKindsTest.cpp -- a program's own kind of series: read from graph files after the line
// profiles by the image programs' documents only, given its graph and clipboard format, replaced
// when registered again under its name.
#include "ProfileFixture.h"

#include <plotkit/Clipboard.h>
#include <plotkit/DataVect.h>
#include <plotkit/GraphFile.h>
#include <plotkit/ImageRecord.h>
#include <plotkit/LineGraph.h>
#include <plotkit/MakeGraph.h>
#include <plotkit/SeriesKinds.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// The program's kind: x/y series whose header says "tally".
class CTallyData : public CXYData {
public:
    CTallyData(int file, int index) : CXYData(file, index) { }
    CTallyData() : CXYData(2, new double[2]{1, 2}, new double[2]{3, 4}, "tally", "", "") { }
    int bSaveCDF(int file, int index) override
    {
        namespace cdf = plotkit::cdf;
        return CXYData::bSaveCDF(file, index) &&
               cdf::putText(file, cdf::variable(file, cdf::varName("data_header", index), true), "graph_type",
                            "tally");
    }
};

// A graph of the program's own (the library's line graph stands in for it).
class CTallyGraph : public CLineGraph {
public:
    explicit CTallyGraph(C2DData* data) : CLineGraph(data) { }
};

plotkit::SeriesKind tallyKind(const char* format)
{
    return {
        .name = "tally",
        .recognise = [](int file, int index) { return plotkit::isGraphType(file, index, "tally"); },
        .create = [](int file, int index) -> std::unique_ptr<C2DData> {
            return std::make_unique<CTallyData>(file, index);
        },
        .holds = [](const C2DData& series) { return dynamic_cast<const CTallyData*>(&series) != nullptr; },
        .makeGraph = [](C2DData& series) -> std::unique_ptr<C2DGraph> {
            return std::make_unique<CTallyGraph>(&series);
        },
        .clipboardFormat = format,
    };
}

} // namespace

TEST(SeriesKinds, AProgramsKindIsReadDrawnAndCopiedAsItsOwn)
{
    plotkit::registerSeriesKind(tallyKind("Tally Data"));
    testkit::TempRoot root;
    const std::string path = (root / "mixed.gph").string();
    {
        // A tally between two profiles, and a plain x/y series that no kind claims.
        C2DDataVect doc;
        doc.Add(plotkit::test::profile({1, 2, 3}, "first"));
        doc.Add(new CTallyData);
        doc.Add(new CXYData(1, new double[1]{5}, new double[1]{6}, "nobody's", "", ""));
        doc.Add(plotkit::test::profile({4, 5, 6}, "last"));
        ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);
    }
    C2DDataVect images;
    ASSERT_EQ(images.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(images.GetSize(), 3);
    EXPECT_EQ(images[0]->GetName(), "first");
    auto* tally = dynamic_cast<CTallyData*>(images[1]);
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(tally->GetValue(1), CDblPt(2, 4));
    EXPECT_EQ(images[2]->GetName(), "last");
    // The instrument programs' documents read line profiles only.
    CNDataVector lines;
    ASSERT_EQ(lines.OnOpenDocument(path.c_str()), 1);
    EXPECT_EQ(lines.GetSize(), 2);

    EXPECT_NE(dynamic_cast<CTallyGraph*>(plotkit::makeGraph(*tally).get()), nullptr);
    EXPECT_NE(dynamic_cast<CLineProfile*>(plotkit::makeGraph(*images[0]).get()), nullptr);
    EXPECT_STREQ(plotkit::clipboardFormat(tally), "Tally Data");
    EXPECT_STREQ(plotkit::clipboardFormat(images[0]), "Image Line Profile Data");

    // Registered again under its name, the kind is replaced, not added twice.
    plotkit::registerSeriesKind(tallyKind("Tally Data 2"));
    EXPECT_STREQ(plotkit::clipboardFormat(tally), "Tally Data 2");
    C2DDataVect again;
    ASSERT_EQ(again.OnOpenDocument(path.c_str()), 1);
    EXPECT_EQ(again.GetSize(), 3);
}
