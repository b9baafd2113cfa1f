// DemoGelTest.cpp -- the program started on the demonstration gel: the image opens in its frame
// with the three band rectangles of its object file.
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>

#include <inspector/CInspectorWnd.h>
#include <drawobj/MDrawObject.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quant/VBlobList.h>
#include <quant/VolumeReport.h>
#include <quantwx/InspVolumeReport.h>
#include <shell/CBlotaraImageDoc.h>

#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>

#include <wx/checkbox.h>
#include <wx/testing.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DemoGel : public ui::testing::GuiTest {
protected:
    testkit::TempRoot m_root;
};

TEST_F(DemoGel, TheProgramStartedOnTheDemoGelShowsItsBandsAndTheirRectangles)
{
    // A copy, so the program's writes (objects, colour map) never touch the kept files.
    for (const char* name : {"demo.gel", "demo.dox"})
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / name, m_root / name);
    const std::string path = (m_root / "demo.gel").string();
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(path));
    pump();
    CMainFrame* main = app.GetMainFrame();
    ASSERT_NE(main, nullptr);
    main->SetSize(0, 0, 1200, 800);
    auto* doc = dynamic_cast<CBlotaraImageDoc*>(app.FindOpenDocument(path.c_str()));
    ASSERT_NE(doc, nullptr);
    auto* frame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "demo.gel");
    ASSERT_EQ(doc->GetSize(), 1);
    ASSERT_NE(doc->MergedManager(), nullptr);

    std::set<std::string> names;
    for (const auto& object : doc->MergedManager()->getObjectList())
        names.insert(object->getName());
    EXPECT_EQ(names, (std::set<std::string>{"Band001", "Band002", "Band003"}));
    EXPECT_FALSE(doc->AnyObjectsModified()) << "objects read from their file are no changes";
    pump();
    capture(main);
    // The image with its rectangles, as the view shows it at full size.
    auto* view = dynamic_cast<CBlotaraImageView*>(frame->GetActiveView());
    ASSERT_NE(view, nullptr);
    expectMatchesReference(capture(view), CORVEX_TEST_DATA "/demo_gel_view.png");
    expectLegible(main);

    // Auto Volume Report: the Volume Report pane of the image's objects, Display ticked, the
    // three selected bands reported.
    std::vector<std::size_t> displayed;
    setVolumeReportDisplay([&](VBlobList& results) { displayed.push_back(results.size()); });
    doc->MergedManager()->selectAll();
    InspVolumeReport* pane = frame->OnAutoVolumeReport();
    setVolumeReportDisplay({});
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(main->FrameInspector()->IsShown());
    EXPECT_EQ(main->FrameInspector()->m_pCurrentPane, pane);
    ASSERT_NE(pane->DisplayBox(), nullptr);
    EXPECT_TRUE(pane->DisplayBox()->GetValue());
    EXPECT_EQ(displayed, (std::vector<std::size_t>{3}));
    // Volume Report Setup from the image frame opens the setup dialog.
    wxTEST_DIALOG(ui::sendCommand(frame, ui::wxIdOf(CBlotaraImageMDI::ID_VOLUME_REPORT_SETUP)),
                  wxExpectDismissableModal<wxDialog>(wxID_CANCEL));
    main->Close(true);
    pump();
}

} // namespace
