// AutoTracerFrameTest.cpp -- the main frame's one Auto Tracer dialog: made by Setup with the
// preferences' start values, bound to the active image's coordinator on view activation, shared
// with the coordinators' own show requests, and let go of when the coordinator ends.
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>

#include <os/Profile.h>
#include <os/Root.h>
#include <quant/BLOTARA41MDrawObjectMgr.h>
#include <quantwx/CAutoTracerDlg.h>
#include <ui/GuiTest.h>
#include <ui/Message.h>
#include <ui/View.h>

#include <wx/app.h>

#include <filesystem>
#include <memory>

namespace {

/// The program's frame answers the active image view's manager; here the test chooses it.
class Frame : public CMainFrame {
public:
    MDrawObjectMgr* manager = nullptr;

protected:
    MDrawObjectMgr* ActiveObjectManager() const override { return manager; }
};

class AutoTracerFrame : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        ::WritePrivateProfileString("Preferences_Magic_Wand", nullptr, nullptr, CMainFrame::kProfile);
        ::WritePrivateProfileString("Preferences_Magic_Wand", "MAGIC_WAND_THRESHOLD", "2500",
                                    CMainFrame::kProfile);
        ::WritePrivateProfileString("Preferences_Magic_Wand", "MAGIC_WAND_XSIZE", "40", CMainFrame::kProfile);
        ::WritePrivateProfileString("Preferences_Magic_Wand", "MAGIC_WAND_YSIZE", "60", CMainFrame::kProfile);
        frame = new Frame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        wxTheApp->SetTopWindow(frame);
    }
    void TearDown() override
    {
        ::WritePrivateProfileString("Preferences_Magic_Wand", nullptr, nullptr, CMainFrame::kProfile);
        frame->SetActiveImageView(nullptr);
        frame->Destroy();
        pump();
        EXPECT_EQ(CAutoTracerDlg::instance(), nullptr) << "the dialog goes with the frame";
        GuiTest::TearDown();
    }
    static std::string edits(CAutoTracerDlg& dialog)
    {
        return dialog.GetDlgItemText(IDC_AT_THRESHOLD) + "|" + dialog.GetDlgItemText(IDC_AT_WIDTH) + "|" +
               dialog.GetDlgItemText(IDC_AT_HEIGHT);
    }

    Frame* frame = nullptr;
};

} // namespace

TEST_F(AutoTracerFrame, SetupMakesOneDialogThatViewActivationBindsAndRefreshes)
{
    EXPECT_EQ(frame->AutoTracerDialog(), nullptr);
    ui::sendCommand(frame, CMainFrame::ID_AUTO_TRACER_SETUP);
    CAutoTracerDlg* dialog = frame->AutoTracerDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(dialog->GetParent(), frame);
    // MAGIC_WAND_THRESHOLD is kept in thousandths.
    EXPECT_EQ(edits(*dialog), "    2.500|40|60");
    EXPECT_EQ(dialog->m_coordinator, nullptr) << "no image view is active yet";
    pump();
    expectLegible(dialog);
    capture(dialog);

    auto manager = std::make_unique<BLOTARA41MDrawObjectMgr>();
    QntCoordinator* coordinator = manager->getCoordinator();
    coordinator->magicWandX = 77;
    coordinator->magicWandY = 33;
    coordinator->magicWandThreshold = 12.5;
    frame->manager = manager.get();
    CView view;
    frame->ImageViewActivated(&view);
    EXPECT_EQ(frame->ActiveImageView(), &view);
    EXPECT_EQ(dialog->m_coordinator, coordinator);
    EXPECT_EQ(edits(*dialog), "12.5|77|33");

    // Setup again reuses the dialog; so does the coordinator's own show request.
    ui::sendCommand(frame, CMainFrame::ID_AUTO_TRACER_SETUP);
    EXPECT_EQ(frame->AutoTracerDialog(), dialog);
    coordinator->magicWandEnabled = 0;
    coordinator->showAutoTracer();
    EXPECT_EQ(frame->AutoTracerDialog(), dialog);

    // A view whose manager is no program manager leaves the binding; an ended coordinator does not.
    frame->manager = nullptr;
    frame->ImageViewActivated(&view);
    EXPECT_EQ(dialog->m_coordinator, coordinator);
    manager.reset();
    EXPECT_EQ(dialog->m_coordinator, nullptr);
    frame->ImageViewActivated(&view);
    EXPECT_EQ(edits(*dialog), "12.5|77|33") << "nothing to refresh from";
}

TEST_F(AutoTracerFrame, ActivationWithoutADialogMakesNone)
{
    BLOTARA41MDrawObjectMgr manager;
    frame->manager = &manager;
    CView view;
    frame->ImageViewActivated(&view);
    EXPECT_EQ(frame->AutoTracerDialog(), nullptr);
    // The coordinator's show request makes the frame's dialog, hidden, with the preferences'
    // values replaced by the coordinator's.
    manager.getCoordinator()->magicWandEnabled = 0;
    manager.getCoordinator()->showAutoTracer();
    CAutoTracerDlg* dialog = frame->AutoTracerDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->GetParent(), frame);
    EXPECT_EQ(dialog->m_coordinator, manager.getCoordinator());
}
