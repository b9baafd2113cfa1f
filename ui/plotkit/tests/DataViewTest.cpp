// DataViewTest.cpp -- data views: stacking panes, copy and paste as graph files (read back by
// ncdump), delete, cut, merge, split and maximize, and the instrument view's commands.
#include "ProfileFixture.h"
#include "WxFixture.h"

#include <plotkit/DataView.h>
#include <plotkit/LineGraph.h>

#include <os/AtomicFile.h>
#include <ui/Frame.h>
#include <ui/Message.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/debug.h>
#include <wx/frame.h>
#include <wx/string.h>

using plotkit::test::peakValues;
using plotkit::test::profile;

namespace {

std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class DataView : public plotkit::test::WindowTest {
protected:
    template <class View = C2DDataView>
    View* show(int panes, wxSize size)
    {
        for (int i = 0; i < panes; ++i)
            doc->Add(profile(peakValues(60, 2, {{20, 30, 3}}), ("lane " + std::to_string(i + 1)).c_str()));
        return openInFrame(*doc, new View, "data", size);
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        doc.reset();
    }
    static std::vector<int> heights(C2DDataView* view)
    {
        std::vector<int> h;
        for (C2DGraphView* pane : view->GetSubviews())
            if (pane->IsShown())
                h.push_back(pane->GetSize().y);
        return h;
    }

    std::unique_ptr<C2DDataVect> doc = std::make_unique<C2DDataVect>();
};

} // namespace

TEST_F(DataView, PanesShareTheHeightAndTheFirstTakesTheRest)
{
    C2DDataView* view = show(4, wxSize(300, 403));
    EXPECT_EQ(heights(view), (std::vector<int>{103, 100, 100, 100}));
    view->vSelectOnly(view->GetSubviews()[2]->GetDlgCtrlID());
    ASSERT_TRUE(view->bCanMaximize());
    view->vMaximize();
    EXPECT_TRUE(view->bIsMaximized());
    EXPECT_EQ(heights(view), std::vector<int>{403});
    view->vRestore();
    EXPECT_EQ(heights(view), (std::vector<int>{103, 100, 100, 100}));
}

TEST_F(DataView, CopyWritesOneGraphFileOfTheSelectedSeriesAndPasteAddsThem)
{
    C2DDataView* view = show(4, wxSize(300, 400));
    C2DGraphViewList panes = view->GetSubviews();
    // Pane 1 gets a second graph, then panes 0, 1 and 3 are selected: four series in all.
    panes[1]->GetDocument()->Add(new CLineProfile(dynamic_cast<CLineData*>(doc->GetAt(2))));
    panes[2]->bSetSelection(FALSE);
    ASSERT_TRUE(view->bCanCopy());
    view->vCopy();
    pump();

    ASSERT_TRUE(wxTheClipboard->Open());
    wxCustomDataObject block{wxDataFormat("Image Line Profile Data")};
    ASSERT_TRUE(wxTheClipboard->GetData(block));
    wxTextDataObject text;
    ASSERT_TRUE(wxTheClipboard->GetData(text));
    wxTheClipboard->Close();
    EXPECT_NE(text.GetText().find("lane 2"), wxString::npos);

    const std::string path = (std::filesystem::temp_directory_path() / "plotkit_copy_test.nc").string();
    ASSERT_TRUE(
        os::replaceFile(path, std::string_view(static_cast<const char*>(block.GetData()), block.GetSize())));
    const std::string header = run("ncdump -h '" + path + "'");
    EXPECT_NE(header.find(":num_data = 4 ;"), std::string::npos) << header;
    EXPECT_NE(header.find("data_header3"), std::string::npos);
    EXPECT_EQ(run("ncdump -k '" + path + "'"), "classic\n");
    std::filesystem::remove(path);

    ASSERT_TRUE(view->bCanPaste());
    const int series = doc->GetSize();
    view->vPaste();
    EXPECT_EQ(view->GetSubviews().GetSize(), 8);
    EXPECT_EQ(doc->GetSize(), series + 4);
    EXPECT_EQ(view->GetSubviews()[7]->GetDocument()->GetAt(0)->pGetData()->GetName(), "lane 4");
}

// The toolkit waits for the clipboard owner's answer in a loop of its own that runs timers and idle
// handlers, and so the menu updates that ask whether paste can go: the clipboard is then held by
// the use that waits. Reaching the view's clipboard commands in that state must leave the
// clipboard alone: a second open is the toolkit's assertion, whose dialog stops the program.
TEST_F(DataView, ClipboardCommandsLeaveAClipboardThatAnotherUseHoldsAlone)
{
    C2DDataView* view = show(2, wxSize(300, 300));
    view->vCopy();
    pump();
    ASSERT_TRUE(view->bCanPaste());
    const int panes = view->GetSubviews().GetSize();

    static std::vector<std::string> asserts;
    asserts.clear();
    const wxAssertHandler_t previous = wxSetAssertHandler(
        [](const wxString& file, int line, const wxString&, const wxString& cond, const wxString& msg) {
            asserts.push_back((file + ":" + std::to_string(line) + " " + cond + " " + msg).utf8_string());
        });
    ASSERT_TRUE(wxTheClipboard->Open());
    const BOOL canPaste = view->bCanPaste();
    view->vPaste();
    view->vCopy();
    view->vCut();
    const bool stillOpen = wxTheClipboard->IsOpened();
    wxTheClipboard->Close();
    wxSetAssertHandler(previous);

    EXPECT_TRUE(asserts.empty()) << asserts.front();
    EXPECT_FALSE(canPaste) << "paste is not offered while the clipboard is held";
    EXPECT_TRUE(stillOpen) << "the holder's clipboard is not closed under it";
    EXPECT_EQ(view->GetSubviews().GetSize(), panes) << "nothing pasted, nothing cut";
    // Once the holder is done, the copied series can be pasted again.
    EXPECT_TRUE(view->bCanPaste());
    view->vPaste();
    EXPECT_EQ(view->GetSubviews().GetSize(), 2 * panes);
}

