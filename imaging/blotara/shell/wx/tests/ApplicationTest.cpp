// ApplicationTest.cpp -- the application object: start-up with the splash, start-up magnification,
// opening a file once, Close All, Exit and the About box.
#include "../../../../imag/tests/GelFixture.h"
#include <shellwx/CAboutDlg.h>
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/CStartupSplashDlg.h>

#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MRect.h>
#include <imag/DataSet.h>
#include <imag/Img.h>
#include <imag/ImgDoc.h>
#include <imag/ImgInfo.h>
#include <shell/CBlotaraImageDoc.h>
#include <testkit/TempRoot.h>
#include <ui/DocTemplate.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>
#include <ui/View.h>

#include <wx/stattext.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Drives CBlotaraApp directly, without a running main program, through start-up, document lookup,
// closing and message boxes, and also creates the About box on its own. The fixture's messages
// list holds the texts of the boxes shown, and answers holds the replies, which must be set before
// the call that asks. Documents reach the application inside a template, so the lookup tests can
// search for open files without showing any window for them. The last test installs its own
// message handler in place of the fixture's and has to put the old one back.
class ApplicationTest : public ui::testing::GuiTest { };

// The template takes ownership of the document, so the pointer left in *doc is borrowed and is
// good only while the template lives. The tests move that template into the application, which
// then keeps the document alive.
std::unique_ptr<CMultiDocTemplate> templateWith(const char* path, CDocument** doc)
{
    auto tpl = std::make_unique<CMultiDocTemplate>(1138, RUNTIME_CLASS(CDocument),
                                                   RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView));
    auto made = std::make_unique<CDocument>();
    made->SetPathName(path);
    made->SetTitle("blot.gel");
    *doc = tpl->AddDocument(std::move(made));
    return tpl;
}

} // namespace

TEST_F(ApplicationTest, StartsWithTheSplashUntilTheFirstPress)
{
    CBlotaraApp app;
    ASSERT_TRUE(app.InitInstance(""));
    CMainFrame* frame = app.GetMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetTitle(), "Blotara");
    ASSERT_NE(app.Splash(), nullptr);
    EXPECT_EQ(app.Splash()->GetClientSize(), wxSize(408, 272));
    EXPECT_EQ(app.Splash()->m_mode, 0);
    pump();
    capture(app.Splash());
    EXPECT_TRUE(app.OnIdle(0)); // still within its time

    // The key event is handed straight to the message hook, so no window needs the focus. The
    // splash pointer must be null at once, and OnIdle then has no further work to ask for.
    app.PreTranslateMessage(wxKeyEvent(wxEVT_KEY_DOWN));
    EXPECT_EQ(app.Splash(), nullptr);
    EXPECT_FALSE(app.OnIdle(0));

    // Start-up magnification: exactly one entry is checked.
    app.OnStartupMagnification(5841);
    EXPECT_DOUBLE_EQ(frame->StartupMagnification(), 0.3);
    EXPECT_FALSE(frame->FullSizeAtStartup());
    // Every entry is compared, not just the chosen one, so a mark left on another magnification
    // fails here too.
    for (const auto& m : CBlotaraApp::Magnifications())
        EXPECT_EQ(app.IsMagnificationChecked(m.command), m.command == 5841) << m.text;
    EXPECT_FALSE(app.IsMagnificationChecked(CBlotaraApp::ID_STARTUP_FULL_SIZE));
    // Full size and the listed magnifications exclude each other: choosing it must clear the mark
    // that 5841 received above.
    app.OnStartupFullSize();
    EXPECT_TRUE(app.IsMagnificationChecked(CBlotaraApp::ID_STARTUP_FULL_SIZE));
    EXPECT_FALSE(app.IsMagnificationChecked(5841));

    app.OnAppExit();
    // Both flags are read before pump() handles the pending events, which may take the frame away.
    EXPECT_EQ(app.m_closing, 1);
    EXPECT_TRUE(frame->Exiting());
    pump();
}

TEST_F(ApplicationTest, AFileOpensOnceWhateverTheCaseOfItsPath)
{
    CBlotaraApp app;
    CDocument* doc = nullptr;
    app.AddDocTemplate(templateWith("C:\\Gels\\Blot.gel", &doc));
    EXPECT_EQ(app.FindOpenDocument("c:\\GELS\\BLOT.GEL"), doc);
    // The second spelling differs from the stored path only in case, so the open document comes
    // back and no message appears.
    EXPECT_EQ(app.OpenDocumentFile("C:\\GELS\\blot.GEL"), doc);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(app.FindOpenDocument("C:\\Gels\\Other.gel"), nullptr);
    // A path that is neither open nor on disk gives null and exactly one message.
    EXPECT_EQ(app.OpenDocumentFile("C:\\Gels\\Other.gel"), nullptr);
    EXPECT_EQ(messages, (std::vector<std::string>{"Failed to open document."}));

    // Close All asks for each modified document; Cancel stops it before anything closes.
    doc->SetModifiedFlag();
    answers = {IDCANCEL};
    EXPECT_FALSE(app.SaveAllModified());
    EXPECT_EQ(messages.back(), "Save changes to blot.gel?");
    EXPECT_EQ(app.FindOpenDocument("C:\\Gels\\Blot.gel"), doc);
}

