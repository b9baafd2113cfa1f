// ClipboardTest.cpp -- copy and paste payloads, pane bands and wrapped panels.
#include "ProfileFixture.h"

#include <plotkit/Clipboard.h>
#include <plotkit/GraphFile.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

using plotkit::test::peakValues;
using plotkit::test::profile;

// Each series is integrated before it is copied, so the last pasted one can be held against its
// original for its peak count as well as its name.
TEST(Clipboard, CopiedPanesBecomeOneGraphFile)
{
    // Three selected panes, the second holding two graphs: four series in pane order.
    std::vector<std::unique_ptr<C2DData>> owned;
    // Borrowed pointers in pane order; owned keeps the series alive for the whole test.
    std::vector<C2DData*> copied;
    for (const char* name : {"pane 1", "pane 2a", "pane 2b", "pane 3"}) {
        owned.emplace_back(profile(peakValues(41, 5, {{20, 30, 2}}), name));
        CSlopeInteg params;
        owned.back()->bIntegrate(params);
        copied.push_back(owned.back().get());
    }
    EXPECT_STREQ(plotkit::clipboardFormat(copied[0]), "Image Line Profile Data");
    const auto bytes = plotkit::graphFileBytes(copied);
    ASSERT_TRUE(bytes);
    // Only the look at the header needs ncdump; the paste below runs without it.
    if (testkit::haveTool("ncdump")) {
        testkit::TempRoot root;
        testkit::writeFile(root / "clip.cdf", *bytes);
        std::string header;
        testkit::runTool("ncdump -h '" + (root / "clip.cdf").string() + "'", &header);
        EXPECT_NE(header.find(":num_data = 4 ;"), std::string::npos) << header;
        // Series are numbered from 0 in the file, so the fourth one is data_header3.
        EXPECT_NE(header.find("data_header3:object_name = \"pane 3\""), std::string::npos);
    }
    std::vector<C2DData*> pasted = plotkit::pasteProfiles(*bytes);
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_EQ(pasted[1]->GetName(), "pane 2a");
    EXPECT_EQ(pasted[3]->GetPeaks().GetSize(), copied[3]->GetPeaks().GetSize());
    // The pasted series belong to the caller, unlike those in copied.
    for (C2DData* s : pasted)
        delete s;
    EXPECT_TRUE(plotkit::pasteProfiles("not a graph file").empty());

    const std::string text = plotkit::textPayload({copied[0]});
    EXPECT_EQ(text.rfind("Line Profile\n", 0), 0u);
    // The closing zero byte is part of the string's own length.
    EXPECT_EQ(text.back(), '\0');
    CNCurrent current;
    EXPECT_EQ(plotkit::clipboardFormat(&current), nullptr);
}

TEST(Clipboard, PaneBandsAndWrappedPanels)
{
    // 403 / 4 is 100 with 3 left over, and the first pane takes the 3.
    EXPECT_EQ(plotkit::paneHeights(403, 4), (std::vector<int>{103, 100, 100, 100}));
    EXPECT_TRUE(plotkit::paneHeights(403, 0).empty());
    // Three panels over [0, 300]; a drag from 120 to 140 in panel 1 makes it show [120, 140].
    const CDblRange wrapped = plotkit::wrapZoom(140, 120, 1, 3);
    // The drag's ends may come in either order. Its width of 20 times three panels gives 60, and
    // panel 1 must begin at 120, so the whole range begins one panel earlier, at 100.
    EXPECT_EQ(wrapped, CDblRange(100, 160));
    // The inverse step: 60 / 3 is 20 a panel, so panel 1 begins at 100 + 20.
    EXPECT_EQ(plotkit::wrapSlice(wrapped, 1, 3), CDblRange(120, 140));
    EXPECT_EQ(plotkit::wrapSlice(CDblRange(0, 300), 2, 3), CDblRange(200, 300));
}
