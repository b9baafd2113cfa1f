// OpenAndCloseJourneyTest.cpp -- two gels opened and closed as a user does: the Volume Report
// Setup waits with the wait cursor and not while the program closes,
// lines are drawn over the view that shows a named image, the Inspector's pane decides what it
// acts on, and closing a window leaves no Image Properties pane and, with the last, no tool
// window on screen.
#include "BlotaraJourney.h"

#include <shellwx/CBlotaraImageView.h>

#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <quantwx/CVolumeReportSetupDlg.h>
#include <quantwx/InspObjectAttributes.h>
#include <shell/CBlotaraImageDoc.h>

#include <wx/utils.h>

#include <algorithm>
#include <cctype>

namespace {

using M = CBlotaraImageMDI;

class OpenAndCloseJourney : public BlotaraJourney {
protected:
    std::string secondGel()
    {
        const fs::path path = m_root / "gels" / "second.gel";
        fs::copy_file(fs::path(BLOTARA_DEMO_DIR) / "demo.gel", path);
        return path.string();
    }
};

TEST_F(OpenAndCloseJourney, TwoGelsOpenedAndClosed)
{
    const std::string first = copyGel();
    CBlotaraImageMDI* frame = startOn(first);
    ASSERT_NE(frame, nullptr);
    CBlotaraApp* app = program.app();
    CMainFrame* main = app->GetMainFrame();
    CBlotaraImageView* view = frame->ActiveImageView();
    ASSERT_NE(view, nullptr);
    auto* doc = view->GetImageDoc();
    ASSERT_NE(doc, nullptr);

    // A new window remembers Object Attributes, so its commands act on the objects at once.
    EXPECT_EQ(frame->m_pInspectorPane, RUNTIME_CLASS(InspObjectAttributes));
    EXPECT_EQ(view->GetActiveObjectManager(), doc->GetDOMgrDoc()->getMergedDocument()->getObjectManager());
    // With an information pane the Inspector acts on the image document, and no command on objects.
    frame->m_pInspectorPane = CRuntimeClass::FromName("InspImageFile");
    EXPECT_EQ(view->GetActivePaneDocument(), doc);
    EXPECT_EQ(view->GetActiveObjectManager(), nullptr);
    frame->m_pInspectorPane = RUNTIME_CLASS(InspObjectAttributes);

    // Lines over the view of the image named in another letter case; another name reaches nothing.
    std::string shouted = first;
    std::transform(shouted.begin(), shouted.end(), shouted.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const ImageLineSegment lines[] = {{20, 40, 200, 40, RGB(255, 0, 0)}, {20, 80, 200, 80, RGB(255, 0, 0)}};
    doc->HighlightLinesInView(shouted + ".other", lines);
    EXPECT_EQ(view->GetCanvas()->HighlightCount(), 0u);
    EXPECT_EQ(doc->FindViewByImageName(shouted), view);
    doc->HighlightLinesInView(shouted, lines);
    EXPECT_EQ(view->GetCanvas()->HighlightCount(), 2u);
    EXPECT_TRUE(view->GetCanvas()->HighlightShown());

    // The Volume Report Setup of the image menu: not while the program closes; else with the
    // wait cursor up until it is answered.
    app->SetClosing(true);
    EXPECT_EQ(frame->OnVolumeReportSetup(), IDCANCEL);
    app->SetClosing(false);
    bool busy = false;
    ASSERT_TRUE(whileModal<CVolumeReportSetupDlg>(
        [&] { chooseFromMenu(M::ID_PREF_VOLUME_REPORT_SETUP); },
        [&](CVolumeReportSetupDlg* dialog) {
            busy = wxIsBusy();
            wxWindow* cancel = dialog->GetDlgItem(IDCANCEL);
            ASSERT_NE(cancel, nullptr);
            click(cancel, {cancel->GetSize().x / 2, cancel->GetSize().y / 2});
            pump();
        }));
    EXPECT_TRUE(busy) << "the wait cursor is up while the dialog runs";
    EXPECT_FALSE(wxIsBusy());

    // Image Properties on the first gel, then a second gel.
    ASSERT_TRUE(chooseFromMenu(M::ID_IMAGE_PROPERTIES));
    pump();
    CImagePropertiesWnd* properties = main->ImageProperties();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->IsShown());
    CView* filePane = properties->FindPane(doc, CRuntimeClass::FromName("InspImageFile"));
    ASSERT_NE(filePane, nullptr);
    // An information pane's close hides it and unlinks the view, which then no longer brings
    // the Inspector back.
    view->m_bInspectorLinked = 1;
    filePane->Close();
    pump();
    EXPECT_FALSE(filePane->IsShown());
    EXPECT_EQ(view->m_bInspectorLinked, 0);
    CDocument* second = app->OpenDocumentFile(secondGel().c_str());
    pump();
    ASSERT_NE(second, nullptr);
    auto* secondFrame = dynamic_cast<CBlotaraImageMDI*>(main->GetActiveChild());
    ASSERT_NE(secondFrame, nullptr);
    ASSERT_NE(secondFrame, frame);

    // The Inspector shown from the second window.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_MANAGER));
    pump();
    CInspectorWnd* inspector = main->FrameInspector();
    ASSERT_TRUE(inspector->IsShown());

    // Closing the second window takes every Image Properties pane away, the first gel's too.
    answers = {IDNO, IDNO, IDNO};
    ASSERT_TRUE(chooseFromMenu(M::ID_FILE_CLOSE));
    pump();
    EXPECT_EQ(properties->FindPane(doc, CRuntimeClass::FromName("InspImageFile")), nullptr);
    ASSERT_EQ(main->GetActiveChild(), frame);

    // With the last window closed neither tool window stays on screen.
    ASSERT_TRUE(chooseFromMenu(M::ID_OBJECT_MANAGER));
    ASSERT_TRUE(chooseFromMenu(M::ID_IMAGE_PROPERTIES));
    pump();
    ASSERT_TRUE(inspector->IsShown());
    ASSERT_TRUE(properties->IsShown());
    capture(main);
    answers = {IDNO, IDNO, IDNO};
    ASSERT_TRUE(chooseFromMenu(M::ID_FILE_CLOSE));
    pump();
    EXPECT_EQ(main->GetActiveChild(), nullptr);
    EXPECT_FALSE(inspector->IsShown());
    EXPECT_FALSE(properties->IsShown());
}

} // namespace