TEST_F(ApplicationTest, AGelShownAsAChannelOfAnOpenDataSetActivatesTheDataSet)
{
    testkit::TempRoot root;
    const std::string ds = (root / "x.ds").string();
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    geltest::Gel g;
    g.width = 24;
    g.height = 16;
    // Channels count from 1, and their images lie in the folder x.DIR beside x.ds. The data set
    // has to hold both names and the count before it is opened below, where GetSize() must give 2.
    for (int c = 1; c <= 2; ++c) {
        geltest::write((root / "x.DIR").string() + "/SEP" + std::to_string(c) + ".GEL", g);
        setSepChannelName(ds.c_str(), c);
    }
    setSepChannelCount(ds.c_str(), 2);
    auto tpl = std::make_unique<CMultiDocTemplate>(1138, RUNTIME_CLASS(CDocument),
                                                   RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CView));
    auto image = std::make_unique<CBlotaraImageDoc>();
    ASSERT_EQ(image->OnOpenDocument(ds.c_str()), 1);
    ASSERT_EQ(image->GetSize(), 2);
    // The document's own path is x.ds, so a search for sep2.gel can match only through its
    // channels.
    image->SetPathName(ds.c_str());
    CDocument* doc = tpl->AddDocument(std::move(image));
    CBlotaraApp app;
    app.AddDocTemplate(std::move(tpl));

    // Written in lower case although the file was made as SEP2.GEL, so the channel match has to
    // ignore case as well.
    const std::string second = (root / "x.DIR").string() + "/sep2.gel";
    EXPECT_EQ(app.FindOpenDocument(second.c_str(), TRUE), doc);
    // Without the document flag the channel image itself, which a copy of that file reads.
    auto* images = dynamic_cast<ImgDoc*>(doc);
    ASSERT_NE(images, nullptr);
    Img* channel = nullptr;
    // The channel is found by its file name, so the test does not depend on the order of the
    // images in the document.
    for (int i = 0; i < images->GetSize(); ++i) {
        ImgInfo info;
        images->GetAt(i)->getImgInfo(info);
        if (std::string(info.fileName).ends_with("SEP2.GEL"))
            channel = images->GetAt(i);
    }
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(app.FindOpenDocument(second.c_str(), FALSE), static_cast<CDocument*>(channel));
    EXPECT_EQ(app.OpenDocumentFile(second.c_str()), doc) << "activated, not opened twice";
    EXPECT_TRUE(messages.empty());
    // SEP3.GEL was neither written nor entered as a channel, so lying in the data set's folder is
    // not enough for a match.
    EXPECT_EQ(app.FindOpenDocument((root / "x.DIR").string().append("/SEP3.GEL").c_str()), nullptr);
}

TEST_F(ApplicationTest, AboutNamesVersionAndBuild)
{
    auto* about = new CAboutDlg;
    ASSERT_TRUE(about->Create());
    pump();
    auto* version = dynamic_cast<wxStaticText*>(about->GetDlgItem(CAboutDlg::kVersionId));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->GetLabel(), "Blotara Version 5.0 Build 050");
    expectLegible(about);
    capture(about);
    // The dialog was made with new and is released through Destroy(); the pump() after it lets a
    // delayed deletion finish within this test.
    about->Destroy();
    pump();
}

TEST_F(ApplicationTest, LibraryMessagesRaiseTheMessageBoxFlagAsItsOwnDo)
{
    CBlotaraApp app;
    std::vector<std::pair<std::string, int>> shown;
    const auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        // The flag is copied while the box is up, because it is back at 0 once the call has
        // returned.
        shown.emplace_back(std::string(text), app.m_inMessageBox);
        return IDOK;
    });
    // Space Evenly on objects that overlap: its message comes from the object library.
    MDrawObjectMgr manager;
    // The rectangles cover x from 0 to 30 and from 10 to 40: 60 units of width in a span of 40,
    // which leaves no gap to share out. In y they would fit, 20 units of height in a span of 30,
    // so the refusal concerns the horizontal direction.
    manager.addObject(std::make_unique<MRect>(CPoint(0, 0), CPoint(30, 10)), 0);
    manager.addObject(std::make_unique<MRect>(CPoint(10, 20), CPoint(40, 30)), 0);
    manager.selectAll();
    EXPECT_EQ(manager.spaceSelection(0), 0);
    app.DoMessageBox("its own", MB_OK, 0);
    // This call does not pass through the application, so the flag is expected to stay 0 for it.
    ui::messageBox("the window API's", "Blotara", MB_OK);
    // The handler refers to the local variables shown and app, so it must be replaced before they
    // go out of scope.
    ui::setMessageBoxHandler(previous);
    const std::vector<std::pair<std::string, int>> expected = {
        {MDrawObjectMgr::kNoSpace, 1}, {"its own", 1}, {"the window API's", 0}};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(app.m_inMessageBox, 0);
}