TEST_F(DataView, DeleteKeepsTheLastPaneUnlessTheViewIsTheInstruments)
{
    C2DDataView* view = show(2, wxSize(300, 300));
    EXPECT_TRUE(view->bCanCut());
    view->vDelete(); // both selected: the walk stops at the last one
    EXPECT_EQ(view->GetSubviews().GetSize(), 1);
    EXPECT_FALSE(view->bCanCut());
    EXPECT_FALSE(view->bCanDelete());
    EXPECT_EQ(doc->GetSize(), 2); // the series stay in the document
    expectLegible(view); // the remaining pane laid out again, its axes drawn anew
}

TEST_F(DataView, InstrumentViewShowsAllSeriesInOnePaneAndItsCommandsSwitchModes)
{
    auto* view = show<CNDataVectorView>(3, wxSize(400, 300));
    ASSERT_EQ(view->GetSubviews().GetSize(), 1);
    C2DGraphView* pane = view->GetSubviews()[0];
    EXPECT_EQ(pane->GetDocument()->GetSize(), 3);
    EXPECT_FALSE(pane->bIsSelected());
    ui::sendCommand(view, ID_VIEW_ZOOMIN);
    EXPECT_TRUE(view->IsInZoomMode());
    ui::sendCommand(view, ID_VIEW_ZOOMIN);
    EXPECT_TRUE(view->IsInNullMode());
    ui::sendCommand(view, ID_VIEW_ZOOMOUT);
    EXPECT_TRUE(view->IsInReduceMode());
    ui::sendCommand(view, ID_VIEW_SELECT);
    EXPECT_TRUE(view->IsInNullMode());

    ASSERT_TRUE(view->bCanSplit() == FALSE); // not selected
    expectLegible(view); // the three series in their one pane
    pane->bSetSelection(TRUE);
    EXPECT_TRUE(view->bCanDelete());
    view->vDelete();
    EXPECT_EQ(view->GetSubviews().GetSize(), 0);
}

TEST_F(DataView, MergeTakesTheFirstPanesXModeAndSplitUndoesIt)
{
    C2DDataView* view = show(3, wxSize(300, 450));
    C2DGraphViewList panes = view->GetSubviews();
    doc->GetAt(2)->iSetXMode(1);
    panes[1]->bSetSelection(FALSE);
    ASSERT_TRUE(view->bCanMerge());
    view->vMerge();
    ASSERT_EQ(view->GetSubviews().GetSize(), 2);
    C2DGraphVect* merged = view->GetSubviews()[0]->GetDocument();
    ASSERT_EQ(merged->GetSize(), 2);
    EXPECT_EQ(doc->GetAt(2)->iGetXMode(), doc->GetAt(0)->iGetXMode());
    EXPECT_EQ(heights(view), (std::vector<int>{225, 225}));

    view->vSelectOnly(view->GetSubviews()[0]->GetDlgCtrlID());
    ASSERT_TRUE(view->bCanSplit());
    view->vSplit();
    ASSERT_EQ(view->GetSubviews().GetSize(), 3);
    EXPECT_EQ(view->GetSubviews()[0]->GetDocument()->GetSize(), 1);
    EXPECT_EQ(view->GetSubviews()[2]->GetDocument()->GetAt(0)->pGetData(), doc->GetAt(2));
}

TEST_F(DataView, PrintingGivesEachSelectedPaneItsBandOfOnePage)
{
    C2DDataView* view = show(3, wxSize(300, 300));
    view->GetSubviews()[1]->bSetSelection(FALSE);
    CRecordingDC printer(300, CSize(2400, 3000));
    CPrintInfo info;
    info.m_rectDraw = CRect(0, 0, 2400, 3000);
    EXPECT_EQ(view->PrintPages(printer, info), 1); // an open page count prints one page
    // Two selected panes: bands 0..1500 and 1500..3000; the curves of panes 0 and 2 fall in them.
    int inFirst = 0;
    int inSecond = 0;
    for (const std::string& r : printer.records())
        if (r.rfind("polyline ", 0) == 0) {
            const int y = std::stoi(r.substr(r.find(',') + 1));
            inFirst += y < 1500;
            inSecond += y >= 1500;
        }
    EXPECT_GT(inFirst, 0);
    EXPECT_GT(inSecond, 0);
    EXPECT_EQ(info.m_rectDraw, CRect(0, 0, 2400, 3000));
}

TEST_F(DataView, ClickingAPaneKeepsTheDataViewActiveSoCommandsStillReachIt)
{
    doc->Add(profile(peakValues(60, 2, {{20, 30, 3}}), "lane 1"));
    auto* frame = new CFrameWnd(nullptr, wxID_ANY, "frame", wxPoint(20, 20), wxSize(400, 300));
    auto* view = new CNDataVectorView;
    doc->AddView(view);
    view->Create(frame, wxID_ANY, CRect(0, 0, 400, 300));
    view->OnInitialUpdate();
    frame->SetActiveView(view);
    frame->Show();
    pump();
    C2DCoordView* plot = view->GetSubviews()[0]->pGetCoordView();
    click(plot, wxPoint(40, 40));
    EXPECT_EQ(frame->GetActiveView(), view);
    EXPECT_EQ(wxWindow::FindFocus(), plot);
    ui::sendCommand(frame, ID_VIEW_ZOOMIN);
    EXPECT_TRUE(view->IsInZoomMode());
}
